// Compile errors of the parse: one table of small programs, each with the first error it
// must report and the true line of it.

#include <gtest/gtest.h>

#include <string>

#include "language/compiler.hpp"
#include "support/stand_in_system.hpp"

namespace kq {
namespace {

// One program and the first error expected from it. The message is compared in full, so trailing
// spaces and uneven brackets in the table are part of the expectation.
struct Case {
    const char* text;
    std::int64_t line;
    const char* message;
};

// Looks at the first error alone. What the parser reports after it is left open, so a change in
// how it recovers does not break this test, whereas a new check that fires earlier does.
TEST(CompileErrors, FirstErrorAndItsLine) {
    const Case cases[] = {
        // Declarations and top level.
        {"int a b;", 1, "comma or semicolon expected"},
        {"int a[x];", 1, "need integer constant as array dimension"},
        {"int a[3;", 1, "array dimension requires an ending right bracket"},
        {"int a[2000000];", 1,
         "array dimension 2000000 is too large (at most 262144 elements in all arrays)"},
        {"int a[18446744073709551615];", 1,
         "array dimension -1 is too large (at most 262144 elements in all arrays)"},
        {"int a[200000];\nmodel(\"m\") { int b[100000]; }", 2,
         "array dimension 100000 is too large (at most 262144 elements in all arrays)"},
        {"int 5;", 1, "syntax error, token = integer constant 5"},
        {"\n\nx = 1;", 3, "syntax error in external declaration: identifier x"},
        {"int vswr; model(\"m\") { }\nint pi;", 2, "variable 'pi' has been defined previously"},
        {"model(\"a\") { }\nmodel(\"b\") { }", 2, "function name 'model' previously defined"},
        {"int sqrt(int a) { return a; }", 1, "function name 'sqrt' previously defined"},
        // Function headers.
        {"model(abc) { }", 1, "expecting name for 'model' in double quotes"},
        {"model { }", 1, "left parenthesis expected after keyword 'model', saw token 406"},
        {"model(\"m\" { }", 1, "right parenthesis expected after model name"},
        {"control(x) { }", 1, "control block expects a '()' after it, but saw token 101 instead"},
        {"control { }", 1, "control block expects a '()' after it, saw token 406 instead"},
        {"int f(int 3) { return 1; }", 1, "bad identifier in argument list: 258"},
        {"int f(string s) { return 1; }", 1,
         "missing type declaration for argument variable (should be int, real or element)"},
        {"int f(int a, b) { return 1; }", 1,
         "missing type declaration for argument variable (should be int, real or element)"},
        {"int f(int a) return a;", 1, "left brace expected for function body"},
        {"int f(int a)\n{\n  a = 1;\n}\n", 4, "missing return statement"},
        {"void g() { return 1; }", 1, "returning a value in a void function."},
        {"int g() { return; }", 1, "return statement of a non-void function requires a value."},
        {"int g() { return \"s\"; }", 1, "returning a value that is incompatible with function type."},
        // Statements.
        {"model(\"m\") { int a; a = 1; int b; }", 1,
         "syntax error - unrecognized token 0x42 in primary expression "},
        {"model(\"m\") { ; }", 1, "syntax error - unrecognized semicolon in primary expression "},
        {"model(\"m\") { int a;\n a = 1\n}", 3, "missing semicolon, encountered right brace instead"},
        {"model(\"m\") { else; }", 1, "bad syntax?"},
        {"model(\"m\") { if 1; }", 1, "left parenthesis expected after 'if'"},
        {"model(\"m\") { while (1 ; }", 1, "right parenthesis expected after expression in 'while'"},
        {"model(\"m\") { repeat 3; }", 1, "left parenthesis expected after 'repeat'"},
        {"model(\"m\") { int a, ; }", 1, "identifier expected in declaration list"},
        {"model(\"m\") { real pi; }", 1, "variable 'pi' has been defined previously"},
        // Expressions.
        {"model(\"m\") { int a, b; a = a || b; }", 1,
         "syntax error - unrecognized logical OR in primary expression "},
        {"model(\"m\") { int a; a = (1 + 2; }", 1, "missing right parenthesis"},
        {"model(\"m\") { int a; a = zz; }", 1, "error: undeclared symbol 'zz'"},
        {"model(\"m\") { int a; a = \"s\"; }", 1, "error: assigning a non-numerical value to 'a'"},
        {"model(\"m\") { element e; e = 1; }", 1, "error: assigning a non-geometry element to 'e'"},
        {"model(\"m\") { transform t; t = vect(1, 2, 3); }", 1,
         "error: assigning a value that is not a transform to variable 't'"},
        {"model(\"m\") { coaxtype c; c = 1; }", 1,
         "error: assigning a variable/constant that is not a coaxtype to 'c'"},
        {"model(\"m\") { string s; s = 1; }", 1, "error: assigning a non-string value to 's'"},
        {"model(\"m\") { vector v; v = v * rotateZ(1); }", 1,
         "error: assigning a value that is not a vector to variable 'v'"},
        {"model(\"m\") { while (1) { break } }", 1, "missing semicolon, encountered right brace instead"},
        {"model(\"m\") { vector v; v.x = 1; }", 1,
         "syntax error: operation only legal with NSInteger or real variable)"},
        {"model(\"m\") { int a; a = -v.x; }", 1, "error: undeclared symbol 'v'"},
        {"model(\"m\") { int a[3]; a[1; }", 1, "syntax error: closing bracket for array index not found?"},
        {"model(\"m\") { string s[2]; s[0] = \"x\"; }", 1,
         "syntax error: operation only legal with NSInteger or real variable)"},
        {"model(\"m\") { int a; a(1); }", 1, "syntax error: function call being made to a non-function"},
        {"model(\"m\") { sqrt(1, 2); }", 1, "function 'sqrt' is called with incorrect number of arguments"},
        {"model(\"m\") { sqrt(,1); }", 1, "syntax error - unrecognized comma in primary expression "},
        {"model(\"m\") { sqrt(1 2); }", 1,
         "syntax error in argument list of function, token = integer constant 2"},
        {"model(\"m\") { int a; a = - -a; }", 1, "syntax error - unrecognized minus in primary expression "},
    };
    for (const Case& c : cases) {
        // Puts the program text into any failure message, since the rows have no names.
        SCOPED_TRACE(c.text);
        // A fresh compiler for each row, because symbols must not carry over: many rows define
        // 'model', and a second definition in the same compiler would itself be an error.
        KQCompiler compiler(c.text, 1, standin::factory());
        compiler.precompile();
        // ASSERT leaves the whole test function, so the first program that compiles by mistake
        // also keeps the later rows from running.
        ASSERT_FALSE(compiler.compile());
        // Must come before front(), which is undefined on an empty list.
        ASSERT_FALSE(compiler.parseErrors().empty());
        // EXPECT here lets a wrong message and a wrong line show up together for the same row.
        EXPECT_EQ(compiler.parseErrors().front().string(), c.message);
        EXPECT_EQ(compiler.parseErrors().front().line(), c.line);
    }
}

// The counterpart of the table above: forms that look doubtful but must go on compiling, so that a
// stricter check does not refuse existing programs. The programs are only compiled, not run, so
// nothing is said about their results.
TEST(CompileErrors, AcceptedForms) {
    // Several entries sit just beside a rejected form. A trailing comma in sqrt(1,) passes while a
    // leading one in sqrt(,1) is an error. An int function may return 2.5 but not a string. A
    // dimension of 0 is allowed, as are an index on a plain int, more printf arguments than the
    // format uses, and a number plus a vector assigned to a real.
    const char* accepted[] = {
        "model(\"m\") { sqrt(1,); }",
        "model(\"m\") { int x[0]; }",
        "model(\"m\") { int a, b; a = b = 3; }",
        "model(\"m\") { printf(\"%d %d\", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10); }",
        "model(\"m\") { int a; a = 1; a[0]; }",
        "int f(int a) { if (a > 0) return 1; return 0; } model(\"m\") { f(1); }",
        "model(\"m\") { vector v; real r; r = -(v.x); ++r; --r; }",
        "model(\"m\") { real x; x = 1 + vect(1, 2, 3); }",
        "int g() { return 2.5; } model(\"m\") { }",
        "void g() { } control() { } model(\"x\") { }",
    };
    for (const char* text : accepted) {
        SCOPED_TRACE(text);
        // Two entries define a function named g or f beside their model, and several repeat
        // 'model', so these programs too need a compiler of their own.
        KQCompiler compiler(text, 1, standin::factory());
        compiler.precompile();
        // EXPECT and not ASSERT, so that after a failure the loop below still prints what the
        // parser objected to.
        EXPECT_TRUE(compiler.compile());
        // Also fails a program that compile() accepted while an error was recorded, so success
        // means both a true result and an empty error list.
        for (const KQError& e : compiler.parseErrors()) ADD_FAILURE() << e.line() << ": " << e.string();
    }
}

}  // namespace
}  // namespace kq
