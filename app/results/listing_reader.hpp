#pragma once
// Streams a listing (or a deck) in line pieces the way a fixed line buffer reads it: each
// piece holds at most bufferSize - 1 characters, the newline included when it fits, so
// a longer line arrives as several pieces. The file is read through a fixed-size buffer
// and never held whole in memory; a reader over text in memory serves tests and fuzzing.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kalvor {

class ListingReader {
  public:
    // The listing parsers read through a 160-character line buffer.
    static constexpr std::size_t kListingLineBuffer = 160;

    explicit ListingReader(const std::string& path);
    explicit ListingReader(std::string_view text);
    ListingReader(const ListingReader&) = delete;
    ListingReader& operator=(const ListingReader&) = delete;

    bool isOpen() const { return file_ != nullptr || inMemory_; }

    // Reads the next piece into line; false (and line empty) at the end of the input.
    bool next(std::string& line, std::size_t bufferSize = kListingLineBuffer);

  private:
    bool refill();

    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> file_;
    bool inMemory_ = false;
    std::vector<char> storage_;
    std::string_view window_;  // unread part of the current buffer
};

}  // namespace kalvor
