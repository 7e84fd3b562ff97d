// The pattern's and near fields' per-direction and per-point lines, formatted field by
// field so that rows can be made on many threads, are exactly what the edit-format
// writer makes of their formats, over the values that stress the fields: zeros of both
// signs, the -999.99 of no level, values too wide for their field, rounding at the last
// digit, NaN and infinities.
#include "qir42/fields/field_lines.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "qir42/common/edit_format.hpp"

namespace qir42 {
namespace {

const double kValues[] = {0.0,    -0.0,     -999.99,  1.0,       -1.0,     0.005,    -0.005,  179.995,
                          359.99, 12345.67, -1234.5,  1e-30,     1e30,     -1e-300,  0.99999, 123456789.0,
                          std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};

std::string without_end(std::string s) {
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

TEST(FieldLines, EachLineIsWhatItsFormatWrites) {
    const char* senses[] = {"LINEAR", "RIGHT ", "LEFT  ", "      "};
    int k = 0;
    for (double a : kValues) {
        for (double b : kValues) {
            const double v[6] = {a, b, -b, a * 0.5, b * 3.0, a - b};
            const char* sense = senses[k++ % 4];
            EXPECT_EQ(space_wave_line(a, b, v[0], v[1], v[2], v[3], v[4], sense, std::abs(v[5]), v[1], b, a),
                      without_end(formatted("(1X,F7.2,F9.2,3X,3F8.2,F11.5,F9.2,2X,A6,2(1PE15.5,0PF9.2))", a, b,
                                            v[0], v[1], v[2], v[3], v[4], sense, std::abs(v[5]), v[1], b, a)))
                << a << " " << b;
            const complex e[3] = {complex(a, b), complex(b, 0.0), complex(0.0, a)};
            EXPECT_EQ(ground_wave_line(a, b, v[2], e),
                      without_end(formatted("(3X,F9.2,2X,F7.2,2X,F9.2,1X,3(3X,1PE11.4,2X,0PF7.2))", a, b, v[2],
                                            std::abs(e[0]), phase_deg(e[0]), std::abs(e[1]), phase_deg(e[1]),
                                            std::abs(e[2]), phase_deg(e[2]))))
                << a << " " << b;
            const double p[3] = {a, b, v[3]};
            EXPECT_EQ(near_field_line(p, e),
                      without_end(formatted("(2X,1P,3E12.4,1X,3(3X,1PE11.4,2X,0PF7.2))", a, b, v[3],
                                            std::abs(e[0]), phase_deg(e[0]), std::abs(e[1]), phase_deg(e[1]),
                                            std::abs(e[2]), phase_deg(e[2]))))
                << a << " " << b;
            const double triples[3][3] = {{a, b, v[0]}, {b, a, v[1]}, {v[2], v[3], v[4]}};
            for (int count = 1; count <= 3; ++count) {
                edit_args row;
                for (int t = 0; t < count; ++t) row.add(triples[t][0]).add(triples[t][1]).add(triples[t][2]);
                EXPECT_EQ(normalized_gain_row(triples, count),
                          without_end(format_to_string("(3(1X,F9.2,F9.2,1X,F9.2,6X))", row)))
                    << a << " " << b << " " << count;
            }
        }
    }
}

}  // namespace
}  // namespace qir42
