// The edit-format writer against hand-worked Fortran output.
#include "qir42/common/edit_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace qir42 {
namespace {

struct field_case {
    const char* format;
    double value;
    const char* expected;
};

TEST(EditFormat, RealFields) {
    const double inf = std::numeric_limits<double>::infinity();
    const field_case cases[] = {
        {"(F10.5)", 0.25, "   0.25000"},
        {"(F10.5)", -0.25, "  -0.25000"},
        {"(F7.5)", 0.25, "0.25000"},
        {"(F6.5)", 0.25, ".25000"},
        {"(F5.5)", 0.25, "*****"},
        {"(F5.0)", 3.0, "   3."},
        {"(F8.3)", 12345.6789, "********"},
        {"(E12.5)", 1234.5, " 0.12345E+04"},
        {"(E12.5)", 0.0, " 0.00000E+00"},
        {"(E12.5)", -0.001, "-0.10000E-02"},
        {"(1PE12.5)", 1234.5, " 1.23450E+03"},
        {"(1PE12.5)", 1e-120, " 1.00000-120"},
        {"(1PE12.5)", -1e-120, "-1.00000-120"},
        {"(1PE11.4)", 9.99996e5, " 1.0000E+06"},
        {"(E10.3E3)", 1.5e5, "0.150E+006"},
        {"(F10.5)", std::nan(""), "       NaN"},
        {"(F10.5)", inf, "  Infinity"},
        {"(F10.5)", -inf, " -Infinity"},
        {"(E6.2)", inf, "   Inf"},
        {"(F2.1)", inf, "**"},
    };
    for (const field_case& c : cases) {
        const std::string out = formatted(c.format, c.value);
        EXPECT_EQ(out, std::string(c.expected) + "\n") << c.format << " of " << c.value;
    }
}

TEST(EditFormat, ScaleFactorStaysUntilZeroP) {
    // kP scales later F items too, as Fortran does; 0P ends it.
    EXPECT_EQ(formatted("(1PE12.5,F8.3)", 2.0, 2.0), " 2.00000E+00  20.000\n");
    EXPECT_EQ(formatted("(1PE12.5,0PF8.3)", 2.0, 2.0), " 2.00000E+00   2.000\n");
    EXPECT_EQ(formatted("(1P2E12.5)", 1.0, -1.0), " 1.00000E+00-1.00000E+00\n");
}

TEST(EditFormat, IntegerAndTextFields) {
    EXPECT_EQ(formatted("(I5)", 42), "   42\n");
    EXPECT_EQ(formatted("(I5)", -42), "  -42\n");
    EXPECT_EQ(formatted("(I3)", 1234), "***\n");
    EXPECT_EQ(formatted("(I5.3)", 7), "  007\n");
    EXPECT_EQ(formatted("(3I10)", 1, 2, 3), "         1         2         3\n");
    EXPECT_EQ(formatted("(A5)", "AB"), "   AB\n");
    EXPECT_EQ(formatted("(A2)", "ABCD"), "AB\n");
    EXPECT_EQ(formatted("(A,'|')", "ABCD"), "ABCD|\n");
    EXPECT_EQ(formatted("(1X,A1,A1)", "X", " "), " X \n");
    EXPECT_EQ(formatted("('IT''S',I2)", 5), "IT'S 5\n");
}

TEST(EditFormat, RecordControl) {
    EXPECT_EQ(formatted("(///)"), "\n\n\n\n");
    EXPECT_EQ(formatted("(/,22X,58('*'),//)"), "\n" + std::string(22, ' ') + std::string(58, '*') + "\n\n\n");
    // nX writes blanks only when text follows on the line.
    EXPECT_EQ(formatted("('A',10X)"), "A\n");
    // Values exhausted: the literals before the next data descriptor are still written.
    EXPECT_EQ(formatted("(I3,' AND',I3,' END')", 1), "  1 AND\n");
    // Values left at the end: a new line from the last group, with its repeat count.
    EXPECT_EQ(formatted("(1X,'V',2(I2))", 1, 2, 3, 4, 5), " V 1 2\n 3 4\n 5\n");
    // Without a group, from the start of the format.
    EXPECT_EQ(formatted("('N',I2)", 1, 2), "N 1\nN 2\n");
    // Empty items between commas are allowed.
    EXPECT_EQ(formatted("(1X,I5,,I4)", 1, 2), "     1   2\n");
}

TEST(EditFormat, DollarKeepsTheLineOpen) {
    auto out = text_output::to_memory();
    write_format(*out, "(' A',$)", edit_args());
    write_format(*out, "(//,' B')", edit_args());
    EXPECT_EQ(out->memory(), " A\n\n B\n");
    EXPECT_EQ(formatted("(' OPEN',$)"), " OPEN");
}

TEST(EditFormat, JunctionRowsOfTwentyAndTwentyTwoEntries) {
    const char* format = "(1X,I5,5X,20I5,/,(11X,20I5))";
    std::vector<int> entries;
    for (int k = 1; k <= 22; ++k) entries.push_back(k % 2 == 0 ? k : -k);
    std::string row1 = "     1     ";
    for (int k = 1; k <= 20; ++k) row1 += edit_integer(entries[k - 1], 5);
    const std::vector<int> twenty(entries.begin(), entries.begin() + 20);
    // Twenty entries fill the first line; the slash then ends an empty second line.
    EXPECT_EQ(format_to_string(format, edit_args(1).add(twenty)), row1 + "\n\n");
    const std::string row2 = std::string(11, ' ') + edit_integer(21, 5).replace(0, 5, "  -21") + "   22";
    EXPECT_EQ(format_to_string(format, edit_args(1).add(entries)), row1 + "\n" + row2 + "\n");
}

TEST(EditFormat, ComplexTakesTwoItems) {
    EXPECT_EQ(formatted("(2F6.2)", std::complex<double>(1.5, -2.25)), "  1.50 -2.25\n");
}

}  // namespace
}  // namespace qir42
