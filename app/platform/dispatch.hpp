#pragma once
// Parallel-for over one persistent, process-wide thread pool: our stand-in for a
// concurrent global dispatch queue. The calling thread takes part in the work and
// returns only when every iteration has finished, so callers need no lock as long as
// each iteration writes its own data. Several threads may call parallel_for at once
// (frequency jobs each fill their own matrix); nested calls from inside an iteration
// are allowed and cannot deadlock because the caller works its own loop.

#include <cstddef>
#include <functional>

namespace platform {

// Runs fn(0) ... fn(count - 1), each exactly once, spread over the pool; blocks until
// all are done. An exception thrown by an iteration is rethrown in the caller after the
// loop has drained (the first one wins).
void parallel_for(std::size_t count, const std::function<void(std::size_t)>& fn);

// Number of threads that run a loop: the caller's own and the pool's. Defaults to the
// cores the process may run on (available_cores); benchmarks set it to measure scaling
// (set_thread_count(1) runs everything on the calling thread).
void set_thread_count(std::size_t threads);
std::size_t thread_count();

// Declares that `callers` threads of the program's own (frequency jobs, say) call
// parallel_for side by side while the object lives. Each caller works its own loops, so
// callers - 1 pool threads stand aside for that time: callers plus working pool threads stay
// at the thread count and the machine is not oversubscribed. Shares may nest or overlap;
// the pool always keeps at least one thread working.
class CallerThreads {
  public:
    explicit CallerThreads(std::size_t callers);
    ~CallerThreads();
    CallerThreads(const CallerThreads&) = delete;
    CallerThreads& operator=(const CallerThreads&) = delete;

  private:
    std::size_t reserved_;
};

// Pool threads currently standing aside for caller threads (for tests).
std::size_t reserved_thread_count();

}  // namespace platform
