// Memory of compiling a large KQ program: a generated program of 5 MB and one at the 16 MB
// cap (globals, functions with nested blocks, and long runs of statements) is compiled in
// a child process each, and the child's peak resident memory above the parent's is
// reported with the bytes it takes per source byte. A timed driver, not a test: run it
// by hand (bench_language_compile_memory) and compare the figures between changes.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "../tests/language/support/stand_in_system.hpp"
#include "language/compiler.hpp"
#include "language/include_expansion.hpp"
#include "platform/large_stack_thread.hpp"

namespace {

// About `bytes` of source: a tenth in globals and small functions with blocks, the rest
// plain statements in model().
std::string generatedProgram(std::size_t bytes) {
    std::string text;
    text.reserve(bytes);
    for (int i = 0; text.size() < bytes / 20; ++i) text += "real g" + std::to_string(i) + ";\n";
    for (int i = 0; text.size() < bytes / 10; ++i) {
        const std::string n = std::to_string(i);
        text += "real f" + n + "(real a) {\n    real c;\n    c = a * 2 + g" + n +
                ";\n    { int k; k = 1; c = c + k; }\n";
        text += "    return c;\n}\n";
    }
    const std::string head = "model(\"bench\") {\n    int x;\n    x = 0;\n";
    const std::string statement = "    x = x + 1;\n";
    const std::string tail = "}\n";
    text += head;
    while (text.size() + statement.size() + tail.size() <= bytes) text += statement;
    return text + tail;
}

long peakKilobytesOfSelf() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Compiles in a child; answers its peak resident memory in kilobytes (-1 on failure).
long compileInChild(const std::string& text, double& seconds) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        bool ok = false;
        platform::runWithLargeStack([&] {
            kq::KQCompiler compiler(text, 1, kq::standin::factory());
            compiler.precompile();
            ok = compiler.compile();
        });
        _exit(ok ? 0 : 1);
    }
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return usage.ru_maxrss;
}

}  // namespace

int main() {
    for (const std::size_t bytes : {std::size_t{5} << 20, kq::kMaxExpandedBytes}) {
        const std::string text = generatedProgram(bytes);
        const long before = peakKilobytesOfSelf();
        double seconds = 0;
        const long peak = compileInChild(text, seconds);
        if (peak < 0) {
            std::printf("program of %zu bytes: the compile failed\n", text.size());
            return 1;
        }
        const double above = static_cast<double>(peak - before) * 1024.0;
        std::printf(
            "program of %.1f MB: peak %.0f MB (%.0f MB above the generator), %.1f bytes per source "
            "byte, %.2f s\n",
            static_cast<double>(text.size()) / (1 << 20), static_cast<double>(peak) / 1024.0,
            above / (1 << 20), above / static_cast<double>(text.size()), seconds);
    }
    return 0;
}
