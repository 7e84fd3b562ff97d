#pragma once
// Expansion of #include "path" directives into one text before a compile. Each directive
// is replaced by the whole expanded file, with no line break added, and a source map
// remembers which file and line every stretch of the expanded text came from, so compile
// errors can name the included file and its own line.
//
// Paths are resolved against the directory of the including file (the working directory
// when the text has no file), with a leading ~ for the home directory; cycles are found
// on the normalised path of the chain of including files. A file that appears several
// times in the tree is read and expanded once, and the expanded text is bounded in size,
// so a tree that repeats files cannot blow up. A malformed directive is reported and left
// in the text (where the lexer reports it on its own line); a missing file, a cycle or
// too deep a nesting is reported and makes the whole expansion fail.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kq {

// The expanded text from outputOffset on comes from file, starting at line firstLine.
struct SourceSegment {
    std::size_t outputOffset;
    std::string file;  // empty for the text being compiled
    std::int64_t firstLine;
};

struct ExpandedSource {
    std::string text;
    std::vector<SourceSegment> segments;
};

struct SourceLocation {
    std::string file;
    std::int64_t line;
};

using ErrorPoster = std::function<void(const std::string&)>;

constexpr std::size_t kMaxIncludeNesting = 256;
constexpr std::size_t kMaxExpandedBytes = std::size_t{16} << 20;

// sourcePath is the path of the text's own file (empty when it has none). Answers none
// when the expansion failed (each failure posted through post); *tooLarge, when given,
// tells whether the failure was the expanded text outgrowing kMaxExpandedBytes.
std::optional<ExpandedSource> preprocess(std::string_view text, const std::string& sourcePath,
                                         const ErrorPoster& post, bool* tooLarge = nullptr);

// The file and line an offset of the expanded text came from.
SourceLocation locate(const ExpandedSource& source, std::size_t offset);

}  // namespace kq
