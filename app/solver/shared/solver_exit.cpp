/*
 * Turns an end status into one line on standard error and a RunUnwind throw, with a single switch
 * supplying the fixed texts.
 */
#include "solver/shared/solver_exit.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qir2c {

const char* solver_exit_message(int status) {
    switch (status) {
        case kExitInputNameTooLong:
            return "qir2c: input file name too long - aborting";
        case kExitOutputNameTooLong:
            return "qir2c: output file name too long - aborting";
        case kExitReadError:
            return "qir2c: error reading input file - aborting";
        case kExitAllocationFailed:
            return "qir2c: A memory allocation request has failed - aborting";
        case kExitNgfNotSupported:
            return "qir2c: NGF solution option not supported - aborting";
        case kExitNoConvergence:
            return "qir2c: No convergence in gshank() - aborting";
        case kExitHankelAtZero:
            return "qir2c: hankel not valid for z=0. - aborting";
        default:
            // Statuses without a text, such as 0 or kStatusTerminated, get null, which makes
            // write_exit_message print nothing.
            return nullptr;
    }
}

void write_exit_message(int status) {
    if (const char* message = solver_exit_message(status)) std::fprintf(stderr, "%s\n", message);
}

void solver_exit(int status) {
    write_exit_message(status);
    throw RunUnwind{status};
}

void solver_perror(const char* file_name) {
    // Saved first, since later library calls may overwrite errno.
    const int error = errno;
    std::fprintf(stderr, "qir2c: %s: %s\n", file_name, std::strerror(error));
    // Equals kExitInputNameTooLong, so the status alone cannot tell the two apart; passing it to
    // write_exit_message would print the name-too-long text.
    throw RunUnwind{-1};
}

}  // namespace qir2c
