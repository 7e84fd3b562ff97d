// The start-up dialogue: see getiof.hpp.
#include "qir42/control/getiof.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/run_files.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/common/stop_request.hpp"
#include "qir42/common/units.hpp"
#include "qir42/solution/scratch_files.hpp"

namespace qir42 {
namespace {

// Asks for the deck and listing names and opens their units. Both questions go through ask, which
// loops over prompt, read and length check, then calls a lambda that opens the file and returns a
// reason when it refuses. The deck has to be asked for first, because the listing's lambda
// compares its file with the identity recorded for the deck. Blank names skip the lambda, and
// getiof supplies the standard streams for them after both questions are answered.
constexpr int kNameLength = 80;
constexpr int kAttempts = 21;

// failed costs one attempt and the prompt is repeated; end_of_input ends the dialogue at once.
enum class line_result { ok, failed, end_of_input };

// One line of `in` without its line end.
line_result read_line(std::FILE* in, std::string& line) {
    line.clear();
    for (;;) {
        const int c = std::getc(in);
        if (c == EOF) {
            if (std::ferror(in)) {
                // Without this the error flag would stay set, and a later true end of input would
                // be reported as failed too.
                std::clearerr(in);
                return line_result::failed;
            }
            // A last line without a line end still counts as a line; only an end of file with
            // nothing read before it is end_of_input.
            return line.empty() ? line_result::end_of_input : line_result::ok;
        }
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    // Drops the carriage return of a CR LF line end. trimmed removes only blanks, so it would
    // otherwise stay in the file name and keep an empty line from counting as blank.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line_result::ok;
}

std::string padded(std::string s) {
    s.resize(kNameLength, ' ');
    return s;
}

// Cuts trailing blanks only; leading ones remain part of the name.
std::string trimmed(const std::string& s) {
    std::size_t k = s.size();
    while (k > 0 && s[k - 1] == ' ') --k;
    return s.substr(0, k);
}

bool is_directory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// known stays false when stat fails, as for a listing that does not exist yet, and such an
// identity must not be compared.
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
    // The prompts end without a newline, so they could sit in the buffer while the program waits
    // for the answer.
    std::fflush(out);
}

// Says on standard error why an attempt at a name failed; the prompt goes on.
void refused(const char* what, int attempt, const std::string& name, const std::string& why) {
    std::fprintf(stderr, "qir42: %s name refused (attempt %d of %d): %s%s%s\n", what, attempt, kAttempts,
                 name.empty() ? "" : name.c_str(), name.empty() ? "" : ": ", why.c_str());
}

std::string open_failure(const char* doing) {
    // Copied before any string is built, since later library calls may change errno. The callers
    // set it to 0 before opening, so an old error is not reported as the reason.
    const int error = errno;
    return std::string(doing) + (error != 0 ? std::string(": ") + std::strerror(error) : std::string());
}

// One name: prompts until a name opens, a blank name is given or 21 attempts failed.
// open returns why the name was refused, or an empty text when it opened.
template <class Open>
std::string ask(std::FILE* in, std::FILE* out, const char* prompt, const char* what, Open&& open) {
    std::string name(kNameLength, ' ');
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        say(out, formatted(prompt));
        std::string line;
        const line_result r = read_line(in, line);
        poll_stop_request();
        if (r == line_result::end_of_input) {
            say(out, "\n");
            throw failed_run("qir42: end of standard input while a file name was awaited");
        }
        if (r == line_result::failed) {
            refused(what, attempt, "", "the line could not be read");
            continue;
        }
        const std::string name_text = trimmed(line);
        // Stored before the length check so that the final error message can show a refused name
        // as well. The check uses the trimmed text: 80 characters followed by 5 blanks pass, 85
        // characters do not.
        name = padded(line.substr(0, kNameLength));
        // A longer name would be cut into the name of another file.
        if (name_text.size() > static_cast<std::size_t>(kNameLength)) {
            refused(what, attempt, name_text.substr(0, kNameLength) + "...",
                    "it is longer than " + std::to_string(kNameLength) + " characters");
            continue;
        }
        if (name_text.empty()) return name;
        const std::string why = open(name_text);
        if (why.empty()) return name;
        refused(what, attempt, name_text, why);
    }
    say(out, formatted("(' GETIOF: ERROR - UNABLE TO OPEN FILE ',A)", name));
    stop();
}

}  // namespace

file_names getiof(std::FILE* in, std::FILE* out) {
    file_names names;
    file_identity deck;
    bool deck_named = false;
    clear_protected_run_files();
    names.input = ask(in, out, "(' ENTER DATA INPUT FILENAME >',$)", "deck", [&](const std::string& path) {
        if (is_directory(path)) return std::string("it is a directory");
        errno = 0;
        if (!units().open_input_file(unit_numbers::deck, path)) return open_failure("it cannot be read");
        deck = identity_of(path);
        deck_named = true;
        protect_run_file(path);
        return std::string();
    });
    names.output = ask(in, out, "(' ENTER DATA OUTPUT FILENAME >',$)", "listing", [&](const std::string& path) {
        const file_identity id = identity_of(path);
        // Opening it "UNKNOWN" would truncate the deck, or the run would overwrite or
        // delete its own listing.
        if (deck.known && id.known && id.device == deck.device && id.inode == deck.inode)
            return std::string("it is the deck itself, which the listing would overwrite");
        const std::string kind = own_file_kind(path);
        if (!kind.empty()) return "it is " + kind + ", which the run itself writes";
        if (is_directory(path)) return std::string("it is a directory");
        errno = 0;
        if (!units().open_output_file(unit_numbers::listing, path)) return open_failure("it cannot be written");
        protect_run_file(path);
        return std::string();
    });
    if (trimmed(names.output).empty()) units().open_output_file(unit_numbers::listing, "/dev/stdout");
    // Read only after both questions, because the names come from the same stream. With two blank
    // answers the deck starts at the third line.
    if (!deck_named) {
        std::string rest;
        for (int c; (c = std::getc(in)) != EOF;) rest.push_back(static_cast<char>(c));
        units().open_input_text(unit_numbers::deck, rest);
    }
    return names;
}

}  // namespace qir42
