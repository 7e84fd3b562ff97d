// Transfers of scratch-file records beside the arithmetic: see record_transfers.hpp.
#include "qir42/solution/record_transfers.hpp"

#include <system_error>

#include "qir42/common/stop_request.hpp"
#include "qir42/solution/scratch_files.hpp"

namespace qir42 {

// Queues scratch-file reads and writes for one worker thread and lets the caller wait for them by
// ticket. read and write both go through queue, which numbers the request; serve takes requests
// from the front, so done_ is also the ticket of the last one finished. The first failure is kept
// in failed_ until a wait that covers its ticket reports it.
record_transfers::record_transfers() {
    try {
        worker_ = std::thread([this] { serve(); });
    } catch (const std::system_error&) {
        // No thread to be had: every transfer is made when it is queued.
    }
}

record_transfers::~record_transfers() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // done_ also counts transfers skipped after a failure, so this wait ends in that case too.
        changed_.wait(lock, [&] { return done_ == queued_; });
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

std::int64_t record_transfers::transfer(const request& r) {
    // into decides the direction: read sets it, write leaves it null.
    return r.into != nullptr ? read_record(r.into, r.unit, 1, r.length, r.record)
                             : write_record(r.from, r.unit, 1, r.length, r.record);
}

std::uint64_t record_transfers::queue(const request& r) {
    poll_stop_request();
    std::unique_lock<std::mutex> lock(mutex_);
    // Tickets start at 1, which leaves 0 to mean that nothing failed.
    const std::uint64_t ticket = ++queued_;
    if (!worker_.joinable()) {
        if (failed_.ticket == 0) {
            const std::int64_t phys = transfer(r);
            if (phys != 0) failed_ = {ticket, r, phys};
        }
        done_ = ticket;
        return ticket;
    }
    waiting_.push_back(r);
    lock.unlock();
    changed_.notify_all();
    return ticket;
}

std::uint64_t record_transfers::read(complex* into, int unit, std::int64_t length, std::int64_t l,
                                     const char* trace) {
    return queue({into, nullptr, unit, length, l, trace});
}

std::uint64_t record_transfers::write(const complex* from, int unit, std::int64_t length, std::int64_t l,
                                      const char* trace) {
    return queue({nullptr, from, unit, length, l, trace});
}

void record_transfers::wait_through(std::uint64_t ticket) {
    failure failed;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return done_ >= ticket || (failed_.ticket != 0 && failed_.ticket <= ticket); });
        failed = failed_;
    }
    // A failure at ticket 5 lets a wait through 3 return quietly and is reported by a wait through
    // 5 or later.
    if (failed.ticket != 0 && failed.ticket <= ticket)
        report_transfer_failure(failed.what.into == nullptr, failed.what.unit, 1, failed.what.length,
                                failed.what.record, failed.phys, failed.what.trace);
}

void record_transfers::serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
        if (waiting_.empty()) return;  // stopping, with nothing left
        const request r = waiting_.front();
        waiting_.pop_front();
        const bool skip = failed_.ticket != 0;  // after a failure nothing more is moved
        lock.unlock();
        const std::int64_t phys = skip ? 0 : transfer(r);
        lock.lock();
        ++done_;
        // One transfer runs at a time in queue order, so done_, just raised, is the ticket of r.
        if (phys != 0 && failed_.ticket == 0) failed_ = {done_, r, phys};
        changed_.notify_all();
    }
}

}  // namespace qir42
