// Read-ahead of scratch-file records: see record_prefetch.hpp.
#include "qir42/solution/record_prefetch.hpp"

#include <system_error>

#include "qir42/common/stop_request.hpp"
#include "qir42/solution/scratch_files.hpp"

namespace qir42 {

// Reads one scratch record at a time on a second thread. start hands over a request by setting
// reading_, serve carries it out and clears the flag, and finish waits for that and reports a
// failure. The mutex guards this shared state; without a thread, start does the read itself.
record_prefetch::record_prefetch() {
    try {
        reader_ = std::thread([this] { serve(); });
    } catch (const std::system_error&) {
        // No thread to be had: every read is made in start, as recin would make it.
    }
}

record_prefetch::~record_prefetch() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !reading_; });
        stopping_ = true;
    }
    changed_.notify_all();
    if (reader_.joinable()) reader_.join();
}

void record_prefetch::start(complex* into, int unit, std::int64_t length, std::int64_t l) {
    poll_stop_request();
    if (!reader_.joinable()) {
        failed_ = read_record(into, unit, 1, length, l);
        request_ = {into, unit, length, l};
        return;
    }
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !reading_; });  // one read at a time
        request_ = {into, unit, length, l};
        // This drops an earlier failure, so finish must be called before the next start.
        failed_ = 0;
        reading_ = true;
    }
    changed_.notify_all();
}

void record_prefetch::finish(const char* trace) {
    std::int64_t failed = 0;
    request done;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !reading_; });
        failed = failed_;
        done = request_;
    }
    if (failed != 0) report_read_failure(done.unit, 1, done.length, done.record, failed, trace);
}

void record_prefetch::serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || reading_; });
        // The destructor sets stopping_ only once reading_ is false, so no started read is dropped
        // here.
        if (stopping_) return;
        const request r = request_;
        lock.unlock();
        // The lock is released during the read, so that start and finish can go to wait on
        // changed_ meanwhile.
        const std::int64_t failed = read_record(r.into, r.unit, 1, r.length, r.record);
        lock.lock();
        failed_ = failed;
        reading_ = false;
        changed_.notify_all();
    }
}

}  // namespace qir42
