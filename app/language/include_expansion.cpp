// #include expansion with a source map (see include_expansion.hpp).

#include "language/include_expansion.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "language/text_format.hpp"

namespace kq {

namespace {

namespace fs = std::filesystem;

// Expands quoted include directives recursively into one text while recording segments that map
// output offsets back to a file and line. preprocess runs one Expander: expand copies plain text
// and hands each directive to include, which calls expand again for a file not yet cached and then
// appends the cached text with its segments shifted. The chain of open files, the cache and the
// size flag are shared by the whole recursion. locate works on the finished result and relies on
// the segments standing in offset order.
bool isBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

std::int64_t countLines(std::string_view text) { return std::count(text.begin(), text.end(), '\n'); }

// The directive's path, or none when the directive is malformed.
std::optional<std::string> directivePath(std::string_view text, std::size_t hash, std::size_t& end) {
    std::size_t j = hash;
    while (j < text.size() && !isBlank(text[j]) && j - hash < 16) ++j;
    if (j >= text.size()) return std::nullopt;
    // Line breaks count as blanks, so the path may stand on a later line than the directive;
    // expand counts the lines crossed.
    for (std::size_t skipped = 0; j < text.size() && isBlank(text[j]) && skipped < 32; ++skipped) ++j;
    if (j >= text.size() || text[j] != '"') return std::nullopt;
    const std::size_t start = ++j;
    while (j < text.size() && text[j] != '"') {
        // A path must close on its own line and may hold at most 256 characters.
        if (text[j] == '\n' || text[j] == '\r' || j - start >= 256) return std::nullopt;
        ++j;
    }
    if (j >= text.size()) return std::nullopt;
    end = j + 1;
    return std::string(text.substr(start, j - start));
}

// Whether two slashes stand on the line before position at.
bool commentedOut(std::string_view text, std::size_t at) {
    std::size_t start = at;
    while (start > 0 && text[start - 1] != '\n' && text[start - 1] != '\r') --start;
    return text.substr(start, at - start).find("//") != std::string_view::npos;
}

fs::path resolve(const std::string& written, const fs::path& directory) {
    fs::path p;
    if (!written.empty() && written[0] == '~') {
        const char* home = std::getenv("HOME");
        // The slash after ~ is dropped because joining an absolute path would replace the home
        // directory: with HOME=/home/u, ~/lib/a.kq becomes /home/u/lib/a.kq.
        p = fs::path(home ? home : "") /
            fs::path(written.substr(written.size() > 1 && written[1] == '/' ? 2 : 1));
    } else {
        p = fs::path(written);
    }
    if (p.is_relative() && !directory.empty()) p = directory / p;
    return p;
}

// Gives different spellings of one file, such as a/../b.kq and b.kq, the same key for the cycle
// check and the cache.
std::string normalised(const fs::path& p) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(p, ec);
    if (ec) canonical = fs::absolute(p, ec);
    return canonical.lexically_normal().string();
}

// The file's text when it is readable 7-bit text.
std::optional<std::string> readAscii(const fs::path& p) {
    std::error_code ec;
    // An empty file still yields a text, the empty string; none is kept for a path that is no
    // regular file, a read failure or a byte above 127.
    if (!fs::is_regular_file(p, ec)) return std::nullopt;
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) > 127) return std::nullopt;
    }
    return text;
}

class Expander {
  public:
    explicit Expander(const ErrorPoster& post) : post_(post) {}

    bool expand(std::string_view text, const std::string& file, const fs::path& directory,
                ExpandedSource& out) {
        std::size_t pos = 0;
        std::int64_t line = 1;
        out.segments.push_back({out.text.size(), file, 1});
        for (;;) {
            const std::size_t hash = text.find("#include", pos);
            if (hash == std::string_view::npos) {
                out.text.append(text.substr(pos));
                return withinBounds(out);
            }
            if (commentedOut(text, hash)) {
                // Copying through the # itself moves the next search past this directive;
                // otherwise find would return the same position forever.
                out.text.append(text.substr(pos, hash + 1 - pos));
                line += countLines(text.substr(pos, hash + 1 - pos));
                pos = hash + 1;
                continue;
            }
            out.text.append(text.substr(pos, hash - pos));
            line += countLines(text.substr(pos, hash - pos));
            std::size_t end = 0;
            const std::optional<std::string> written = directivePath(text, hash, end);
            if (!written) {
                post_(format("Malformed #include directive at line %ld%s%s; it is not expanded.",
                             static_cast<long>(line), file.empty() ? "" : " of ", file.c_str()));
                // Only the word is copied here; the rest of the directive follows as ordinary
                // text, so its line breaks are counted later.
                out.text.append("#include");
                pos = hash + 8;
                continue;
            }
            const fs::path path = resolve(*written, directory);
            if (!include(path, *written, out)) return false;
            line += countLines(text.substr(hash, end - hash));
            pos = end;
            out.segments.push_back({out.text.size(), file, line});
            if (!withinBounds(out)) return false;
        }
    }

