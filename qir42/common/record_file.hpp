// qir42's binary record files: sequential unformatted and direct-access.
//
// A sequential unformatted file holds records each framed by its byte length as a
// 4-byte little-endian integer before and after the data (the layout the NGF and ground
// table files are written in). The reader returns a status instead of failing: 0 for a
// record, -1 at the end of the file, 1 for a damaged or truncated record, so a reader
// of a foreign file can report it and end the run normally.
//
// A direct-access file holds fixed-length records addressed by number from 1; a record
// written shorter than the record length is padded with zero bytes. Reading a record
// that was never written returns -1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace qir42 {

namespace detail {
struct file_closer {
    void operator()(std::FILE* f) const {
        if (f != nullptr) std::fclose(f);
    }
};
}  // namespace detail

enum class file_mode { read, write, read_write };

class sequential_file {
  public:
    // Null when the file cannot be opened. write truncates, read_write keeps the data.
    static std::unique_ptr<sequential_file> open(const std::string& path, file_mode mode);
    // Takes over a descriptor open for reading and writing (null when it cannot).
    static std::unique_ptr<sequential_file> adopt(int fd);

    bool write_record(const void* data, std::size_t bytes);
    int read_record(std::vector<std::byte>& record);
    // Reads a record that must hold exactly `bytes` bytes straight into data (no copy);
    // any other length is a damaged record (1), as is a record running past the end.
    int read_record_into(void* data, std::size_t bytes);
    // Steps over a record after checking its framing; its length goes to bytes.
    int skip_record(std::uint64_t& bytes);
    // Byte position, for a reader that looks ahead and comes back.
    std::int64_t tell();
    bool seek(std::int64_t position);
    void rewind();
    // False when buffered records could not reach the file (a full disk, say).
    bool flush();

  private:
    std::unique_ptr<std::FILE, detail::file_closer> file_;
};

class direct_file {
  public:
    // Null when the file cannot be opened or the record length is not positive.
    static std::unique_ptr<direct_file> open(const std::string& path, std::size_t record_length,
                                             file_mode mode);

    std::size_t record_length() const { return record_length_; }
    bool write_record(std::int64_t number, const void* data, std::size_t bytes);
    int read_record(std::int64_t number, void* data, std::size_t bytes);
    void flush();

  private:
    std::unique_ptr<std::FILE, detail::file_closer> file_;
    std::size_t record_length_ = 0;
};

// Whether bytes bytes at data, taken as 8-byte reals (complex values are pairs of them),
// are all finite: a table or matrix read from a file with an Inf or NaN in it is damaged,
// since every field computed from it would be NaN.
bool finite_reals(const void* data, std::size_t bytes);
inline bool finite_reals(const std::vector<std::byte>& record) {
    return finite_reals(record.data(), record.size());
}

// Builds one record from values in memory order and reads them back in the same order.
class record_writer {
  public:
    template <class T>
    record_writer& put(const T& value) {
        const auto* p = reinterpret_cast<const std::byte*>(&value);
        bytes_.insert(bytes_.end(), p, p + sizeof(T));
        return *this;
    }
    record_writer& put_bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const std::byte*>(data);
        bytes_.insert(bytes_.end(), p, p + n);
        return *this;
    }
    const std::vector<std::byte>& bytes() const { return bytes_; }

  private:
    std::vector<std::byte> bytes_;
};

class record_reader {
  public:
    explicit record_reader(const std::vector<std::byte>& bytes) : bytes_(bytes) {}
    // False (and the value untouched) when the record is too short.
    template <class T>
    bool get(T& value) {
        return get_bytes(&value, sizeof(T));
    }
    bool get_bytes(void* data, std::size_t n);
    std::size_t remaining() const { return bytes_.size() - pos_; }

  private:
    const std::vector<std::byte>& bytes_;
    std::size_t pos_ = 0;
};

}  // namespace qir42
