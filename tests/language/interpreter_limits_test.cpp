// What no program can do to the process: nest too deeply for the parser, recurse too
// deeply for the interpreter, or run a loop that the Stop flag cannot end.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "language/compiler.hpp"
#include "language/function_node.hpp"
#include "language/include_expansion.hpp"
#include "language/shell_services.hpp"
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

// The construct counts bound the stack only for constructs of ordinary cost; the stack
// guard holds for any: on a thread with a small stack, programs within every count still
// end with their "nested too deeply" error instead of overflowing the stack.
TEST(InterpreterLimits, StackGuardHoldsOnASmallStack) {
    const std::string parens(900, '(');
    const std::string closes(900, ')');
    struct Case {
        const char* name;
        std::size_t stackBytes;  // room to parse the program, though not to run it
        std::string text;
        const char* compileError;  // empty: compiles, and running it gives runError
        const char* runError;
    } cases[] = {
        {"parse of 900 parentheses", std::size_t{256} << 10,
         "model(\"m\") { int x; x = " + parens + "1" + closes + "; }",
         "program nested too deeply (more than 1000 levels)", ""},
        {"calls through 60 parentheses", std::size_t{4} << 20,
         "real f(real x) { return " + std::string(60, '(') + "f(x + 1)" + std::string(60, ')') +
             "; }\nmodel(\"m\") { real y; y = f(1); }",
         "", "program nested too deeply for the stack (line 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string compileError, runError;
        ASSERT_TRUE(platform::runWithLargeStack(
            [&] {
                KQCompiler compiler(c.text, 1, standin::factory());
                compiler.precompile();
                if (!compiler.compile()) {
                    compileError = compiler.parseErrors().front().string();
                    return;
                }
                RuntimeStack stack;
                stack.setSystem(compiler.system());
                auto model = std::dynamic_pointer_cast<KQFunctionObject>(
                    compiler.symbolTable()->containsIdent("model"));
                ASSERT_NE(model, nullptr);
                model->runBlock(stack);
                if (!stack.errors().empty()) runError = stack.errors().front();
            },
            c.stackBytes));
        EXPECT_EQ(compileError, c.compileError);
        EXPECT_EQ(runError, c.runError);
    }
}

// The cap holds for the whole compiled text, included files or not: over it, the program
// is refused with one error and nothing of it is compiled.
TEST(InterpreterLimits, ProgramTextOverTheCapIsOneErrorAndNotCompiled) {
    const std::string body = "model(\"m\") { int x; x = 1; }\n";
    const std::string tooLong = body + std::string(kMaxExpandedBytes + 1 - body.size(), ' ');
    std::vector<std::string> posted;
    struct Collect : KQHost {
        std::vector<std::string>* into;
        explicit Collect(std::vector<std::string>* v) : into(v) {}
        void postErrorMessage(const std::string& m) override { into->push_back(m); }
        const QIRInformation* qirResults() const override { return nullptr; }
    };
    std::vector<std::string> errors;
    bool compiled = true;
    platform::runWithLargeStack([&] {
        KQCompiler compiler(tooLong, 1, standin::factory(), std::string(),
                            std::make_shared<Collect>(&posted));
        compiler.precompile();
        compiled = compiler.compile();
        for (const KQError& e : compiler.parseErrors()) errors.push_back(e.string());
        EXPECT_EQ(compiler.symbolTable()->containsIdent("model"), nullptr);
    });
    EXPECT_FALSE(compiled);
    EXPECT_EQ(errors, std::vector<std::string>{"program text exceeds 16777216 bytes"});
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(firstError(body + std::string(kMaxExpandedBytes - body.size(), ' ')), "");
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
