// The manual shipped with Kalvor against the program: the function reference documents
// every built-in of the catalogue with the catalogue's result type and arguments (read
// from the catalogue itself, never from a copied list), documents nothing that does not
// exist, and every complete program of the tutorial runs through kq.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "model/builtin_catalogue.hpp"

namespace kq {
namespace {

const std::filesystem::path kDocs = std::filesystem::path(KALVOR_EXAMPLES) / ".." / "docs";

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What a reader of the reference sees of one argument or result: a number, or one of the
// kinds of value a number does not stand in for.
std::string kindOfCode(TypeCode code) {
    switch (code) {
        case type::kInt:
        case type::kReal:
            return "number";
        case type::kElement:
            return "element";
        case type::kVector:
            return "vector";
        case type::kTransform:
            return "transform";
        case type::kCoax:
            return "coaxtype";
        case type::kCard:
            return "card";
        case type::kAny:
            return "...";
        default:
            return "?";
    }
}

std::string kindOfWord(const std::string& word) {
    if (word == "int" || word == "real") return "number";
    return word;  // element, vector, transform, coaxtype, card, "..." as written
}

struct Documented {
    std::string result;
    std::vector<std::string> arguments;  // kinds, in order
};

// Entries "### name", then after a blank line the call "`result name(type arg, ...)`".
std::map<std::string, Documented> documentedBuiltins(const std::string& page) {
    std::map<std::string, Documented> found;
    const std::regex heading(R"(^### (\w+)\s*$)");
    const std::regex call(R"(^`(\w+) (\w+)\(([^)]*)\)`\s*$)");
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);) {
        std::smatch h;
        if (!std::regex_match(line, h, heading)) continue;
        const std::string name = h[1];
        std::string blank, signature;
        std::getline(lines, blank);
        std::getline(lines, signature);
        std::smatch m;
        if (!std::regex_match(signature, m, call) || m[2] != name) {
            ADD_FAILURE() << "the entry " << name << " does not begin with its call: " << signature;
            continue;
        }
        Documented d{kindOfWord(m[1]), {}};
        std::istringstream arguments(m[3].str());
        for (std::string argument; std::getline(arguments, argument, ',');) {
            std::istringstream words(argument);
            std::string kind;
            words >> kind;
            if (kind == "string") kind = "...";  // printf's format leads its "..."
            if (!kind.empty()) d.arguments.push_back(kindOfWord(kind));
        }
        EXPECT_TRUE(found.emplace(m[2], d).second) << m[2] << " is documented twice";
    }
    return found;
}

TEST(ManualReference, TheFunctionReferenceDocumentsTheCatalogueAsItIs) {
    const std::string page = readText(kDocs / "kq-functions.md");
    ASSERT_FALSE(page.empty()) << (kDocs / "kq-functions.md");
    const std::map<std::string, Documented> documented = documentedBuiltins(page);
    std::map<std::string, bool> inCatalogue;
    for (const BuiltinEntry& entry : builtinCatalogue()) {
        SCOPED_TRACE(entry.name);
        inCatalogue[entry.name] = true;
        const auto it = documented.find(entry.name);
        ASSERT_NE(it, documented.end()) << entry.name << " is missing from the function reference";
        EXPECT_EQ(it->second.result, kindOfCode(entry.result));
        std::vector<std::string> expected;
        for (const std::int16_t code : entry.prototype)
            if (code != 0) expected.push_back(kindOfCode(code));
        if (!expected.empty() && expected.front() == "...") {
            // printf: a format, then any values.
            EXPECT_EQ(it->second.arguments, (std::vector<std::string>{"...", "..."}));
        } else {
            EXPECT_EQ(it->second.arguments, expected);
        }
    }
    for (const auto& [name, d] : documented)
        EXPECT_TRUE(inCatalogue.count(name)) << name << " is documented but is not a built-in";
}

// The fenced blocks marked kq of the tutorial are whole programs.
std::vector<std::string> tutorialPrograms() {
    const std::string page = readText(kDocs / "kq-tutorial.md");
    std::vector<std::string> programs;
    const std::regex block("```kq\n([\\s\\S]*?)```");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), block); it != std::sregex_iterator(); ++it)
        programs.push_back((*it)[1]);
    return programs;
}

TEST(ManualReference, EveryTutorialProgramRunsThroughKq) {
    const std::vector<std::string> programs = tutorialPrograms();
    ASSERT_FALSE(programs.empty());
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() /
                                          ("kq-tutorial-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    for (std::size_t i = 0; i < programs.size(); ++i) {
        SCOPED_TRACE("tutorial program " + std::to_string(i + 1) + ":\n" + programs[i]);
        const std::filesystem::path source = scratch / ("step" + std::to_string(i + 1) + ".kq");
        std::ofstream(source) << programs[i];
        // A program with control() runs itself; any other is one model run.
        const bool controls = programs[i].find("control()") != std::string::npos;
        const std::filesystem::path out = scratch / "out.txt";
        const std::string command = "'" + std::string(KALVOR_BIN) + "/kq' " + (controls ? "" : "--run ") + "'" +
                                    source.string() + "' > '" + out.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        const std::string output = readText(out);
        ASSERT_TRUE(WIFEXITED(status)) << output;
        EXPECT_EQ(WEXITSTATUS(status), 0) << output;
        // Every program reports an impedance with a positive resistance.
        const std::regex impedance(R"(Z = (-?[0-9.]+) [-+])");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(output, m, impedance)) << output;
        EXPECT_GT(std::stod(m[1]), 0.0) << output;
        EXPECT_EQ(output.find("error"), std::string::npos) << output;
    }
    std::filesystem::remove_all(scratch);
}

}  // namespace
}  // namespace kq
