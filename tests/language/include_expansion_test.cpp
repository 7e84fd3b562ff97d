// Include expansion on real files in a scratch folder: path resolution (relative to the
// including file, the working directory, the home directory), cycles through different
// spellings of one path, repeated files, the size bound, and the source map.

#include "language/include_expansion.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kq {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty scratch folder with one subfolder, and the messages of its latest
// expansion. Nothing carries over between tests, as the folder is removed both before and after.
class IncludeExpansion : public testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's files.
        root_ = fs::temp_directory_path() / ("kq_include_" + std::to_string(getpid()));
        // Clears what an interrupted run with the same process id may have left behind.
        fs::remove_all(root_);
        fs::create_directories(root_ / "sub");
    }
    void TearDown() override { fs::remove_all(root_); }

    // The name is relative to root_, and its folder must exist, because ofstream creates none. The
    // stream is a temporary that closes at the end of the statement, so the text is on disk before
    // an expansion reads it.
    void write(const std::string& name, const std::string& text) { std::ofstream(root_ / name) << text; }
    // The text is handed over directly, and file only tells where it is supposed to live. That is
    // why the tests name main.kq without creating it. An empty name is passed on as empty instead
    // of becoming the folder itself.
    std::optional<ExpandedSource> expand(const std::string& text, const std::string& file) {
        // Messages belong to the latest call, so a test may expand several times and compare the
        // whole list.
        messages_.clear();
        return preprocess(text, file.empty() ? file : (root_ / file).string(),
                          [this](const std::string& m) { messages_.push_back(m); });
    }

    fs::path root_;
    std::vector<std::string> messages_;
};

TEST_F(IncludeExpansion, ResolvesAgainstTheIncludingFile) {
    write("sub/inner.kq", "INNER");
    // inner.kq exists only in sub, so this name is found only if the search starts from the folder
    // of outer.kq and not from that of main.kq.
    write("sub/outer.kq", "<#include \"inner.kq\">");
    const auto out = expand("A #include \"sub/outer.kq\" B", "main.kq");
    ASSERT_TRUE(out);
    EXPECT_EQ(out->text, "A <INNER> B");
    EXPECT_TRUE(messages_.empty());
}

TEST_F(IncludeExpansion, TextWithoutAFileResolvesAgainstTheWorkingDirectory) {
    write("sub/inner.kq", "INNER");
    const fs::path previous = fs::current_path();
    fs::current_path(root_);
    const auto out = expand("#include \"sub/inner.kq\"", "");
    // The working directory belongs to the whole process, so it is restored before the ASSERT,
    // which could leave the test early.
    fs::current_path(previous);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->text, "INNER");
}

TEST_F(IncludeExpansion, TildeIsTheHomeDirectory) {
    write("sub/home.kq", "HOME");
    const char* saved = std::getenv("HOME");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string previous = saved ? saved : "";
    setenv("HOME", (root_ / "sub").c_str(), 1);
    const auto out = expand("#include \"~/home.kq\"", "main.kq");
    setenv("HOME", previous.c_str(), 1);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->text, "HOME");
}

// The two files name each other through detours such as sub/.., so comparing paths as written
// would miss that they are the same file.
TEST_F(IncludeExpansion, CyclesAreFoundWhateverTheSpelling) {
    write("a.kq", "#include \"./sub/../b.kq\"");
    write("b.kq", "#include \"sub/../a.kq\"");
    EXPECT_FALSE(expand("#include \"a.kq\"", "main.kq"));
    EXPECT_EQ(messages_,
              std::vector<std::string>{"Include files are including each other in an infinite loop."});

    write("self.kq", "#include \"self.kq\"");
    EXPECT_FALSE(expand("#include \"self.kq\"", "main.kq"));
}

