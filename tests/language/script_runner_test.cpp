// Runs every KQ script under tests/language/<feature>/ through the kq_standin driver and checks
// what it prints against the expectations written in the script itself:
//   // expect: TEXT                 the next line of printf output (in order)
//   // expect error: MESSAGE        a compile error on this line of the script
//   // expect runtime error: TEXT   a run-time error (the "(line N)" form included)
//   // expect log: TEXT             an error-log message
//   // expect stderr: TEXT          any other line of the driver's error output
// Nothing else may be printed, and the exit status must match the kinds of problems
// expected (1 after compile errors, else 2 after run-time errors or log messages). Adding a case is adding a
// file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kScripts = fs::path(KALVOR_FIXTURES).parent_path() / "language";

std::vector<std::string> readLines(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct Expected {
    std::vector<std::string> output;
    std::vector<std::string> diagnostics;  // stderr lines, any order
    int status = 0;
};

Expected expectationsOf(const fs::path& script) {
    Expected e;
    bool compileError = false;
    const std::vector<std::string> lines = readLines(script);
    const auto after = [](const std::string& line, const std::string& marker, std::string& rest) {
        const std::size_t at = line.find(marker);
        if (at == std::string::npos) return false;
        rest = line.substr(at + marker.size());
        return true;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string rest;
        if (after(lines[i], "// expect: ", rest)) {
            e.output.push_back(rest);
        } else if (after(lines[i], "// expect error: ", rest)) {
            e.diagnostics.push_back("error: line " + std::to_string(i + 1) + ": " + rest);
            compileError = true;
        } else if (after(lines[i], "// expect runtime error: ", rest)) {
            e.diagnostics.push_back("runtime error: " + rest);
            e.status = std::max(e.status, 2);
        } else if (after(lines[i], "// expect log: ", rest)) {
            e.diagnostics.push_back("log: " + rest);
            e.status = std::max(e.status, 2);
        } else if (after(lines[i], "// expect stderr: ", rest)) {
            e.diagnostics.push_back(rest);
            if (rest.rfind("error: ", 0) == 0) compileError = true;
        }
    }
    // A program with compile errors is never run.
    if (compileError) e.status = 1;
    return e;
}

struct Actual {
    std::vector<std::string> output;
    std::vector<std::string> diagnostics;
    int status = -1;
};

Actual runDriver(const fs::path& script) {
    const fs::path scratch = fs::temp_directory_path() / ("kq_script_" + std::to_string(getpid()));
    fs::create_directories(scratch);
    const fs::path out = scratch / "out.txt";
    const fs::path err = scratch / "err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string driver = std::string(KALVOR_BIN) + "/kq_standin";
    const std::string scriptPath = script.string();
    char* argv[] = {const_cast<char*>(driver.c_str()), const_cast<char*>(scriptPath.c_str()), nullptr};
    Actual a;
    pid_t pid = 0;
    if (posix_spawn(&pid, driver.c_str(), &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        a.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    a.output = readLines(out);
    // Included files are named by their path; compare them relative to the script's folder.
    const std::string folder = script.parent_path().string() + "/";
    for (std::string line : readLines(err)) {
        for (std::size_t at; (at = line.find(folder)) != std::string::npos;) line.erase(at, folder.size());
        a.diagnostics.push_back(line);
    }
    fs::remove_all(scratch);
    return a;
}

std::vector<fs::path> scripts() {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(kScripts)) {
        const fs::path& p = entry.path();
        // Files under an "included" folder are only ever included by other scripts.
        if (p.extension() == ".kq" && p.parent_path().filename() != "included") found.push_back(p);
    }
    std::sort(found.begin(), found.end());
    return found;
}

class Script : public testing::TestWithParam<fs::path> {};

TEST_P(Script, PrintsWhatItExpects) {
    if (!fs::exists(GetParam())) GTEST_SKIP() << "script removed since the tests were listed";
    const Expected expected = expectationsOf(GetParam());
    const Actual actual = runDriver(GetParam());
    EXPECT_EQ(actual.output, expected.output);
    std::vector<std::string> want = expected.diagnostics, got = actual.diagnostics;
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    EXPECT_EQ(actual.status, expected.status);
}

std::string caseName(const testing::TestParamInfo<fs::path>& info) {
    std::string name = fs::relative(info.param, kScripts).replace_extension().string();
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Language, Script, testing::ValuesIn(scripts()), caseName);

}  // namespace
