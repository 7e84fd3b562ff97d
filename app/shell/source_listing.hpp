#pragma once
// The numbered source listing of a model document: its text line by line with a
// four-digit number, the compile errors under the lines they belong to, and the range to
// scroll into view (six lines around the first line with an error). Built as plain text
// so the document window only shows it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kalvor {

struct ListingError {
    std::int64_t line = 0;
    std::string message;
};

struct SourceListing {
    std::string text;
    std::size_t scrollStart = 0;  // byte offsets into text
    std::size_t scrollEnd = 0;
    bool hasErrors = false;
};

inline constexpr std::int64_t kListingLineLimit = 4000;
inline constexpr std::size_t kListingLineBytes = 180;

// errors in the compiler's order (ascending lines).
SourceListing makeSourceListing(const std::string& source, const std::vector<ListingError>& errors);

}  // namespace kalvor
