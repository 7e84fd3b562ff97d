#pragma once
// Entries of the two in-process solver builds. Each reads the QIR-2 card deck at
// deck_path, writes the listing to listing_path and returns a status:
//   0   normal end (EN or XT card)
//   -1  a file cannot be opened or is a directory, the deck path is too long, the plot
//       file cannot be created, the listing or plot file cannot be written in full (each
//       with its "qir2c: <file>: <error text>" on standard error), or a data error was
//       written to the listing
//   -2..-7  a fatal condition; its "qir2c: ..." message was written on standard error
//   15  the run was asked to terminate (see request_termination)
// job_count is the number of parallel frequency jobs a sweep may be split into.
// solver_run_stoppable also ends with 15 once *stop reads true: a stop for that one run,
// where request_termination stops every run of the build.
// A run never ends the process and installs no signal handlers. Every run keeps its
// state to itself, so runs may proceed side by side on different threads.

#include <atomic>

namespace qir2c::dbl {
int solver_run(const char* deck_path, const char* listing_path, long job_count);
int solver_run_stoppable(const char* deck_path, const char* listing_path, long job_count,
                         const std::atomic<bool>* stop);
// Asks every run of this build that is active now to stop; each returns 15 at its next
// check (between cards and inside long loops). Safe to call from any thread.
void request_termination();
}  // namespace qir2c::dbl
namespace qir2c::ext {
int solver_run(const char* deck_path, const char* listing_path, long job_count);
int solver_run_stoppable(const char* deck_path, const char* listing_path, long job_count,
                         const std::atomic<bool>* stop);
void request_termination();
}  // namespace qir2c::ext
