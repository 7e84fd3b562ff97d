// The orderly end of a qir42 run.
//
// Every end of a run, input errors and failed allocations included, is a stop: the
// routine that decides to end throws stop_run, and main catches it, writes the stop
// text (if any) on the standard error stream, closes the units and exits with status 0.
// Nothing else catches it, so no routine continues past a stop.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace qir42 {

class stop_run : public std::exception {
  public:
    explicit stop_run(std::string text) : text_(std::move(text)) {}
    const std::string& text() const { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }
    // 0 for every orderly end; a failure that must not pass as success (a scratch file
    // that cannot be written or read) answers non-zero.
    virtual int exit_status() const { return 0; }

  private:
    std::string text_;
};

// A stop that must end the program with a non-zero exit status (a scratch file that
// failed, a plot file that cannot be opened).
class failed_run : public stop_run {
  public:
    explicit failed_run(std::string text) : stop_run(std::move(text)) {}
    int exit_status() const override { return 1; }
};

[[noreturn]] inline void stop(std::string_view text = {}) { throw stop_run(std::string(text)); }

}  // namespace qir42
