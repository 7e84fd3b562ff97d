// qir42's unit registry and its text units.
#include "qir42/common/units.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "qir42/common/held_output.hpp"

namespace qir42 {

// With no_links the open is done in steps on a descriptor, because fopen with "w" would follow a
// link and truncate its target before it could be looked at. Either way the result is one stdio
// stream that the returned object owns.
std::unique_ptr<text_output> text_output::to_file(const std::string& path, bool no_links) {
    std::FILE* f = nullptr;
    if (!no_links) {
        f = std::fopen(path.c_str(), "w");
    } else {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) return nullptr;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            // fstat succeeds on a directory or a device, so errno is set by hand for the caller's
            // message.
            errno = EINVAL;
            return nullptr;
        }
        // Truncated only now that it is known to be a regular file of its own.
        if (::ftruncate(fd, 0) != 0 || ::fcntl(fd, F_SETFL, 0) != 0 || (f = ::fdopen(fd, "w")) == nullptr) {
            // close may overwrite errno, so the cause of the failure is saved across it.
            const int error = errno;
            ::close(fd);
            errno = error;
            return nullptr;
        }
    }
    if (f == nullptr) return nullptr;
    // The constructor is private, which std::make_unique could not reach, hence the plain new.
    std::unique_ptr<text_output> out(new text_output());
    out->file_ = f;
    out->owns_file_ = true;
    return out;
}

// A null file_ is what marks a memory unit: end_line then appends to memory_.
std::unique_ptr<text_output> text_output::to_memory() {
    return std::unique_ptr<text_output>(new text_output());
}

// owns_file_ stays false, so close flushes stdout but leaves the stream open for the rest of the
// process.
std::unique_ptr<text_output> text_output::to_stdout() {
    std::unique_ptr<text_output> out(new text_output());
    out->file_ = stdout;
    return out;
}

text_output::~text_output() { close(); }

// A second call, such as the destructor's after an explicit close, finds file_ null and repeats
// the first result. Text still in line_ is not written here; unit_registry::close ends that line
// first.
bool text_output::close() {
    if (file_ == nullptr) return !failed_;
    if (std::fflush(file_) != 0 || std::ferror(file_)) failed_ = true;
    if (owns_file_ && std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

void text_output::end_line() {
    // The newline joins the text before the write, so file and memory units hold the same
    // characters.
    line_ += '\n';
    if (file_ != nullptr) {
        if (std::fwrite(line_.data(), 1, line_.size(), file_) != line_.size()) failed_ = true;
    } else {
        memory_ += line_;
    }
    line_.clear();
}

// The result is not looked at here, but a failed flush sets the stream's error indicator, which
// close reads through ferror.
void text_output::flush() {
    if (file_ != nullptr) std::fflush(file_);
}

// The whole file is read at once and the stream is closed on return, so later changes to the file
// do not reach the records. An empty file gives a unit whose first read answers -1.
std::unique_ptr<text_input> text_input::from_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream all;
    all << in.rdbuf();
    return from_text(all.str());
}

std::unique_ptr<text_input> text_input::from_text(std::string text) {
    auto in = std::make_unique<text_input>();
    in->text_ = std::move(text);
    return in;
}

int text_input::read_record(std::string& record) {
    record.clear();
    // The test is on the position, not on an empty record: "A\n\nB" gives A, an empty record, B
    // and then -1. A final newline adds no extra record, and a last line without one still counts.
    if (pos_ >= text_.size()) return -1;
    const std::size_t end = text_.find('\n', pos_);
    const std::size_t stop = end == std::string::npos ? text_.size() : end;
    record.assign(text_, pos_, stop - pos_);
    // A deck saved with CR LF line ends reads as with LF.
    if (!record.empty() && record.back() == '\r') record.pop_back();
    pos_ = end == std::string::npos ? text_.size() : end + 1;
    return 0;
}

unit_registry& unit_registry::instance() {
    static unit_registry registry;
    return registry;
}

bool unit_registry::open_output_file(int unit, const std::string& path, bool no_links) {
    // The old holder goes first, so its text is flushed before the same path can be truncated. If
    // the open then fails, the unit is left closed.
    close(unit);
    auto out = text_output::to_file(path, no_links);
    if (!out) return false;
    outputs_[unit] = std::move(out);
    return true;
}

void unit_registry::open_output_memory(int unit) {
    close(unit);
    outputs_[unit] = text_output::to_memory();
}

bool unit_registry::open_input_file(int unit, const std::string& path) {
    close(unit);
    auto in = text_input::from_file(path);
    if (!in) return false;
    inputs_[unit] = std::move(in);
    return true;
}

void unit_registry::open_input_text(int unit, std::string text) {
    close(unit);
    inputs_[unit] = text_input::from_text(std::move(text));
}

void unit_registry::attach_sequential(int unit, std::unique_ptr<sequential_file> file) {
    close(unit);
    sequentials_[unit] = std::move(file);
}

void unit_registry::attach_direct(int unit, std::unique_ptr<direct_file> file) {
    close(unit);
    directs_[unit] = std::move(file);
}

text_output& unit_registry::output(int unit) {
    // The hold comes before the table, so a holding thread's text is diverted even when the unit
    // is open.
    if (held_output* held = output_held_on_this_thread()) return held->unit(unit);
    auto it = outputs_.find(unit);
    if (it != outputs_.end()) return *it->second;
    auto out = unit == unit_numbers::standard_output ? text_output::to_stdout() : text_output::to_memory();
    // The map owns the object through a pointer, so the reference stays good while other units
    // open and close, until this unit is closed or replaced.
    return *(outputs_[unit] = std::move(out));
}

text_input* unit_registry::input(int unit) {
    auto it = inputs_.find(unit);
    return it == inputs_.end() ? nullptr : it->second.get();
}

sequential_file* unit_registry::sequential(int unit) {
    auto it = sequentials_.find(unit);
    return it == sequentials_.end() ? nullptr : it->second.get();
}

direct_file* unit_registry::direct(int unit) {
    auto it = directs_.find(unit);
    return it == directs_.end() ? nullptr : it->second.get();
}

bool unit_registry::is_open(int unit) const {
    return outputs_.count(unit) != 0 || inputs_.count(unit) != 0 || sequentials_.count(unit) != 0 ||
           directs_.count(unit) != 0;
}

void unit_registry::close(int unit) {
    if (auto it = outputs_.find(unit); it != outputs_.end()) {
        // A line left open by $ exists only in line_ and would be lost with the object, so it is
        // ended before the close.
        if (it->second->line_has_text()) it->second->end_line();
        if (!it->second->close()) failed_outputs_.push_back(unit);
        outputs_.erase(it);
    }
    inputs_.erase(unit);
    sequentials_.erase(unit);
    directs_.erase(unit);
}

// Outputs go through close one by one so that open lines are written and failures recorded; the
// other kinds are simply destroyed.
void unit_registry::close_all() {
    while (!outputs_.empty()) close(outputs_.begin()->first);
    inputs_.clear();
    sequentials_.clear();
    directs_.clear();
}

// Text on a line not yet ended is not included. A unit that is not open, or one that writes to a
// file, gives an empty string.
std::string unit_registry::memory_text(int unit) const {
    auto it = outputs_.find(unit);
    return it == outputs_.end() ? std::string() : it->second->memory();
}

}  // namespace qir42
