// The two ten-column formatters at the edges of their tables.

#include "model/card_format.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "../support/comma_locale.hpp"

namespace kq {
namespace {

// One input with the exact text expected from each formatter, blanks included.
struct FieldCase {
    double x;
    const char* card;  // formatCardField
    const char* load;  // formatLoadField
};

// The formatters part mainly on small values and on negatives from -1000 down: -1234.5 is
// -1.23E+03 on a card but -1234.50 as a load. The card formatter writes 9.9e-10 as zero and 1e-9
// as a number, so its cutoff lies between them. 12345 is an exact tie at three decimals and goes
// to the even digit, giving 1.234E+04.
const FieldCase kCases[] = {
    // zero, negative zero, and dust that only the card formatter rounds away
    {0.0, "  0.000000", "  0.000000"},
    {-0.0, "  0.000000", "  0.000000"},
    {1e-10, "  0.000000", " 1.000E-10"},
    {-1e-10, "  0.000000", " -1.00E-10"},
    {9.9e-10, "  0.000000", " 9.900E-10"},
    {1e-9, "  1.00E-09", " 1.000E-09"},
    // small magnitudes: exponent forms
    {0.000999, "  9.99E-04", " 9.990E-04"},
    {-0.000999, " -9.99E-04", " -9.99E-04"},
    // the fixed-point bands at their edges
    {0.001, "  0.001000", "  0.001000"},
    {-0.001, "  -0.00100", "  -0.00100"},
    {0.0303, "  0.030300", "  0.030300"},
    {9.999999, "  9.999999", "  9.999999"},
    {-5, "  -5.00000", "  -5.00000"},
    {10, "  10.00000", "  10.00000"},
    {14.08, "  14.08000", "  14.08000"},
    {-10, "  -10.0000", "  -10.0000"},
    {100, "  100.0000", "  100.0000"},
    {-100, "  -100.000", "  -100.000"},
    {999.99, "  999.9900", "  999.9900"},
    {1000, "  1000.000", "  1000.000"},
    {-1000, " -1.00E+03", "  -1000.00"},
    {-1234.5, " -1.23E+03", "  -1234.50"},
    {9999.999, "  9999.999", "  9999.999"},
    {-9999.99, " -1.00E+04", "  -9999.99"},
    {10000, " 1.000E+04", " 1.000E+04"},
    {12345, " 1.234E+04", " 1.234E+04"},
    {-10000, " -1.00E+04", " -1.00E+04"},
    // three-digit exponents give up a mantissa digit, never the leading blank
    {1e100, " 1.00E+100", " 1.00E+100"},
    {-1e100, " -1.0E+100", " -1.0E+100"},
    {1.5e-100, "  0.000000", " 1.50E-100"},
    {-1.5e-100, "  0.000000", " -1.5E-100"},
};

TEST(CardFormat, BothFormattersFollowTheirTablesAtEveryEdge) {
    for (const FieldCase& c : kCases) {
        EXPECT_EQ(formatCardField(c.x), c.card) << "card field of " << c.x;
        EXPECT_EQ(formatLoadField(c.x), c.load) << "load field of " << c.x;
    }
}

// Sweeps magnitudes from the subnormal range up to 1e296 in both signs. The mantissa 9.99999 is
// there because rounding carries it into the next power of ten, where a field could grow by a
// column.
TEST(CardFormat, EveryFieldIsTenColumnsWithALeadingBlank) {
    for (int e = -320; e <= 300; e += 7) {
        for (const double sign : {1.0, -1.0}) {
            for (const double mantissa : {1.0, 9.99999, 5.5}) {
                const double x = sign * mantissa * std::pow(10.0, e);
                for (const std::string& field : {formatCardField(x), formatLoadField(x)}) {
                    // The width is asserted first, so that field[0] is read only from a field of
                    // the right size.
                    ASSERT_EQ(field.size(), 10u) << x << " -> '" << field << "'";
                    EXPECT_EQ(field[0], ' ') << x << " -> '" << field << "'";
                }
            }
        }
    }
}

TEST(CardFormat, DecimalPointIsAlwaysAPoint) {
    // A null locale argument only queries the current setting and changes nothing.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied into a string because a later setlocale call may overwrite the buffer the pointer
    // refers to.
    const std::string saved = previous ? previous : "C";
    const char* comma = kalvor_test::comma_decimal_locale();
    // A system without a comma-decimal locale fails this test; it is not skipped.
    ASSERT_NE(comma, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, comma), nullptr);
    const std::string card = formatCardField(14.08);
    const std::string text = cardFormat("%9.3E", 5000.0);
    // Both texts are made under the comma locale and compared only after the old one is back. No
    // assertion stands between the switch and this line, so a mismatch cannot leave the
    // process-wide locale changed for later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(card, "  14.08000");
    EXPECT_EQ(text, "5.000E+03");
}

}  // namespace
}  // namespace kq
