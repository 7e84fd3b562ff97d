// The pre-parser: which headers become forward references, with which prototypes, what it
// reports, and that it neither recurses nor stops on deep or stray input.

#include "language/pre_parser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/symbol_table.hpp"

namespace kq {
namespace {

// Runs the pre-parser over a text as soon as it is constructed, so a test can query the outcome at
// once. The table is given the address of main, which is declared before it and therefore
// destroyed after it.
struct Scan {
    explicit Scan(const std::string& src) : main(src, nullptr), globals(64, &main), pre(src) {
        pre.parseForFunctionDefinitions(globals);
    }
    // Null both when the name is absent and when it belongs to a symbol that is not a function.
    std::shared_ptr<KQFunctionObject> function(const std::string& name) const {
        return std::dynamic_pointer_cast<KQFunctionObject>(globals.containsIdent(name));
    }
    KQParser main;
    KQSymbolTable globals;
    KQPreParser pre;
};

TEST(PreParser, EntersHeadersWithTheirPrototypes) {
    struct Case {
        const char* src;
        const char* name;
        TypeCode returnType;
        // Codes in argument order. A pointer argument is its type's code plus 128: element is 69,
        // so "element *e" gives 197, and vector is 70, so "vector *v" gives 198.
        Prototypes prototypes;
    } cases[] = {
        {"real f(real a, element *e) { }", "f", 67, {67, 197}},
        {"void g() { }", "g", 72, {}},
        {"coaxtype c(coaxtype x, vector *v, transform t) { }", "c", 78, {78, 198, 71}},
        {"float r(int n) { }", "r", 67, {66}},
        {"model(\"m\") { } int after(int a) { }", "after", 66, {66}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        Scan scan(c.src);
        const auto f = scan.function(c.name);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->isForwardReference());
        EXPECT_EQ(f->type(), c.returnType);
        // The conversion gets just a pointer and no length, so the stored list has to mark its own
        // end.
        EXPECT_EQ(KQFunctionObject::arrayWithPrototypes(f->argPrototypes().data()), c.prototypes);
        EXPECT_TRUE(scan.pre.errors().empty());
    }
}

TEST(PreParser, HeaderErrorsAndRefusals) {
    struct Case {
        const char* src;
        const char* name;
        // Entry and error are independent: a string return type is refused without a word, a
        // string argument is reported but the function still entered, and a malformed argument
        // list is both reported and refused.
        bool entered;
        const char* error;  // empty: none
    } cases[] = {
        {"string s(int a) { }", "s", false, ""},
        {"int h(string t) { }", "h", true,
         "missing type declaration for argument variable (should be int, real or element)"},
        {"int k(int a b) { }", "k", false,
         "arguments should be separated by comma and end with right parenthesis"},
        {"int m(int 3) { }", "m", false, "arguments should be an int, real or element variable identifier"},
        {"int n; int p[4];", "n", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        Scan scan(c.src);
        EXPECT_EQ(scan.function(c.name) != nullptr, c.entered);
        if (*c.error == '\0') {
            EXPECT_TRUE(scan.pre.errors().empty());
        } else {
            ASSERT_EQ(scan.pre.errors().size(), 1u);
            EXPECT_EQ(scan.pre.errors()[0].string(), c.error);
        }
    }
    // The refused argument leaves no code behind, so h is entered with an empty prototype list.
    Scan h("int h(string t) { }");
    EXPECT_TRUE(KQFunctionObject::arrayWithPrototypes(h.function("h")->argPrototypes().data()).empty());
}

TEST(PreParser, SkipsBodiesAndEntersEachNameOnce) {
    Scan scan(
        "model(\"x\") { int inModel(int a) { } }\n"
        "control() { { real inControl() { } } }\n"
        "int f(int a) { int inF(int b) { } }\n"
        "int f(real b) { }\n"
        "int g() { }\n");
    EXPECT_EQ(scan.function("inModel"), nullptr);
    EXPECT_EQ(scan.function("inControl"), nullptr);
    EXPECT_EQ(scan.function("inF"), nullptr);
    ASSERT_NE(scan.function("g"), nullptr);
    // The first header wins: f keeps the int argument, and the later "int f(real b)" changes
    // nothing.
    EXPECT_EQ(KQFunctionObject::arrayWithPrototypes(scan.function("f")->argPrototypes().data()),
              (Prototypes{66}));
    // Just f and g. The model and control blocks add no symbols in this pass, and neither do the
    // functions nested in bodies.
    EXPECT_EQ(scan.globals.count(), 2u);
    EXPECT_TRUE(scan.pre.errors().empty());  // lexical errors and duplicates are not this pass's
}

TEST(PreParser, SixtyFourArgumentsAtMost) {
    std::string src = "int wide(";
    // Builds a0 to a69, six more than are kept. The surplus arguments neither stop the function
    // from being entered nor lengthen its list beyond 64.
    for (int i = 0; i < 70; ++i) src += (i ? ", int a" : "int a") + std::to_string(i);
    src += ") { }";
    Scan scan(src);
    ASSERT_NE(scan.function("wide"), nullptr);
    EXPECT_EQ(KQFunctionObject::arrayWithPrototypes(scan.function("wide")->argPrototypes().data()).size(),
              64u);
}

TEST(PreParser, DeepNestingAndStrayBytesDoNotStopTheScan) {
    // A scan that called itself for each brace would need 200000 nested calls here and could run
    // out of stack, so depth has to be counted, not recursed into.
    const std::string deep = "model(\"m\") " + std::string(200000, '{') + std::string(200000, '}');
    // The open string ends at its line feed, so the header on the next line is still seen.
    Scan scan(deep + " $ \"open\n @ int later(int a) { }");
    EXPECT_NE(scan.function("later"), nullptr);
    // The body never closes, yet f is entered: a header does not wait for the end of its body.
    Scan unclosed("void f() " + std::string(100000, '{'));
    EXPECT_NE(unclosed.function("f"), nullptr);
}

TEST(PreParser, ErrorLinesAreTrueLines) {
    Scan scan("\n\nint h(string t) { }");
    ASSERT_EQ(scan.pre.errors().size(), 1u);
    EXPECT_EQ(scan.pre.errors()[0].line(), 3);
}

}  // namespace
}  // namespace kq
