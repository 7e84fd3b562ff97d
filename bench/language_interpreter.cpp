// Speed of the KQ language core: lexing and compiling a generated program of a few
// thousand lines, and running a recursive function and a counting loop in the tree
// interpreter (each statement polls the stop flag; each call saves and restores frames).

#include <benchmark/benchmark.h>

#include <string>

#include "../tests/language/support/stand_in_system.hpp"
#include "language/compiler.hpp"
#include "language/function_node.hpp"
#include "language/parser.hpp"

namespace {

// Each function takes six lines of source and the model four, so 100 functions give 604 lines and
// 1000 give 6004. The model calls f0, so `functions` must be at least 1 for that name to be
// defined.
std::string generatedProgram(int functions) {
    std::string text;
    for (int i = 0; i < functions; ++i) {
        const std::string n = std::to_string(i);
        text += "real f" + n + "(real a, int b) {\n    real c;\n    c = a * 2.5e-3 + b / 3;\n";
        text += "    if (c > 1 | b == 0) c = c - #14; // a comment\n    return c;\n}\n";
    }
    text += "model(\"bench\") {\n    real x;\n    x = f0(1.5, 2);\n}\n";
    return text;
}

void BM_Lex(benchmark::State& state) {
    const std::string text = generatedProgram(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        kq::KQParser lexer(text, nullptr);
        std::size_t tokens = 0;
        // newCompile() yields the first token and nextToken() the rest; the end token stops the
        // loop uncounted.
        for (kq::tok::Code t = lexer.newCompile(); t != kq::tok::kEnd; t = lexer.nextToken()) ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    // The library expects the total over all iterations, hence the product with the text size.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Lex)->Arg(100)->Arg(1000);

void BM_Compile(benchmark::State& state) {
    const std::string text = generatedProgram(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new compiler for every iteration, so its construction and precompile() are timed along
        // with compile().
        kq::KQCompiler compiler(text, 1, kq::standin::factory());
        compiler.precompile();
        benchmark::DoNotOptimize(compiler.compile());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Compile)->Arg(100)->Arg(1000);

// Compiles once outside the timed loop, then runs the same model object on one stack in each
// iteration, so only interpretation is timed.
void runModel(benchmark::State& state, const std::string& text) {
    kq::KQCompiler compiler(text, 1, kq::standin::factory());
    compiler.precompile();
    if (!compiler.compile()) {
        state.SkipWithError("program does not compile");
        return;
    }
    kq::RuntimeStack stack;
    stack.setSystem(compiler.system());
    auto model =
        std::dynamic_pointer_cast<kq::KQFunctionObject>(compiler.symbolTable()->containsIdent("model"));
    for (auto _ : state) model->runBlock(stack);
}

// A call with n makes 2 * fib(n + 1) - 1 calls in all: 1973 for n = 15 and 21891 for n = 20.
void BM_RecursiveFib(benchmark::State& state) {
    runModel(state,
             "int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
             "model(\"fib\") { int r; r = fib(" +
                 std::to_string(state.range(0)) + "); }");
}
BENCHMARK(BM_RecursiveFib)->Arg(15)->Arg(20);

void BM_CountingLoop(benchmark::State& state) {
    // The program sets i and s to 0 itself, so every run makes the full number of passes.
    runModel(state, "model(\"loop\") { int i; real s; i = 0; s = 0; while (i < " +
                        std::to_string(state.range(0)) + ") { s = s + i * 0.5; i = i + 1; } }");
    // An item is one pass of the loop, so the rate compares across both sizes.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CountingLoop)->Arg(10000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
