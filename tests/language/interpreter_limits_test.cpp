// What no program can do to the process: nest too deeply for the parser, recurse too
// deeply for the interpreter, or run a loop that the Stop flag cannot end.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "language/compiler.hpp"
#include "language/function_node.hpp"
#include "platform/large_stack_thread.hpp"
#include "support/stand_in_system.hpp"

namespace kq {
namespace {

// Compiles on a model thread and answers the first error message (empty: none).
std::string firstError(const std::string& text) {
    std::string first;
    platform::runWithLargeStack([&] {
        KQCompiler compiler(text, 1, standin::factory());
        compiler.precompile();
        if (!compiler.compile()) first = compiler.parseErrors().front().string();
    });
    return first;
}

TEST(InterpreterLimits, DeepNestingIsACompileError) {
    const std::string tooDeep = "program nested too deeply (more than 1000 levels)";
    const int n = 100000;
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"parentheses",
         "model(\"m\") { int x; x = " + std::string(n, '(') + "1" + std::string(n, ')') + "; }"},
        {"blocks", "model(\"m\") " + std::string(n, '{') + std::string(n, '}')},
        {"operator chain",
         [] {
             std::string sum = "model(\"m\") { int x; x = 1";
             for (int i = 0; i < 5000; ++i) sum += " + 1";
             return sum + "; }";
         }()},
        {"assignment chain",
         [] {
             std::string chain = "model(\"m\") { int x; ";
             for (int i = 0; i < 5000; ++i) chain += "x = ";
             return chain + "1; }";
         }()},
        {"if chain",
         [] {
             std::string chain = "model(\"m\") { int x; ";
             for (int i = 0; i < 5000; ++i) chain += "if (1) ";
             return chain + "x = 1; }";
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firstError(c.text), tooDeep);
    }
    std::string fine = "model(\"m\") { int x; x = 1";
    for (int i = 0; i < 900; ++i) fine += " + 1";
    EXPECT_EQ(firstError(fine + "; }"), "");
}

TEST(InterpreterLimits, StopEndsAnEndlessLoop) {
    KQCompiler compiler("model(\"m\") { int k; k = 0; while (1) { k = k + 1; } }", 1, standin::factory());
    compiler.precompile();
    ASSERT_TRUE(compiler.compile());
    RuntimeStack stack;
    stack.setSystem(compiler.system());
    auto model = std::dynamic_pointer_cast<KQFunctionObject>(compiler.symbolTable()->containsIdent("model"));
    ASSERT_NE(model, nullptr);
    std::atomic<bool> finished{false};
    std::thread run([&] {
        model->runBlock(stack);
        finished = true;
    });
    // The loop must still be running until the flag is raised from this thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(finished);
    compiler.system()->setAbort();
    run.join();
    EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace kq
