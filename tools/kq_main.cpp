// kq: compiles and runs a KQ model headless with the model library, as the application's
// run controller does: control() when the program has one (every runModel() writes the
// deck, solves it with the in-process solver and hands the feedpoints back to control()),
// else model() once, whose deck is written and, with --run, solved too.
//
//   kq [--deck OUT] [--run] [--engine qir2c|qir42] FILE.kq
//
// --deck OUT keeps the deck of the last model run in OUT (otherwise a private scratch file
// is used and removed); --engine chooses the engine the decks are written for (qir2c by
// default; qir42 decks are written but not solved here). printf output and, with --run,
// the feedpoints of the listing go to standard output; compile errors ("error: line N:
// message"), run-time errors ("runtime error: ...") and error-log messages ("log: ...") to
// standard error. Exit status 0 when all went well, 1 after compile errors, 2 after
// run-time errors or error-log messages or when the program has neither control() nor
// model(), 3 for a bad command line or a file that is not a regular file within the 16 MB
// program cap, 4
// when the solver ended with a non-zero status. Compile and run happen on a thread with a
// large explicit stack, as model runs do in the application.

#include <cstdio>
#include <optional>
#include <string>

#include "language/include_expansion.hpp"
#include "model/application_context.hpp"
#include "headless/headless_run_controller.hpp"
#include "platform/c_locale.hpp"
#include "platform/large_stack_thread.hpp"
#include "platform/regular_file.hpp"

namespace {

struct CommandLine {
    std::string path;
    kq::HeadlessRunOptions options;
    bool valid = false;
};

CommandLine parse(int argc, char** argv) {
    CommandLine c;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--deck" && i + 1 < argc) {
            c.options.deckPath = argv[++i];
        } else if (arg == "--run") {
            c.options.solveModelRun = true;
        } else if (arg == "--engine" && i + 1 < argc) {
            const std::string engine = argv[++i];
            if (engine == "qir2c") {
                c.options.engine = kq::ApplicationContext::kInProcessEngine;
            } else if (engine == "qir42") {
                c.options.engine = kq::ApplicationContext::kExternalEngine;
            } else {
                return c;
            }
        } else if (c.path.empty() && !arg.empty() && arg[0] != '-') {
            c.path = arg;
        } else {
            return c;
        }
    }
    c.valid = !c.path.empty();
    return c;
}

void printFeedpoints(const std::vector<kq::FeedpointInfo>& feedpoints) {
    for (const kq::FeedpointInfo& w : feedpoints) {
        std::printf("feedpoint tag %ld segment %ld at %.6g MHz: Z = %.6g %+.6g j ohm\n",
                    static_cast<long>(w.tag), static_cast<long>(w.segment), w.frequency, w.zr, w.zi);
    }
    if (feedpoints.empty()) std::printf("no feedpoints in the listing\n");
}

int run(const CommandLine& c, const std::string& text) {
    kq::HeadlessRunOptions options = c.options;
    options.output = [](const std::string& s) { std::fwrite(s.data(), 1, s.size(), stdout); };
    options.log = [](const std::string& m) { std::fprintf(stderr, "log: %s\n", m.c_str()); };
    kq::HeadlessRunController controller(text, c.path, options);
    if (!controller.compiled()) {
        for (const std::string& e : controller.compileErrors())
            std::fprintf(stderr, "error: %s\n", e.c_str());
        return 1;
    }
    // Neither control() nor model(): nothing ran ("did not find model function?").
    if (!controller.execute()) return 2;
    const auto errors = controller.runtimeErrors();
    if (c.options.solveModelRun && errors.empty() && controller.engineFailures() == 0 &&
        controller.solvedRuns() > 0) {
        printFeedpoints(controller.feedpoints());
    }
    std::fflush(stdout);
    for (const std::string& e : errors) std::fprintf(stderr, "runtime error: %s\n", e.c_str());
    if (!errors.empty()) return 2;
    if (controller.engineFailures() > 0) return 4;
    return controller.logMessages().empty() ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    platform::ScopedCLocale cLocale;
    const CommandLine c = parse(argc, argv);
    if (!c.valid) {
        std::fprintf(stderr, "usage: kq [--deck OUT] [--run] [--engine qir2c|qir42] FILE.kq\n");
        return 3;
    }
    // Only a regular file within the program cap: a directory or /dev/zero is refused.
    std::string why;
    const std::optional<std::string> read = platform::readRegularFile(c.path, kq::kMaxExpandedBytes, why);
    if (!read) {
        std::fprintf(stderr, "kq: cannot read %s: %s\n", c.path.c_str(), why.c_str());
        return 3;
    }
    const std::string& text = *read;
    int status = 3;
    if (!platform::runWithLargeStack([&] { status = run(c, text); })) {
        std::fprintf(stderr, "kq: cannot start the model thread\n");
        return 3;
    }
    return status;
}
