// Thread pool behind platform::parallel_for. Each call posts one Loop with an atomic
// cursor; pool workers and the caller claim indices from it until it is exhausted. Workers
// serve the newest loop first and look again whenever a loop is posted, so nested loops
// (which their outer iteration waits for) get help at once.
#include "platform/dispatch.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/available_cores.hpp"
#include "platform/c_locale.hpp"

namespace platform {
namespace {

struct Loop {
    std::size_t count = 0;
    const std::function<void(std::size_t)>* fn = nullptr;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex error_mutex;
    std::exception_ptr error;
    std::mutex done_mutex;
    std::condition_variable done_cv;

    // Claims and runs one index; false when none was left to claim.
    bool work_one() {
        const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
        if (i >= count) return false;
        try {
            (*fn)(i);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(error_mutex);
            if (!error) error = std::current_exception();
        }
        if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
            const std::lock_guard<std::mutex> lock(done_mutex);
            done_cv.notify_all();
        }
        return true;
    }
    // Claims and runs indices until none is left; returns when this thread can claim no more.
    void work() {
        while (work_one()) {
        }
    }
    bool exhausted() const { return next.load(std::memory_order_relaxed) >= count; }
};

class ThreadPool {
  public:
    static ThreadPool& sharedInstance() {
        static ThreadPool pool;
        return pool;
    }

    ~ThreadPool() { resize(0); }

    void resize(std::size_t threads) {
        std::vector<std::thread> old;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            stopping_ = true;
            cv_.notify_all();
            old.swap(workers_);
        }
        for (auto& t : old) t.join();
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = false;
        for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this, i] { run(i); });
        size_ = threads;
    }

    std::size_t size() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return size_;
    }

    // Queues the loop and wakes as many idle threads as it has iterations beyond the
    // caller's own (waking all for every small loop costs more than the loop).
    void post(const std::shared_ptr<Loop>& loop) {
        std::size_t wake = 0;
        bool reserved = false;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (workers_.empty()) return;
            loops_.push_back(loop);
            posts_.fetch_add(1, std::memory_order_relaxed);
            wake = std::min(loop->count - 1, idle_);
            reserved = reserved_ > 0;
        }
        // A single wake-up may reach a thread that stands aside and be lost: wake all then.
        if (wake >= kWakeAllFrom || reserved) {
            cv_.notify_all();
        } else {
            for (std::size_t i = 0; i < wake; ++i) cv_.notify_one();
        }
    }

    void reserve(std::size_t threads) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            reserved_ += threads;
        }
        cv_.notify_all();
    }
    void release(std::size_t threads) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            reserved_ -= threads;
        }
        cv_.notify_all();
    }
    std::size_t reserved() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return reserved_;
    }

  private:
    ThreadPool() { resize(default_size()); }

    static std::size_t default_size() { return available_cores() - 1; }

    // Worker `index` stands aside while it is among the reserved ones (the highest indices
    // first; worker 0 always works).
    bool standing_aside(std::size_t index) const { return index != 0 && index + reserved_ >= size_; }

    // Wake-ups from which one notify_all is cheaper than single ones.
    static constexpr std::size_t kWakeAllFrom = 8;

    void run(std::size_t index) {
        const ScopedCLocale c_locale;  // iterations may format or parse numbers
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ++idle_;
            cv_.wait(lock, [&] { return stopping_ || (!loops_.empty() && !standing_aside(index)); });
            --idle_;
            if (stopping_) return;
            // The newest loop first: a loop posted from inside another loop's iteration (a
            // factorisation's panel, say) holds up that iteration, and with it the outer loop.
            std::erase_if(loops_, [](const std::shared_ptr<Loop>& l) { return l->exhausted(); });
            if (loops_.empty()) continue;
            const std::shared_ptr<Loop> loop = loops_.back();
            const std::uint64_t seen = posts_;
            lock.unlock();
            // Back to the queue as soon as a newer loop arrives.
            while (loop->work_one() && posts_.load(std::memory_order_relaxed) == seen) {
            }
            lock.lock();
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::shared_ptr<Loop>> loops_;
    std::vector<std::thread> workers_;
    std::size_t size_ = 0;
    std::size_t idle_ = 0;                 // workers waiting for a loop
    std::size_t reserved_ = 0;             // workers standing aside for caller threads
    std::atomic<std::uint64_t> posts_{0};  // loops posted so far
    bool stopping_ = false;
};

}  // namespace

void parallel_for(std::size_t count, const std::function<void(std::size_t)>& fn) {
    if (count == 0) return;
    auto loop = std::make_shared<Loop>();
    loop->count = count;
    loop->fn = &fn;
    if (count > 1) ThreadPool::sharedInstance().post(loop);
    loop->work();
    {
        std::unique_lock<std::mutex> lock(loop->done_mutex);
        loop->done_cv.wait(lock, [&] { return loop->done.load(std::memory_order_acquire) == count; });
    }
    if (loop->error) std::rethrow_exception(loop->error);
}

void set_thread_count(std::size_t threads) {
    ThreadPool::sharedInstance().resize(threads > 0 ? threads - 1 : 0);
}

std::size_t thread_count() { return ThreadPool::sharedInstance().size() + 1; }

CallerThreads::CallerThreads(std::size_t callers) : reserved_(callers > 1 ? callers - 1 : 0) {
    if (reserved_ > 0) ThreadPool::sharedInstance().reserve(reserved_);
}

CallerThreads::~CallerThreads() {
    if (reserved_ > 0) ThreadPool::sharedInstance().release(reserved_);
}

std::size_t reserved_thread_count() { return ThreadPool::sharedInstance().reserved(); }

}  // namespace platform
