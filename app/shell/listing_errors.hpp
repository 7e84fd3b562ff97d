#pragma once
// What a finished run's listing says about itself: the solver's own error and card-error
// lines (both engines print them inside the listing, where the user would never look
// after a failed run), and, for qir42, whether the run reached its normal end. qir42
// exits 0 after input errors, so its status alone cannot tell a result from a failure.

#include <cstddef>
#include <string>
#include <vector>

namespace kalvor {

struct ListingErrors {
    // The error lines in listing order, each with the line that carries on its message
    // (a line ending in ':', ';', ',' or '-'), trimmed; at most kListingErrorLines.
    std::vector<std::string> lines;
    bool more = false;        // further error lines were left out
    bool reachedEnd = false;  // qir42's closing " RUN TIME =" line was found
};

inline constexpr std::size_t kListingErrorLines = 12;

// Reads the listing at `path`; an unreadable listing gives no lines.
ListingErrors readListingErrors(const std::string& path);
// The error lines one per line, indented, for the error log (empty when there are none).
std::string listingErrorText(const ListingErrors& errors);

// A run that ended with status 0: what its listing reports for the error log (empty when
// nothing), and whether it holds a result to show. A qir42 listing with an error line
// that never reached its end has none.
struct CleanRunReport {
    std::string message;
    bool hasResult = true;
};
CleanRunReport reportCleanRun(const std::string& listingPath, bool external);

}  // namespace kalvor