  private:
    bool include(const fs::path& path, const std::string& written, ExpandedSource& out) {
        // chain_ leaves out the text being compiled, so 257 included files may be open at once and
        // a directive in the innermost is refused.
        if (chain_.size() > kMaxIncludeNesting) {
            post_(format("Include files nesting exceeded %zu.", kMaxIncludeNesting));
            return false;
        }
        const std::string key = normalised(path);
        if (std::find(chain_.begin(), chain_.end(), key) != chain_.end()) {
            post_("Include files are including each other in an infinite loop.");
            return false;
        }
        auto done = expanded_.find(key);
        if (done == expanded_.end()) {
            const std::optional<std::string> text = readAscii(path);
            if (!text) {
                post_(format("Included file %s not found.", written.c_str()));
                return false;
            }
            chain_.push_back(key);
            // The child is built in its own buffer with offsets from 0, so the cached result can
            // be inserted at any position. It is cached only after it expanded completely.
            ExpandedSource child;
            const bool ok = expand(*text, path.string(), path.parent_path(), child);
            // Popped before the result is tested, so the chain holds just the files still open on
            // either outcome.
            chain_.pop_back();
            if (!ok) return false;
            done = expanded_.emplace(key, std::move(child)).first;
        }
        // Must be taken before the text is appended: with 100 bytes already in out, a child
        // segment at offset 10 lands at 110.
        const std::size_t shift = out.text.size();
        for (const SourceSegment& s : done->second.segments) {
            out.segments.push_back({s.outputOffset + shift, s.file, s.firstLine});
        }
        out.text += done->second.text;
        return true;
    }

    bool withinBounds(const ExpandedSource& out) {
        // Exactly kMaxExpandedBytes is still accepted. Each nested expansion is tested too, so
        // repeated doubling is stopped early.
        if (out.text.size() <= kMaxExpandedBytes) return true;
        post_(format("Included text exceeds %zu bytes.", kMaxExpandedBytes));
        tooLarge_ = true;
        return false;
    }

  public:
    bool tooLarge() const { return tooLarge_; }

  private:
    bool tooLarge_ = false;

    const ErrorPoster& post_;
    std::vector<std::string> chain_;                  // normalised paths of the including files
    std::map<std::string, ExpandedSource> expanded_;  // each file expanded once
};

}  // namespace

std::optional<ExpandedSource> preprocess(std::string_view text, const std::string& sourcePath,
                                         const ErrorPoster& post, bool* tooLarge) {
    if (tooLarge != nullptr) *tooLarge = false;
    // An empty text also answers none, but posts nothing and leaves *tooLarge false.
    if (text.empty()) return std::nullopt;
    ExpandedSource out;
    Expander expander(post);
    const fs::path directory = sourcePath.empty() ? fs::path() : fs::path(sourcePath).parent_path();
    // The outermost text gets an empty file name in its segments; sourcePath serves only to
    // resolve relative paths.
    const bool expanded = expander.expand(text, std::string(), directory, out);
    if (tooLarge != nullptr) *tooLarge = expander.tooLarge();
    if (!expanded) return std::nullopt;
    return out;
}

SourceLocation locate(const ExpandedSource& source, std::size_t offset) {
    offset = std::min(offset, source.text.size());
    // Finds the first segment starting after offset, then steps back one. Where several segments
    // share an offset, as when a directive opens the text, the last one wins and the empty
    // stretches before it are passed over.
    auto it = std::upper_bound(source.segments.begin(), source.segments.end(), offset,
                               [](std::size_t o, const SourceSegment& s) { return o < s.outputOffset; });
    if (it == source.segments.begin())
        return {std::string(), 1 + countLines(std::string_view(source.text).substr(0, offset))};
    --it;
    const std::string_view stretch =
        std::string_view(source.text).substr(it->outputOffset, offset - it->outputOffset);
    return {it->file, it->firstLine + countLines(stretch)};
}

}  // namespace kq
