// A joined thread with an explicit stack size, over pthreads (see large_stack_thread.hpp).

#include "platform/large_stack_thread.hpp"

#include <pthread.h>

#include <exception>

namespace platform {

namespace {

// Runs functions on pthreads whose stack size the caller sets, and brings their exceptions back to
// the joining thread. runWithLargeStack starts and joins in one call, so its job can live on the
// caller's stack. LargeStackThread keeps its job on the heap between start and join.
struct Job {
    const std::function<void()>* fn;
    std::exception_ptr error;
};

void* runJob(void* arg) {
    auto* job = static_cast<Job*>(arg);
    try {
        (*job->fn)();
    } catch (...) {
        // An exception leaving a thread's start function would end the process, so it is carried
        // over in the job.
        job->error = std::current_exception();
    }
    return nullptr;
}

}  // namespace

bool runWithLargeStack(const std::function<void()>& fn, std::size_t stackBytes) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    Job job{&fn, nullptr};
    pthread_t thread;
    // A size the system refuses, such as one below its minimum, ends here as false before a thread
    // exists.
    const bool started = pthread_attr_setstacksize(&attributes, stackBytes) == 0 &&
                         pthread_create(&thread, &attributes, runJob, &job) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) return false;
    pthread_join(thread, nullptr);
    if (job.error) std::rethrow_exception(job.error);
    return true;
}

struct LargeStackThread::Job {
    std::function<void()> fn;
    std::exception_ptr error;
    pthread_t thread{};
};

namespace {

void* runHeldJob(void* arg) {
    auto* job = static_cast<LargeStackThread::Job*>(arg);
    try {
        job->fn();
    } catch (...) {
        job->error = std::current_exception();
    }
    return nullptr;
}

}  // namespace

LargeStackThread::LargeStackThread() = default;

// Blocks until the function returns; an exception it threw is dropped with the job, as a
// destructor must not throw.
LargeStackThread::~LargeStackThread() {
    if (!job_) return;
    pthread_join(job_->thread, nullptr);
    job_.reset();
}

bool LargeStackThread::start(std::function<void()> fn, std::size_t stackBytes) {
    if (job_ || !fn) return false;
    auto job = std::make_unique<Job>();
    job->fn = std::move(fn);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    const bool started = pthread_attr_setstacksize(&attributes, stackBytes) == 0 &&
                         pthread_create(&job->thread, &attributes, runHeldJob, job.get()) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) return false;
    // Only the pointer moves; the Job stays at the address the running thread was given.
    job_ = std::move(job);
    return true;
}

void LargeStackThread::join() {
    if (!job_) return;
    pthread_join(job_->thread, nullptr);
    // Copied out because reset frees the job; resetting before the rethrow leaves the object ready
    // for another start.
    const std::exception_ptr error = job_->error;
    job_.reset();
    if (error) std::rethrow_exception(error);
}

}  // namespace platform