TEST_F(IncludeExpansion, FailuresAndMalformedDirectives) {
    // A file that cannot be included makes the whole expansion fail, while a malformed directive
    // is reported and stays in the text unchanged. A directive inside a comment is not looked up
    // at all, so its missing file causes no message.
    struct Case {
        const char* text;
        bool expands;
        const char* message;  // empty: none
        const char* result;
    } cases[] = {
        {"#include \"missing.kq\"", false, "Included file missing.kq not found.", ""},
        {"#include \"binary.kq\"", false, "Included file binary.kq not found.", ""},
        {"x\n#include missing.kq\n", true, "Malformed #include directive at line 2; it is not expanded.",
         "x\n#include missing.kq\n"},
        {"#include \"open\ny", true, "Malformed #include directive at line 1; it is not expanded.",
         "#include \"open\ny"},
        {"#include", true, "Malformed #include directive at line 1; it is not expanded.", "#include"},
        {"// #include \"missing.kq\"", true, "", "// #include \"missing.kq\""},
        {"no directive", true, "", "no directive"},
    };
    // This file exists, but its bytes above 0x7F get it refused with the same message as a missing
    // one.
    write("binary.kq", "// caf\xC3\xA9\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto out = expand(c.text, "main.kq");
        ASSERT_EQ(out.has_value(), c.expands);
        if (out) {
            EXPECT_EQ(out->text, c.result);
        }
        if (*c.message == '\0') {
            EXPECT_TRUE(messages_.empty());
        } else {
            EXPECT_EQ(messages_, std::vector<std::string>{c.message});
        }
    }
}

// Including a file twice in a row is not a cycle: only a file still being expanded may not be
// included again.
TEST_F(IncludeExpansion, RepeatedFilesExpandWithoutBlowUp) {
    write("leaf.kq", "x");
    write("twice.kq", "#include \"leaf.kq\"#include \"leaf.kq\"");
    const auto twice = expand("#include \"twice.kq\"", "main.kq");
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->text, "xx");

    // Forty levels, each including the next twice: 2^40 copies if nothing bounds it.
    for (int level = 0; level < 40; ++level) {
        const std::string next = "level" + std::to_string(level + 1) + ".kq";
        write("level" + std::to_string(level) + ".kq", "#include \"" + next + "\" #include \"" + next + "\"");
    }
    // With 64 bytes in the last file, 262144 copies already make 16777216 bytes, so the limit is
    // passed long before 2^40.
    write("level40.kq", std::string(64, 'y'));
    EXPECT_FALSE(expand("#include \"level0.kq\"", "main.kq"));
    // One message, although the failure passes back through many levels of inclusion.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "Included text exceeds 16777216 bytes.");
}

// A straight chain of 300 includes, with no cycle and almost no text, so the depth limit of 256 is
// the one that must stop it.
TEST_F(IncludeExpansion, NestingIsBounded) {
    for (int i = 0; i < 300; ++i) {
        write("n" + std::to_string(i) + ".kq", "#include \"n" + std::to_string(i + 1) + ".kq\"");
    }
    write("n300.kq", "end");
    EXPECT_FALSE(expand("#include \"n0.kq\"", "main.kq"));
    EXPECT_EQ(messages_, std::vector<std::string>{"Include files nesting exceeded 256."});
}

TEST_F(IncludeExpansion, SourceMapNamesFileAndLine) {
    write("sub/part.kq", "p1\np2\n");
    const auto out = expand("m1\nm2 #include \"sub/part.kq\" tail\nm3", "main.kq");
    ASSERT_TRUE(out);
    ASSERT_EQ(out->text, "m1\nm2 p1\np2\n tail\nm3");
    struct Probe {
        const char* at;
        const char* file;
        std::int64_t line;
    } probes[] = {{"m1", "", 1},        {"m2", "", 2},   {"p1", "part.kq", 1},
                  {"p2", "part.kq", 2}, {"tail", "", 2}, {"m3", "", 3}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.at);
        // find takes the first match, so each probe string must occur just once in the output.
        const SourceLocation where = locate(*out, out->text.find(p.at));
        // Included text is named by its path, cut here to the file name because the scratch folder
        // varies. Text from the top level has an empty name, even though main.kq was passed in.
        EXPECT_EQ(fs::path(where.file).filename().string(), p.file);
        EXPECT_EQ(where.line, p.line);
    }
}

}  // namespace
}  // namespace kq
