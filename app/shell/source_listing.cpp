// The numbered source listing (see source_listing.hpp).
#include "shell/source_listing.hpp"

#include <algorithm>
#include <cstdio>

namespace kalvor {

namespace {

// One listed line from `pos`: up to and including the first LF or CR, TABs to the next
// column that is a multiple of 4, at most 180 bytes.
std::string takeLine(const std::string& source, std::size_t& pos) {
    std::string line;
    // Stopping at the byte limit leaves pos inside the source line, so the rest comes back as the
    // next listed line with its own number. Each pass consumes a byte and adds at least one, so an
    // empty result means the end of the source; a blank line still returns its line break.
    while (pos < source.size() && line.size() < kListingLineBytes) {
        const char c = source[pos++];
        if (c == '\t') {
            // With 5 bytes in the line the next stop is (5 / 4 + 1) * 4 = 8, giving three spaces;
            // at 4 bytes a tab adds four.
            const std::size_t next = std::min<std::size_t>((line.size() / 4 + 1) * 4, kListingLineBytes);
            line.append(next - line.size(), ' ');
            continue;
        }
        line.push_back(c);
        if (c == '\n' || c == '\r') break;
    }
    return line;
}

}  // namespace

SourceListing makeSourceListing(const std::string& source, const std::vector<ListingError>& errors) {
    SourceListing out;
    const std::size_t n = errors.size();
    if (n == 1) {
        out.text = "\n --------  1 error found.  -----------\n\n";
    } else if (n >= 2) {
        char header[96];
        std::snprintf(header, sizeof header, "\n --------  %ld errors found. -----------\n\n",
                      static_cast<long>(n));
        out.text = header;
    }
    out.hasErrors = n > 0;
    std::size_t current = 0;
    // Without errors this is 4002, a number the loop never reaches.
    std::int64_t nextErrorLine = n > 0 ? errors[0].line : kListingLineLimit + 2;
    std::int64_t firstErrorLine = 0;
    std::vector<std::size_t> lineStarts;
    std::size_t pos = 0;
    for (std::int64_t number = 1; number <= kListingLineLimit; ++number) {
        const std::size_t start = out.text.size();
        std::string line = takeLine(source, pos);
        if (line.empty()) break;
        lineStarts.push_back(start);
        // Runs after takeLine(), so the dropped bytes still count towards the 180, and after the
        // empty test, so a line made only of them keeps its number.
        line.erase(std::remove_if(line.begin(), line.end(),
                                  [](char c) {
                                      const auto b = static_cast<unsigned char>(c);
                                      return b == 0xC2 || b == 0xC3;
                                  }),
                   line.end());
        char numberText[32];
        std::snprintf(numberText, sizeof numberText, " %04ld  ", static_cast<long>(number));
        out.text += numberText;
        out.text += line;
        // Only the error at current is compared, which is why the list must ascend. Further errors
        // on the same line follow directly, without another blank line.
        if (current < n && number == nextErrorLine) {
            out.text += "\n >>>>  " + errors[current].message + "\n";
            ++current;
            while (current < n && errors[current].line == number) {
                out.text += " >>>>  " + errors[current].message + "\n";
                ++current;
            }
            if (current < n) nextErrorLine = errors[current].line;
            if (firstErrorLine == 0) firstErrorLine = number;
            out.text += "\n";
        }
    }
    if (!lineStarts.empty()) {
        const auto last = static_cast<std::int64_t>(lineStarts.size());
        const std::int64_t anchor = firstErrorLine > 0 ? firstErrorLine : 1;
        const std::int64_t top = anchor <= 6 ? 0 : anchor - 6;
        const std::int64_t bottom = std::min(anchor + 6, last);
        out.scrollStart = top == 0 ? 0 : lineStarts[static_cast<std::size_t>(top - 1)];
        out.scrollEnd = lineStarts[static_cast<std::size_t>(bottom - 1)];
    }
    return out;
}

}  // namespace kalvor
