#pragma once
// The ways a solver run ends early, shared by both builds. Every early end travels as a
// RunUnwind exception to the run's entry, which closes the run's files and returns the
// status: the library never ends the host process. solver_exit writes the fatal message
// of its status on standard error first.

namespace qir2c {

// Thrown to end a run; caught only by solver_run. status 0 is a normal end.
struct RunUnwind {
    int status;
};

inline constexpr int kExitInputNameTooLong = -1;
inline constexpr int kExitOutputNameTooLong = -2;
inline constexpr int kExitReadError = -3;
inline constexpr int kExitAllocationFailed = -4;
inline constexpr int kExitNgfNotSupported = -5;
inline constexpr int kExitNoConvergence = -6;
inline constexpr int kExitHankelAtZero = -7;
inline constexpr int kStatusTerminated = 15;

// The message of a fatal status -1 .. -7 ("qir2c: ... - aborting"), or nullptr.
const char* solver_exit_message(int status);

// Writes the message of the status as one line on standard error.
void write_exit_message(int status);

// Writes the status's message on standard error and ends the run with that status.
[[noreturn]] void solver_exit(int status);

// Writes "qir2c: <file name>: <system error text>" on standard error (errno as set by the
// failed call) and ends the run with status -1.
[[noreturn]] void solver_perror(const char* file_name);

}  // namespace qir2c
