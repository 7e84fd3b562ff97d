// kq_standin: the language's test driver. Compiles and runs a KQ program headless with the
// stand-in model library (stand_in_system.hpp), so the language's script tests see only
// the language. Prints the program's printf output on standard output; compile errors
// ("error: line N: message", with the file for included text), run-time errors ("runtime
// error: ...") and error-log messages ("log: ...") on standard error. Exit status 0 when
// the program ran without a problem, 1 after compile errors, 2 after run-time errors or
// error-log messages, 3 when the file cannot be read. Compile and run happen on a thread
// with a large explicit stack, as model runs do in the application.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "language/compiler.hpp"
#include "language/function_node.hpp"
#include "language/runtime_stack.hpp"
#include "language/shell_services.hpp"
#include "platform/c_locale.hpp"
#include "platform/large_stack_thread.hpp"
#include "stand_in_system.hpp"

namespace {

// The document side of a run: the error log goes to standard error; the results of a
// model run are fixed numbers, so control() programs can check that they come back.
class DriverHost : public kq::KQHost {
  public:
    DriverHost() {
        results_.directivity = 2.15;
        results_.maxGain = 2.1;
        results_.averageGain = 0.98;
        results_.efficiency = 97.5;
        results_.azimuthAngleAtMaxGain = 90;
        results_.elevationAngleAtMaxGain = 10;
        results_.frontToBackRatio = 1.5;
        results_.frontToRearRatio = 1.25;
    }
    void postErrorMessage(const std::string& message) override {
        std::fprintf(stderr, "log: %s\n", message.c_str());
        ++messages;
    }
    const kq::QIRInformation* qirResults() const override { return modelRuns > 0 ? &results_ : nullptr; }

    int messages = 0;
    int modelRuns = 0;

  private:
    kq::QIRInformation results_;
};

int run(const std::string& path, const std::string& text) {
    auto host = std::make_shared<DriverHost>();
    kq::KQCompiler compiler(text, 1, kq::standin::factory(), path, host);
    auto system = std::static_pointer_cast<kq::standin::System>(compiler.system());
    system->printHook = [](const std::string& s) { std::fwrite(s.data(), 1, s.size(), stdout); };
    compiler.precompile();
    if (!compiler.compile()) {
        for (const kq::KQError& e : compiler.parseErrors()) {
            if (e.file().empty()) {
                std::fprintf(stderr, "error: line %ld: %s\n", static_cast<long>(e.fileLine()),
                             e.string().c_str());
            } else {
                std::fprintf(stderr, "error: %s line %ld: %s\n", e.file().c_str(),
                             static_cast<long>(e.fileLine()), e.string().c_str());
            }
        }
        return 1;
    }

    kq::RuntimeStack stack;
    stack.setSourcePath(path);
    stack.setSystem(system);
    stack.setHost(host);
    system->stack = &stack;
    const kq::SymbolPtr model = compiler.symbolTable()->containsIdent("model");
    system->runModelHook = [&]() {
        auto function = std::dynamic_pointer_cast<kq::KQFunctionObject>(model);
        if (!function) return false;
        stack.setGeometryElements({});
        system->clearAbort();
        const kq::KQFunction* node = compiler.modelFunction();
        system->setModelName(node ? node->modelName().c_str() : nullptr);
        function->runBlock(stack);
        ++host->modelRuns;
        return true;
    };
    if (auto control = std::dynamic_pointer_cast<kq::KQFunctionObject>(
            compiler.symbolTable()->containsIdent("control"))) {
        system->runLoops = 20000;
        system->clearAbort();
        control->runBlock(stack);
    } else {
        system->runLoops = 1;
        system->runModelHook();
    }
    std::fflush(stdout);
    const auto errors = stack.errors();
    for (const std::string& e : errors) std::fprintf(stderr, "runtime error: %s\n", e.c_str());
    return errors.empty() && host->messages == 0 ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    platform::ScopedCLocale cLocale;
    if (argc != 2) {
        std::fprintf(stderr, "usage: kq_standin FILE.kq\n");
        return 3;
    }
    const std::string path = argv[1];
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "kq: cannot read %s\n", path.c_str());
        return 3;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int status = 3;
    if (!platform::runWithLargeStack([&] { status = run(path, text); })) {
        std::fprintf(stderr, "kq: cannot start the model thread\n");
        return 3;
    }
    return status;
}
