#pragma once
// The two ways a Sommerfeld grid computation can fail: the contour extrapolation does not
// converge (status -6) or the Hankel function is asked for a zero argument (status -7).
//
// Design choice: these failures end the solver run, never the process. The numerics throw
// SommerfeldFailure from deep inside an integration (possibly on a pool thread, from where
// platform::parallel_for carries it back to the caller). ground_grid_get() writes the
// failure's message as one line on standard error, leaves the cache as it was and rethrows;
// the solver's run frame catches SommerfeldFailure and returns status() from solver_run,
// writing nothing more. The type never crosses the solver's entry.

#include <stdexcept>

namespace qir2c {

inline constexpr int kNoConvergenceStatus = -6;
inline constexpr int kHankelZeroArgumentStatus = -7;

inline constexpr const char* kNoConvergenceMessage = "qir2c: No convergence in gshank() - aborting";
inline constexpr const char* kHankelZeroArgumentMessage = "qir2c: hankel not valid for z=0. - aborting";

class SommerfeldFailure : public std::runtime_error {
  public:
    // status is kNoConvergenceStatus or kHankelZeroArgumentStatus; what() is its message.
    explicit SommerfeldFailure(int status)
        : std::runtime_error(status == kHankelZeroArgumentStatus ? kHankelZeroArgumentMessage
                                                                 : kNoConvergenceMessage),
          status_(status == kHankelZeroArgumentStatus ? kHankelZeroArgumentStatus : kNoConvergenceStatus) {}

    int status() const noexcept { return status_; }

  private:
    int status_;
};

}  // namespace qir2c
