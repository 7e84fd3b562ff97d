// qir42's unit registry: Fortran unit numbers mapped to open files.
//
// qir42 names its files by unit number: 2 the deck, 3 the listing, 5 standard input,
// 6 standard output, 11-15 scratch files, 20 the NGF file, 21 the ground table, 22 the
// plot file. A unit is a formatted text input (read record by record), a formatted
// text output (written line by line by the edit-format writer, with a line that a
// closing $ keeps open), a sequential unformatted record file or a direct-access
// record file. Text units can live in memory, so that tests and the fuzz target run the
// reader and the geometry section without files. The registry is the one process-wide
// table of units; writing to a text unit that is not open creates it in memory (unit 6
// is standard output).
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <string_view>

#include "qir42/common/record_file.hpp"

namespace qir42 {

namespace unit_numbers {
constexpr int deck = 2;
constexpr int listing = 3;
constexpr int standard_input = 5;
constexpr int standard_output = 6;
constexpr int matrix_scratch = 11;
constexpr int ngf = 20;
constexpr int ground_table = 21;
constexpr int plot = 22;
}  // namespace unit_numbers

// A formatted output unit: whole lines go to a file or to memory.
class text_output {
  public:
    // Null when it cannot open (errno says why). no_links: a symbolic link or anything
    // but a regular file under the name is refused (errno ELOOP or EINVAL), and a FIFO
    // never blocks the open.
    static std::unique_ptr<text_output> to_file(const std::string& path, bool no_links = false);
    static std::unique_ptr<text_output> to_memory();
    static std::unique_ptr<text_output> to_stdout();
    ~text_output();
    text_output(const text_output&) = delete;
    text_output& operator=(const text_output&) = delete;

    void put(std::string_view chars) { line_ += chars; }  // onto the open line
    void end_line();                                      // ends the open line
    bool line_has_text() const { return !line_.empty(); }
    const std::string& open_line() const { return line_; }  // what a $ left on the line
    void flush();
    // Flushes and closes the file; false when any write, the flush or the close failed
    // (a full disk), so a lost listing is never taken for a finished one.
    bool close();
    const std::string& memory() const { return memory_; }  // the lines written (memory units)

  private:
    text_output() = default;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    bool owns_file_ = false;
    std::string line_;
    std::string memory_;
};

// A formatted input unit: records are lines, without their line end.
class text_input {
  public:
    static std::unique_ptr<text_input> from_file(const std::string& path);  // null when it cannot open
    static std::unique_ptr<text_input> from_text(std::string text);
    // 0 and the record; -1 at the end of the file.
    int read_record(std::string& record);

  private:
    std::string text_;
    std::size_t pos_ = 0;
};

class unit_registry {
  public:
    static unit_registry& instance();

    bool open_output_file(int unit, const std::string& path, bool no_links = false);
    void open_output_memory(int unit);
    bool open_input_file(int unit, const std::string& path);
    void open_input_text(int unit, std::string text);
    void attach_sequential(int unit, std::unique_ptr<sequential_file> file);
    void attach_direct(int unit, std::unique_ptr<direct_file> file);

    // Created in memory when not open (6: standard output); while the calling thread's
    // output is held (held_output.hpp), the hold's stand-in for the unit.
    text_output& output(int unit);
    text_input* input(int unit);  // null when not open
    sequential_file* sequential(int unit);
    direct_file* direct(int unit);
    bool is_open(int unit) const;

    void close(int unit);  // ends an open line, flushes and closes
    void close_all();
    // Output units whose writes failed since the registry was made, by unit number.
    const std::vector<int>& failed_outputs() const { return failed_outputs_; }
    void clear_failed_outputs() { failed_outputs_.clear(); }

    std::string memory_text(int unit) const;  // lines of a memory output unit

  private:
    std::map<int, std::unique_ptr<text_output>> outputs_;
    std::vector<int> failed_outputs_;
    std::map<int, std::unique_ptr<text_input>> inputs_;
    std::map<int, std::unique_ptr<sequential_file>> sequentials_;
    std::map<int, std::unique_ptr<direct_file>> directs_;
};

inline unit_registry& units() { return unit_registry::instance(); }

}  // namespace qir42
