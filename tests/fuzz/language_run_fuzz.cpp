// Fuzzes compiling and running KQ programs with the stand-in library. A program that
// compiles runs its control() or model() block on a model thread; a watchdog raises the
// stop flag after a short while, so endless loops end as they would under the Stop
// button. Every run must end without a crash or undefined behaviour.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>

#include "../language/support/stand_in_system.hpp"
#include "language/compiler.hpp"
#include "language/function_node.hpp"
#include "platform/large_stack_thread.hpp"

namespace {

class QuietHost : public kq::KQHost {
  public:
    void postErrorMessage(const std::string&) override {}
    const kq::QIRInformation* qirResults() const override { return &results_; }

  private:
    kq::QIRInformation results_;
};

void runProgram(std::string_view text) {
    auto host = std::make_shared<QuietHost>();
    kq::KQCompiler compiler(text, 1, kq::standin::factory(), std::string(), host);
    compiler.precompile();
    if (!compiler.compile()) return;
    auto system = std::static_pointer_cast<kq::standin::System>(compiler.system());
    system->printHook = [](const std::string&) {};
    kq::RuntimeStack stack;
    stack.setSystem(system);
    stack.setHost(host);
    system->stack = &stack;
    const auto lookup = [&](const char* name) {
        return std::dynamic_pointer_cast<kq::KQFunctionObject>(compiler.symbolTable()->containsIdent(name));
    };
    const auto model = lookup("model");
    system->runModelHook = [&] {
        if (!model) return false;
        stack.setGeometryElements({});
        model->runBlock(stack);
        return true;
    };
    system->runLoops = 3;

    std::mutex m;
    std::condition_variable done;
    bool finished = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(m);
        if (!done.wait_for(lock, std::chrono::milliseconds(30), [&] { return finished; })) system->setAbort();
    });
    if (const auto control = lookup("control")) {
        control->runBlock(stack);
    } else {
        system->runModelHook();
    }
    {
        std::lock_guard<std::mutex> lock(m);
        finished = true;
    }
    done.notify_one();
    watchdog.join();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::runWithLargeStack([&] { runProgram(text); });
    return 0;
}
