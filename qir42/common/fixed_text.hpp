// Fixed-length character members of qir42's common blocks (CHARACTER*N).
//
// Assigning a shorter text pads it with blanks, a longer one is cut, as Fortran's
// character assignment does; the text is all blanks at program start.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace qir42 {

template <int N>
struct fixed_text {
    char c[N];

    fixed_text() { std::fill(c, c + N, ' '); }
    fixed_text(std::string_view s) { assign(s); }  // NOLINT: as a Fortran assignment
    fixed_text& operator=(std::string_view s) {
        assign(s);
        return *this;
    }
    void assign(std::string_view s) {
        const std::size_t k = std::min<std::size_t>(s.size(), N);
        std::copy(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(k), c);
        std::fill(c + k, c + N, ' ');
    }
    std::string_view view() const { return std::string_view(c, N); }
    std::string str() const { return std::string(c, N); }
    // The text without its trailing blanks.
    std::string trimmed() const {
        std::size_t k = N;
        while (k > 0 && c[k - 1] == ' ') --k;
        return std::string(c, k);
    }
    bool blank() const {
        return std::all_of(c, c + N, [](char ch) { return ch == ' '; });
    }
    bool operator==(std::string_view s) const { return view() == fixed_text(s).view(); }
};

}  // namespace qir42
