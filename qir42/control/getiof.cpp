// The start-up dialogue: see getiof.hpp.
#include "qir42/control/getiof.hpp"

#include <sys/stat.h>

#include <string>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/common/units.hpp"
#include "qir42/solution/scratch_files.hpp"

namespace qir42 {
namespace {

constexpr int kNameLength = 80;
constexpr int kAttempts = 21;

enum class line_result { ok, failed, end_of_input };

// One line of `in` without its line end.
line_result read_line(std::FILE* in, std::string& line) {
    line.clear();
    for (;;) {
        const int c = std::getc(in);
        if (c == EOF) {
            if (std::ferror(in)) {
                std::clearerr(in);
                return line_result::failed;
            }
            return line.empty() ? line_result::end_of_input : line_result::ok;
        }
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line_result::ok;
}

std::string padded(std::string s) {
    s.resize(kNameLength, ' ');
    return s;
}

std::string trimmed(const std::string& s) {
    std::size_t k = s.size();
    while (k > 0 && s[k - 1] == ' ') --k;
    return s.substr(0, k);
}

bool is_directory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct file_identity {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
};

file_identity identity_of(const std::string& path) {
    struct stat st {};
    file_identity id;
    if (::stat(path.c_str(), &st) == 0) {
        id.known = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
    }
    return id;
}

void say(std::FILE* out, const std::string& text) {
    std::fputs(text.c_str(), out);
    std::fflush(out);
}

// One name: prompts until a name opens, a blank name is given or 21 attempts failed.
template <class Open>
std::string ask(std::FILE* in, std::FILE* out, const char* prompt, Open&& open) {
    std::string name(kNameLength, ' ');
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        say(out, formatted(prompt));
        std::string line;
        const line_result r = read_line(in, line);
        if (r == line_result::end_of_input) {
            say(out, "\n");
            throw failed_run("qir42: end of standard input while a file name was awaited");
        }
        if (r == line_result::failed) continue;
        const std::string name_text = trimmed(line);
        name = padded(line.substr(0, kNameLength));
        // A longer name would be cut into the name of another file.
        if (name_text.size() > static_cast<std::size_t>(kNameLength)) continue;
        if (name_text.empty()) return name;
        if (open(name_text)) return name;
    }
    say(out, formatted("(' GETIOF: ERROR - UNABLE TO OPEN FILE ',A)", name));
    stop();
}

}  // namespace

file_names getiof(std::FILE* in, std::FILE* out) {
    file_names names;
    file_identity deck;
    bool deck_named = false;
    names.input = ask(in, out, "(' ENTER DATA INPUT FILENAME >',$)", [&](const std::string& path) {
        if (is_directory(path) || !units().open_input_file(unit_numbers::deck, path)) return false;
        deck = identity_of(path);
        deck_named = true;
        return true;
    });
    names.output = ask(in, out, "(' ENTER DATA OUTPUT FILENAME >',$)", [&](const std::string& path) {
        const file_identity id = identity_of(path);
        if (deck.known && id.known && id.device == deck.device && id.inode == deck.inode) return false;
        return units().open_output_file(unit_numbers::listing, path);
    });
    if (trimmed(names.output).empty()) units().open_output_file(unit_numbers::listing, "/dev/stdout");
    if (!deck_named) {
        std::string rest;
        for (int c; (c = std::getc(in)) != EOF;) rest.push_back(static_cast<char>(c));
        units().open_input_text(unit_numbers::deck, rest);
    }
    return names;
}

}  // namespace qir42
