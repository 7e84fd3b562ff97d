// Scratch-file records moved on a thread of their own while the run's thread computes:
// the out-of-core fill and factorisation read the blocks they will need next and write
// the blocks they are done with beside their arithmetic. Transfers run one at a time in
// the order they were queued; the run's thread waits for them before it touches their
// memory again (a read's destination, a write's source) or reads a record written
// behind. A failed transfer is reported on the run's thread, at the first wait that
// covers it, with the lines recin or recot would give, and ends the run as they do; the
// transfers queued after it are not made.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "qir42/common/array.hpp"

namespace qir42 {

class record_transfers {
  public:
    record_transfers();
    // Waits for every transfer queued (their memory stays the caller's until then).
    ~record_transfers();
    record_transfers(const record_transfers&) = delete;
    record_transfers& operator=(const record_transfers&) = delete;

    // Queues a read of logical record l of the unit into into(1 .. length), or a write of
    // from(1 .. length) as record l; trace is the failure's trace line (a literal). Each
    // returns the transfer's ticket.
    std::uint64_t read(complex* into, int unit, std::int64_t length, std::int64_t l, const char* trace);
    std::uint64_t write(const complex* from, int unit, std::int64_t length, std::int64_t l, const char* trace);

    // Waits for the transfers up to the one of `ticket`, or for all queued so far.
    void wait_through(std::uint64_t ticket);
    void wait_all() { wait_through(queued_); }

  private:
    struct request {
        complex* into = nullptr;  // a read's destination
        const complex* from = nullptr;  // a write's source
        int unit = 0;
        std::int64_t length = 0, record = 0;
        const char* trace = "";
    };
    struct failure {
        std::uint64_t ticket = 0;  // 0: none failed
        request what;
        std::int64_t phys = 0;
    };
    std::uint64_t queue(const request& r);
    static std::int64_t transfer(const request& r);
    void serve();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<request> waiting_;
    std::uint64_t queued_ = 0, done_ = 0;
    failure failed_;
    bool stopping_ = false;
    std::thread worker_;  // not joinable when no thread could be had: transfers then run in queue
};

}  // namespace qir42
