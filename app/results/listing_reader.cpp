// Buffered line-piece reader (see listing_reader.hpp).
#include "results/listing_reader.hpp"

#include <algorithm>
#include <cstring>

namespace kalvor {
namespace {
constexpr std::size_t kChunk = 1 << 16;
}

ListingReader::ListingReader(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {
    if (file_) storage_.resize(kChunk);
}

// The window points straight into the given text, which must outlive the reader. With no file_,
// refill() answers false once the window is used up.
ListingReader::ListingReader(std::string_view text) : inMemory_(true), window_(text) {}

// Overwrites storage_, so it may run only when window_ holds nothing unread; next() checks that
// first.
bool ListingReader::refill() {
    if (!file_) return false;
    const std::size_t got = std::fread(storage_.data(), 1, storage_.size(), file_.get());
    window_ = std::string_view(storage_.data(), got);
    return got > 0;
}

bool ListingReader::next(std::string& line, std::size_t bufferSize) {
    line.clear();
    if (bufferSize < 2) return false;
    const std::size_t limit = bufferSize - 1;
    // Goes on across refills, so a line split between two chunks is joined. With bufferSize 160, a
    // line of 200 characters and its newline arrives as 159 and then 42.
    while (line.size() < limit) {
        if (window_.empty() && !refill()) break;
        const std::size_t room = std::min(limit - line.size(), window_.size());
        const void* newline = std::memchr(window_.data(), '\n', room);
        const std::size_t take =
            newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - window_.data()) + 1 : room;
        line.append(window_.data(), take);
        window_.remove_prefix(take);
        if (newline) break;
    }
    return !line.empty();
}

}  // namespace kalvor
