// Items are claimed by one atomic add on a word that holds the loop number, the next item
// and the item count together, so that a claim can never take an item of a loop it has not
// seen published. A member adds only after seeing an item left in a loop, and stops at its
// first claim past the end, so the next-item field overruns the count by at most one per
// member and loop and never reaches the loop number.
#include "platform/work_crew.hpp"

#include <chrono>
#include <thread>

namespace platform {
namespace {

constexpr int kFieldBits = 20;  // bits of the next-item and the count fields
constexpr std::uint64_t kFieldMask = (std::uint64_t{1} << kFieldBits) - 1;
constexpr std::uint64_t kNextOne = std::uint64_t{1} << kFieldBits;
constexpr int kSpinsBeforeYield = 4096;  // pauses before a waiting member gives up its core once

std::uint32_t loop_of(std::uint64_t c) { return static_cast<std::uint32_t>(c >> (2 * kFieldBits)); }
int next_of(std::uint64_t c) { return static_cast<int>((c >> kFieldBits) & kFieldMask); }
int count_of(std::uint64_t c) { return static_cast<int>(c & kFieldMask); }

// One step of a wait: a pause, and now and then a yield so that a crowded machine still runs
// the thread waited for. True at the yields.
bool pause(int& spins) {
    if (++spins < kSpinsBeforeYield) {
        __builtin_ia32_pause();
        return false;
    }
    spins = 0;
    std::this_thread::yield();
    return true;
}

}  // namespace

bool WorkCrew::work_one(std::uint32_t& loop) {
    const std::uint64_t c = cursor_.fetch_add(kNextOne, std::memory_order_acq_rel);
    loop = loop_of(c);
    if (next_of(c) >= count_of(c)) return false;
    // The loop cannot move on before this item is done, so fn_ is still this loop's.
    (*fn_)(next_of(c));
    done_.fetch_add(1, std::memory_order_release);
    return true;
}

void WorkCrew::run(int count, const std::function<void(int)>& fn) {
    if (count <= 0) return;
    if (count == 1) {
        fn(0);
        return;
    }
    fn_ = &fn;
    done_.store(0, std::memory_order_relaxed);
    const std::uint64_t loop = (loop_of(cursor_.load(std::memory_order_relaxed)) + 1) & kFieldMask;
    cursor_.store(loop << (2 * kFieldBits) | static_cast<std::uint64_t>(count), std::memory_order_release);
    std::uint32_t seen = 0;
    while (work_one(seen)) {
    }
    int spins = 0;
    while (done_.load(std::memory_order_acquire) != count) (void)pause(spins);
}

void WorkCrew::help() {
    std::uint32_t seen = 0;  // the last loop found without an item left
    int spins = 0;
    auto last_work = std::chrono::steady_clock::now();
    while (!finished_.load(std::memory_order_acquire)) {
        const std::uint64_t c = cursor_.load(std::memory_order_acquire);
        if (loop_of(c) == seen || next_of(c) >= count_of(c)) {
            if (pause(spins) && std::chrono::steady_clock::now() - last_work > idle_limit_) return;
            continue;
        }
        spins = 0;
        std::uint32_t loop = 0;
        if (work_one(loop)) {
            last_work = std::chrono::steady_clock::now();
        } else {
            seen = loop;
        }
    }
}

void WorkCrew::finish() { finished_.store(true, std::memory_order_release); }

}  // namespace platform
