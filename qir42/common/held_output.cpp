// Held output of a shared-out loop's items: see held_output.hpp.
#include "qir42/common/held_output.hpp"

#include <string>

namespace qir42 {
namespace {

// Set by hold_output and read through output_held_on_this_thread. Each thread has its own pointer,
// so a hold on one worker leaves the others' writes alone.
thread_local held_output* held_here = nullptr;

}  // namespace

text_output& held_output::unit(int number) {
    for (auto& [n, out] : units_)
        if (n == number) return *out;
    units_.emplace_back(number, text_output::to_memory());
    return *units_.back().second;
}

void held_output::write_out() {
    for (auto& [number, held] : units_) {
        text_output& out = units().output(number);
        const std::string& lines = held->memory();
        std::size_t start = 0;
        // Each newline closes one line: for "A\nB\n" the loop puts A, then B, and stops with start
        // past the last newline.
        for (std::size_t end = lines.find('\n'); end != std::string::npos; end = lines.find('\n', start)) {
            out.put(std::string_view(lines).substr(start, end - start));
            out.end_line();
            start = end + 1;
        }
        out.put(held->open_line());
    }
    units_.clear();
}

// The pointer saved here is put back by the destructor, so holds can nest if they end in reverse
// order on the same thread.
hold_output::hold_output(held_output& held) : previous_(held_here) { held_here = &held; }

hold_output::~hold_output() { held_here = previous_; }

held_output* output_held_on_this_thread() { return held_here; }

}  // namespace qir42
