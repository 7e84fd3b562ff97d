// Sequential unformatted and direct-access record files.
#include "qir42/common/record_file.hpp"

#include <cmath>
#include <cstring>
#include <limits>

namespace qir42 {

namespace {

// "w+b" empties an existing file. "r+b" keeps the data but fails on a missing one, which is why
// both open functions try again with "w+b" for read_write.
const char* mode_string(file_mode mode) {
    switch (mode) {
        case file_mode::read:
            return "rb";
        case file_mode::write:
            return "w+b";
        case file_mode::read_write:
            return "r+b";
    }
    return "rb";
}

// Shifts put the low byte first whatever the machine's byte order: 258 gives 2, 1, 0, 0, and
// get_length turns these back into 258.
void put_length(unsigned char out[4], std::uint32_t n) {
    for (int k = 0; k < 4; ++k) out[k] = static_cast<unsigned char>((n >> (8 * k)) & 0xFFu);
}

std::uint32_t get_length(const unsigned char in[4]) {
    std::uint32_t n = 0;
    for (int k = 0; k < 4; ++k) n |= static_cast<std::uint32_t>(in[k]) << (8 * k);
    return n;
}

}  // namespace

std::unique_ptr<sequential_file> sequential_file::open(const std::string& path, file_mode mode) {
    std::FILE* f = std::fopen(path.c_str(), mode_string(mode));
    if (f == nullptr && mode == file_mode::read_write) f = std::fopen(path.c_str(), "w+b");
    if (f == nullptr) return nullptr;
    auto file = std::unique_ptr<sequential_file>(new sequential_file());
    file->file_.reset(f);
    return file;
}

std::unique_ptr<sequential_file> sequential_file::adopt(int fd) {
    // fdopen does not truncate, even with a "w" mode. When it fails the descriptor stays open and
    // is still the caller's to close.
    std::FILE* f = ::fdopen(fd, "w+b");
    if (f == nullptr) return nullptr;
    auto file = std::unique_ptr<sequential_file>(new sequential_file());
    file->file_.reset(f);
    return file;
}

bool sequential_file::write_record(const void* data, std::size_t bytes) {
    // The frame has 4 bytes for the length, so a record over 4294967295 bytes cannot be described.
    if (bytes > std::numeric_limits<std::uint32_t>::max()) return false;
    unsigned char length[4];
    put_length(length, static_cast<std::uint32_t>(bytes));
    std::FILE* f = file_.get();
    // An 80-byte record takes 88 bytes in the file. An empty one is just two zero lengths, and
    // data is then not touched, so it may be null.
    return std::fwrite(length, 1, 4, f) == 4 && (bytes == 0 || std::fwrite(data, 1, bytes, f) == bytes) &&
           std::fwrite(length, 1, 4, f) == 4;
}

int sequential_file::read_record(std::vector<std::byte>& record) {
    record.clear();
    std::FILE* f = file_.get();
    unsigned char head[4];
    const std::size_t got = std::fread(head, 1, 4, f);
    // No byte at all before the end is the normal end of the file. One to three bytes are a
    // cut-off length and count as damage.
    if (got == 0 && std::feof(f)) return -1;
    if (got != 4) return 1;
    const std::uint32_t n = get_length(head);
    // Refuse a length that runs past the end of the file before reserving memory for it.
    const long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return 1;
    const long end = std::ftell(f);
    // The 4 is the closing length: with n = 100, at least 104 bytes must follow. The sum is taken
    // in 64 bits so that an n near the 32-bit limit cannot wrap round and pass.
    if (end < 0 || static_cast<std::uint64_t>(end - here) < static_cast<std::uint64_t>(n) + 4u) {
        std::fseek(f, here, SEEK_SET);
        return 1;
    }
    std::fseek(f, here, SEEK_SET);
    record.resize(n);
    if (n > 0 && std::fread(record.data(), 1, n, f) != n) return 1;
    unsigned char tail[4];
    if (std::fread(tail, 1, 4, f) != 4 || get_length(tail) != n) return 1;
    return 0;
}

namespace {
// The length in the head of the next record, checked against the bytes left in the file.
int next_length(std::FILE* f, std::uint32_t& n) {
    unsigned char head[4];
    const std::size_t got = std::fread(head, 1, 4, f);
    if (got == 0 && std::feof(f)) return -1;
    if (got != 4) return 1;
    n = get_length(head);
    const auto here = ftello(f);
    if (here < 0 || fseeko(f, 0, SEEK_END) != 0) return 1;
    const auto end = ftello(f);
    // Measuring moved the stream to the end. Going back leaves it on the first data byte, where
    // the callers read or skip from, even when the length is then refused.
    fseeko(f, here, SEEK_SET);
    if (end < 0 || static_cast<std::uint64_t>(end - here) < static_cast<std::uint64_t>(n) + 4u) return 1;
    return 0;
}

// The stream must stand just past the n data bytes. A closing length that differs from the opening
// one means the framing is broken.
int check_tail(std::FILE* f, std::uint32_t n) {
    unsigned char tail[4];
    return std::fread(tail, 1, 4, f) == 4 && get_length(tail) == n ? 0 : 1;
}
}  // namespace

int sequential_file::read_record_into(void* data, std::size_t bytes) {
    std::FILE* f = file_.get();
    std::uint32_t n = 0;
    const int status = next_length(f, n);
    if (status != 0) return status;
    // On a mismatch data is left as it was and the stream stands after the opening length, so a
    // caller wanting to try the record another way must first seek back to its start.
    if (n != bytes) return 1;
    if (n > 0 && std::fread(data, 1, n, f) != n) return 1;
    return check_tail(f, n);
}

int sequential_file::skip_record(std::uint64_t& bytes) {
    std::FILE* f = file_.get();
    std::uint32_t n = 0;
    const int status = next_length(f, n);
    if (status != 0) return status;
    // Set before the closing length is checked, so bytes can hold a length even when the result is
    // 1.
    bytes = n;
    if (fseeko(f, static_cast<off_t>(n), SEEK_CUR) != 0) return 1;
    return check_tail(f, n);
}

std::int64_t sequential_file::tell() { return static_cast<std::int64_t>(ftello(file_.get())); }

bool sequential_file::seek(std::int64_t position) {
    return fseeko(file_.get(), static_cast<off_t>(position), SEEK_SET) == 0;
}

void sequential_file::rewind() { std::rewind(file_.get()); }

// The ferror test also catches a write that failed earlier, when this last flush itself has
// nothing left to complain of.
bool sequential_file::flush() { return std::fflush(file_.get()) == 0 && std::ferror(file_.get()) == 0; }

std::unique_ptr<direct_file> direct_file::open(const std::string& path, std::size_t record_length,
                                               file_mode mode) {
    // With a zero length every record would start at offset 0.
    if (record_length == 0) return nullptr;
    std::FILE* f = std::fopen(path.c_str(), mode_string(mode));
    if (f == nullptr && mode == file_mode::read_write) f = std::fopen(path.c_str(), "w+b");
    if (f == nullptr) return nullptr;
    auto file = std::unique_ptr<direct_file>(new direct_file());
    file->file_.reset(f);
    file->record_length_ = record_length;
    return file;
}

bool direct_file::write_record(std::int64_t number, const void* data, std::size_t bytes) {
    if (number < 1 || bytes > record_length_) return false;
    std::FILE* f = file_.get();
    // Numbers start at 1: with 80-byte records, record 3 starts at byte 160.
    const auto offset = static_cast<std::int64_t>(number - 1) * static_cast<std::int64_t>(record_length_);
    if (fseeko(f, offset, SEEK_SET) != 0) return false;
    if (bytes > 0 && std::fwrite(data, 1, bytes, f) != bytes) return false;
    // Padding keeps the file a whole number of records. Without it a short last record would end
    // before its full length and read_record would answer -1 for it.
    if (bytes < record_length_) {
        const std::vector<char> pad(record_length_ - bytes, 0);
        if (std::fwrite(pad.data(), 1, pad.size(), f) != pad.size()) return false;
    }
    return true;
}

int direct_file::read_record(std::int64_t number, void* data, std::size_t bytes) {
    if (number < 1 || bytes > record_length_) return 1;
    std::FILE* f = file_.get();
    // The end is measured on every call because writes through the same stream may have lengthened
    // the file.
    if (fseeko(f, 0, SEEK_END) != 0) return 1;
    const auto end = ftello(f);
    const auto offset = static_cast<std::int64_t>(number - 1) * static_cast<std::int64_t>(record_length_);
    // The whole record must lie inside the file, even when fewer bytes are asked for: with 80-byte
    // records and 200 bytes in the file, record 3 would end at 240 and gives -1.
    if (offset + static_cast<std::int64_t>(record_length_) > end) return -1;
    if (fseeko(f, offset, SEEK_SET) != 0) return 1;
    if (bytes > 0 && std::fread(data, 1, bytes, f) != bytes) return 1;
    return 0;
}

void direct_file::flush() { std::fflush(file_.get()); }

bool finite_reals(const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    // Only whole 8-byte values are looked at: 20 bytes give two tests, and the last 4 bytes are
    // passed over.
    for (std::size_t at = 0; at + sizeof(double) <= bytes; at += sizeof(double)) {
        double v;
        // Copying the bytes out avoids reading a double through a pointer that may not be aligned
        // for one.
        std::memcpy(&v, p + at, sizeof v);
        if (!std::isfinite(v)) return false;
    }
    return true;
}

bool record_reader::get_bytes(void* data, std::size_t n) {
    // Comparing with what remains, instead of adding n to pos_, cannot overflow. A refused read
    // moves nothing, so a smaller one may still follow.
    if (n > remaining()) return false;
    std::memcpy(data, bytes_.data() + pos_, n);
    pos_ += n;
    return true;
}

}  // namespace qir42
