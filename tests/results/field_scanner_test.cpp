// The field scanner reads listing numbers like the formatted-scanning patterns it stands
// in for, never past its text, and the same under any locale.
#include "results/field_scanner.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "listing_files.hpp"

namespace kalvor {
namespace {

struct RealCase {
    const char* text;
    int assigned;
    double value;  // NaN: expect a NaN
};

TEST(FieldScanner, ReadsDoublesIncludingNonFiniteValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const RealCase cases[] = {
        {"  1.2345E+02", 1, 123.45},
        {"-4.5e-3x", 1, -4.5e-3},
        {".5", 1, 0.5},
        {"7.", 1, 7.0},
        {"+3", 1, 3.0},
        {"1.0E", 1, 1.0},
        {"2e+", 1, 2.0},
        {"nan", 1, nan},
        {"-nan", 1, nan},
        {"NAN", 1, nan},
        {"nan(0x1)", 1, nan},
        {"inf", 1, inf},
        {"-INF", 1, -inf},
        {"Infinity", 1, inf},
        {"1e400", 1, inf},
        {"-1e400", 1, -inf},
        {"1e-400", 1, 0.0},
        {"-", 0, 0.0},
        {".", 0, 0.0},
        {"", 0, 0.0},
        {"   ", 0, 0.0},
        {"E5", 0, 0.0},
        {"in", 0, 0.0},
    };
    for (const RealCase& c : cases) {
        double value = 0;
        EXPECT_EQ(scan(c.text, "%lf", &value), c.assigned) << c.text;
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(value)) << c.text;
        } else {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(FieldScanner, ReadsRunTogetherFixedWidthNumbers) {
    // Wide edit formats leave no blank before a minus sign.
    double a = 0, b = 0, c = 0;
    EXPECT_EQ(scan(" 1.00000E+00-2.00000E-01-3.5", "%le %le %le", &a, &b, &c), 3);
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(b, -0.2);
    EXPECT_EQ(c, -3.5);
}

TEST(FieldScanner, FloatsRoundOnceFromTheText) {
    float f = 0;
    EXPECT_EQ(scan("0.1", "%f", &f), 1);
    EXPECT_EQ(f, 0.1f);
    EXPECT_EQ(scan("1e39", "%f", &f), 1);
    EXPECT_TRUE(std::isinf(f));
}

TEST(FieldScanner, IntegersSaturateAndStopAtTheFirstNonDigit) {
    std::int64_t v = 0;
    EXPECT_EQ(scan("99999999999999999999999", "%ld", &v), 1);
    EXPECT_EQ(v, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(scan("-99999999999999999999999", "%ld", &v), 1);
    EXPECT_EQ(v, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(scan("-9223372036854775808", "%ld", &v), 1);
    EXPECT_EQ(v, std::numeric_limits<std::int64_t>::min());
    int i = 0;
    EXPECT_EQ(scan("12.5", "%d", &i), 1);
    EXPECT_EQ(i, 12);
    EXPECT_EQ(scan("5000000000", "%d", &i), 1);
    EXPECT_EQ(i, std::numeric_limits<int>::max());
}

TEST(FieldScanner, PatternRules) {
    std::int64_t a = -1, b = -1;
    float f = -1;
    char c = '?';
    std::string s;
    // Literal text must match; a pattern blank matches any white space, or none.
    EXPECT_EQ(scan("TIMES 4 - BY 10", "TIMES %ld - BY %ld", &a, &b), 2);
    EXPECT_EQ(b, 10);
    EXPECT_EQ(scan("X=3", "X = %ld", &a), 1);
    EXPECT_EQ(a, 3);
    // A mismatch stops the scan; fields not read keep their values.
    a = b = -1;
    EXPECT_EQ(scan("7 * 9", "%ld %ld", &a, &b), 1);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(scan("FREQUENCY 3", "FREQUENCY=%f", &f), 0);
    EXPECT_EQ(f, -1);
    // %c takes the very next character; a width bounds a field.
    EXPECT_EQ(scan("AXIS Z-", "AXIS %c-", &c), 1);
    EXPECT_EQ(c, 'Z');
    EXPECT_EQ(scan("AXIS", "AXIS%c", &c), 0);
    EXPECT_EQ(scan("12345", "%3ld%ld", &a, &b), 2);
    EXPECT_EQ(a, 123);
    EXPECT_EQ(b, 45);
    EXPECT_EQ(scan("  LINEAR 5", "%s %ld", &s, &a), 2);
    EXPECT_EQ(s, "LINEAR");
    EXPECT_EQ(scan("100%", "%ld%%", &a), 1);
    // A target of the wrong type is not written.
    double d = 0;
    EXPECT_EQ(scan("5", "%ld", &d), 0);
    EXPECT_EQ(d, 0);
}

TEST(FieldScanner, NeverReadsPastAShortText) {
    // A view into a longer buffer: the scanner must stop at the view's end.
    const char buffer[] = "12345678";
    std::int64_t v = 0;
    EXPECT_EQ(scan(std::string_view(buffer, 3), "%ld", &v), 1);
    EXPECT_EQ(v, 123);
    double d = 0;
    EXPECT_EQ(scan(std::string_view("1.5e+7", 4), "%lf", &d), 1);
    EXPECT_EQ(d, 1.5);
}

TEST(FieldScanner, NumbersReadTheSameUnderACommaDecimalLocale) {
    testing::CommaDecimalLocale comma;
    ASSERT_TRUE(comma.active());
    double d = 0;
    float f = 0;
    EXPECT_EQ(scan("1.5 2.25e300", "%lf %f", &d, &f), 2);
    EXPECT_EQ(d, 1.5);
    EXPECT_TRUE(std::isinf(f));  // through the C library's conversion, still in the C locale
    EXPECT_EQ(scan("1,5", "%lf", &d), 1);
    EXPECT_EQ(d, 1.0);  // a comma is no decimal point
}

}  // namespace
}  // namespace kalvor
