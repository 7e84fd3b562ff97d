// The kq driver reads only a regular KQ file within the program cap: anything else ends
// with its reason on standard error and status 3, never an uncaught exception.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

struct DriverRun {
    int status = -1;
    std::string output;
};

DriverRun runKq(const std::string& argument) {
    const std::string command = std::string(KALVOR_BIN) + "/kq " + argument + " 2>&1";
    DriverRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return run;
}

TEST(KqDriverFiles, RefusesWhatIsNotARegularFileWithItsReason) {
    const std::string fixtures = KALVOR_FIXTURES;
    const struct {
        std::string path;
        const char* why;
    } cases[] = {
        {fixtures, "Is a directory"},
        {"/dev/zero", "not a regular file"},
        {fixtures + "/no-such-file.kq", "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const DriverRun run = runKq(c.path);
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.output, "kq: cannot read " + c.path + ": " + c.why + "\n");
    }
}

}  // namespace
