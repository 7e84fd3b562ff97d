// The error lines of a listing (see listing_errors.hpp).
#include "shell/listing_errors.hpp"

#include <cctype>
#include <fstream>

namespace kalvor {

namespace {

// Listing lines are at most 160 characters; anything longer is not the solver's.
constexpr std::size_t kLineLimit = 200;

// Lower-case letters, digits and signs don't count as part of a word, so "ERROR2" is a match for
// hasWord() and "ERRORS" is not.
bool upperLetter(char c) { return c >= 'A' && c <= 'Z'; }

// The word stands alone: "ERROR", "ERROR:", "**ERROR**", "ERROR--", never "TERRORS".
bool hasWord(const std::string& line, const std::string& word) {
    // The search goes on one character after a rejected hit, so "TERRORS: ERROR 5" is still found
    // by its second occurrence.
    for (std::size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1)) {
        const bool before = at == 0 || !upperLetter(line[at - 1]);
        const std::size_t end = at + word.size();
        const bool after = end >= line.size() || !upperLetter(line[end]);
        if (before && after) return true;
    }
    return false;
}

bool isErrorLine(const std::string& line) {
    return hasWord(line, "ERROR") || hasWord(line, "FAULTY") || hasWord(line, "INVALID");
}

std::string trimmed(const std::string& line) {
    std::size_t first = 0;
    std::size_t last = line.size();
    while (first < last && std::isspace(static_cast<unsigned char>(line[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(line[last - 1]))) --last;
    return line.substr(first, last - first);
}

bool carriesOn(const std::string& text) {
    if (text.empty()) return false;
    const char c = text.back();
    return c == ':' || c == ';' || c == ',' || c == '-';
}

}  // namespace

ListingErrors readListingErrors(const std::string& path) {
    ListingErrors result;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    bool continuation = false;
    while (std::getline(in, line)) {
        if (line.size() > kLineLimit) line.resize(kLineLimit);
        // The pattern begins with a space, so it is tested on the raw line before trimming. It
        // also comes before the continue statements below, so the closing line is noticed even
        // while a message is being carried on.
        if (line.rfind(" RUN TIME =", 0) == 0) result.reachedEnd = true;
        // The file is opened in binary, which can leave a carriage return at the end of the line;
        // trimming removes it, so carriesOn() sees the last printed character.
        const std::string text = trimmed(line);
        if (continuation) {
            if (text.empty()) continue;  // the message goes on after a blank line
            continuation = false;
            // A line that is itself an error falls through and is filed as a new one. Otherwise it
            // completes the message before it: "INPUT ERROR:", a blank line and "BAD CARD" give
            // two entries. The end of "BAD CARD" is not examined, so a message is carried on by
            // one line at most.
            if (!isErrorLine(text)) {
                if (result.lines.size() < kListingErrorLines) result.lines.push_back(text);
                continue;
            }
        }
        if (!isErrorLine(text)) continue;
        if (result.lines.size() < kListingErrorLines) {
            result.lines.push_back(text);
        } else {
            result.more = true;
        }
        continuation = carriesOn(text);
    }
    return result;
}

std::string listingErrorText(const ListingErrors& errors) {
    std::string text;
    for (const std::string& line : errors.lines) text += "\n    " + line;
    if (errors.more) text += "\n    ...";
    return text;
}

CleanRunReport reportCleanRun(const std::string& listingPath, bool external) {
    const ListingErrors errors = readListingErrors(listingPath);
    CleanRunReport report;
    // Without error lines the default report stands, with no message and a result, whatever
    // reachedEnd says.
    if (errors.lines.empty()) return report;
    // The closing line matters for the external engine alone: with an error line and no " RUN TIME
    // =", external gives no result, while the other engine still has one.
    report.hasResult = !external || errors.reachedEnd;
    report.message = report.hasResult
                         ? "The engine ended with status 0; its listing reports:" + listingErrorText(errors)
                         : "qir42 ended with status 0 on an error; the run has no result to show:" +
                               listingErrorText(errors);
    return report;
}

}  // namespace kalvor
