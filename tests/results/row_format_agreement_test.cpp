// Rows written with the solvers' own row formats, over values from the tiny to the huge
// and the non-finite, read back as what was printed: the writer's and the parser's
// readings of each table row agree.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "results/feedpoint.hpp"
#include "results/geometry_records.hpp"
#include "results/radiation_pattern.hpp"

namespace kalvor {
namespace {

// Prints chosen values through a solver-style row format, parses the row, and compares each
// checked field with what strtod reads from the same number printed alone. The expected value thus
// carries the same rounding as the row. The tests share one list of values and one NaN-aware
// comparison, and leave out values that a table's columns or float fields cannot hold.
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// 9.99995e-5 lies at a rounding tie for four decimals, so its binary form decides between
// 9.9999E-05 and 1.0000E-04; 5e-324 is the smallest subnormal double.
const std::vector<double> kValues = {0.0,    -0.0,    1.0,  -1.0,  73.0625, -42.5e-3, 1e-300,    -1.2345e300,
                                     5e-324, 1.0e308, kNan, -kNan, kInf,    -kInf,    9.99995e-5};

// What the printed text stands for, read by the C library in the C locale.
double printedValue(const char* format, double v) {
    // With "%8.2f", 73.0625 prints as 73.06, and 73.06 is what comes back.
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return std::strtod(text, nullptr);
}

void expectSame(double parsed, double printed, const std::string& row) {
    // NaN is unequal even to itself, so it needs its own branch. Signs of NaN and of zero are not
    // compared, since -0.0 equals 0.0.
    if (std::isnan(printed)) {
        EXPECT_TRUE(std::isnan(parsed)) << row;
    } else {
        EXPECT_EQ(parsed, printed) << row;
    }
}

TEST(RowFormatAgreement, InProcessAntennaInputRows) {
    for (double v : kValues) {
        char row[256];
        // The format starts with its newline, so row + 1 skips it and one is appended instead.
        // Power stays at 0.5 because a row above the power limit would be refused.
        std::snprintf(row, sizeof row,
                      "\n %4d %5d %11.4E %11.4E %11.4E %11.4E %11.4E %11.4E %11.4E %11.4E %11.4E", 7, 123, v,
                      -v, v, v, v, -v, v, v, 0.5);
        const std::string line = std::string(row + 1) + "\n";
        const auto f = Feedpoint::initWithLine(line, 14.0, {});
        ASSERT_TRUE(f) << line;
        const FeedpointInfo* w = f->info();
        expectSame(w->vr, printedValue("%11.4E", v), line);
        expectSame(w->vi, printedValue("%11.4E", -v), line);
        expectSame(w->zi, printedValue("%11.4E", -v), line);
        expectSame(w->gi, printedValue("%11.4E", v), line);
        EXPECT_EQ(w->power, 0.5);
        EXPECT_EQ(w->segment, 123);
    }
}

TEST(RowFormatAgreement, ExternalAntennaInputRowsWithoutBlanksBetweenNumbers) {
    // 1P9E12.5 leaves no blank before a minus sign.
    for (double v : kValues) {
        // A three-digit exponent needs 13 characters with a minus sign and would overrun the
        // 12-character field.
        if (!std::isfinite(v) || std::fabs(v) > 1e99 || (v != 0 && std::fabs(v) < 1e-99)) continue;
        std::string line = "     1     3";
        char field[32];
        for (int i = 0; i < 9; ++i) {
            // Alternating signs make fields touch: -1.00000E+00 fills all 12 characters.
            std::snprintf(field, sizeof field, "%12.5E", i % 2 ? -v : v);
            line += field;
        }
        line += "\n";
        const auto f = Feedpoint::initWithLine(line, 7.0, {});
        ASSERT_TRUE(f) << line;
        expectSame(f->info()->vi, printedValue("%12.5E", -v), line);
        expectSame(f->info()->zr, printedValue("%12.5E", v), line);
        expectSame(f->info()->power, printedValue("%12.5E", v), line);
    }
}

TEST(RowFormatAgreement, CurrentsAndPatternRows) {
    for (double v : kValues) {
        if (std::fabs(v) > 1e38 && std::isfinite(v)) continue;  // beyond the float columns
        char row[256];
        std::snprintf(row, sizeof row, " %5d %4d %9.4f %9.4f %9.4f %9.5f %11.4E %11.4E %11.4E %8.3f\n", 11, 2,
                      v, 0.0, -v, v, v, -v, std::fabs(v), 45.0);
        const auto g = OutputGeometryElement::initWithLine(row);
        ASSERT_TRUE(g) << row;
        // The record holds floats, so the expected double is narrowed too; 1e-300 becomes 0 on
        // both sides.
        expectSame(g->info()->imag, static_cast<float>(printedValue("%11.4E", -v)), row);
        expectSame(g->info()->length, std::fabs(static_cast<float>(printedValue("%9.5f", v))), row);

        std::snprintf(row, sizeof row,
                      " %7.2f %9.2f  %8.2f %8.2f %8.2f %11.4f %9.2f %6s %11.4E %9.2f %11.4E %9.2f\n", 90.0,
                      45.0, v, -999.99, v, 0.0, 0.0, "LINEAR", 0.1, 0.0, 0.1, 0.0);
        const auto p = PatternElement::initWithLine(row, 0);
        ASSERT_TRUE(p);
        // A long row is accepted unparsed, so this call is the real check that it reads.
        ASSERT_TRUE(p->cachePattern()) << row;
        expectSame(p->info().dBt, static_cast<float>(printedValue("%8.2f", v)), row);
    }
}

}  // namespace
}  // namespace kalvor
