#pragma once
// Listings compared between runs differ only in their timing figures: helpers that find
// and neutralise "<label><digits><tail>" (such as "TOTAL RUN TIME: 12 msec") without a
// regular expression (std::regex is slow on long listings and its headers draw false
// warnings from the sanitizer builds).

#include <cctype>
#include <string>
#include <string_view>

namespace solver_test {

// The length of "<label><digits><tail>" at the start of text, or 0 when it is not there.
inline std::size_t figure_length(std::string_view text, std::string_view label, std::string_view tail) {
    if (text.substr(0, label.size()) != label) return 0;
    std::size_t at = label.size();
    const std::size_t digits = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    if (at == digits || text.substr(at, tail.size()) != tail) return 0;
    return at + tail.size();
}

// text with every "<label><digits><tail>" replaced by `replacement`.
inline std::string replace_figures(std::string_view text, std::string_view label, std::string_view tail,
                                   std::string_view replacement) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t found = text.find(label, at);
        if (found == std::string_view::npos) break;
        const std::size_t length = figure_length(text.substr(found), label, tail);
        out.append(text.substr(at, found - at));
        if (length == 0) {
            out.append(label);
            at = found + label.size();
        } else {
            out.append(replacement);
            at = found + length;
        }
    }
    out.append(text.substr(at));
    return out;
}

// True when the line is exactly "<label><digits><tail>".
inline bool is_figure_line(std::string_view line, std::string_view label, std::string_view tail) {
    return figure_length(line, label, tail) == line.size() && !line.empty();
}

}  // namespace solver_test
