#pragma once
// Entries of the two in-process solver builds. Each reads the QIR-2 card deck at
// deck_path, writes the listing to listing_path and returns a status:
//   0   normal end (EN or XT card)
//   -1  a file cannot be opened, or a data error was written to the listing
//   -2..-7  a condition that ends the run with its message on standard error
//   15  the run was asked to terminate (see request_termination)
// job_count is the number of parallel frequency jobs a sweep may be split into.
// A run never ends the process and installs no signal handlers.

namespace qir2c::dbl {
int solver_run(const char* deck_path, const char* listing_path, long job_count);
}
namespace qir2c::ext {
int solver_run(const char* deck_path, const char* listing_path, long job_count);
}
