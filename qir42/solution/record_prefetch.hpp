// A scratch-file record read on a thread of its own while the run's thread works on
// the record before it: the out-of-core factorisation streams the earlier blocks of a
// section past the blocks being factored, and each read overlaps the arithmetic on the
// block read before it. One read is in flight at a time; while it is, the run's thread
// may rewrite records already written and make no other transfer on any unit.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "qir42/common/array.hpp"

namespace qir42 {

class record_prefetch {
  public:
    record_prefetch();
    // Waits for a read in flight (its destination stays the caller's until then).
    ~record_prefetch();
    record_prefetch(const record_prefetch&) = delete;
    record_prefetch& operator=(const record_prefetch&) = delete;

    // Starts reading logical record l of the unit into into(1 .. length).
    void start(complex* into, int unit, std::int64_t length, std::int64_t l);
    // Waits for the read started last. A failed one is reported here, on the calling
    // thread, with recin's lines and trace, and ends the run as recin does.
    void finish(const char* trace);

  private:
    struct request {
        complex* into = nullptr;
        int unit = 0;
        std::int64_t length = 0, record = 0;
    };
    void serve();

    std::mutex mutex_;
    std::condition_variable changed_;
    request request_;
    bool reading_ = false;  // a read started and not yet done
    bool stopping_ = false;
    std::int64_t failed_ = 0;  // the physical record that failed, 0 when none did
    std::thread reader_;       // not joinable when no thread could be had: reads then run in start
};

}  // namespace qir42
