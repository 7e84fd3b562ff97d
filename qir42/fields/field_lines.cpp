// Field lines: see field_lines.hpp.
#include "qir42/fields/field_lines.hpp"

#include <cmath>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"

namespace qir42 {
namespace {

// Fw.d after a 0P; Ew.d after a 1P (one digit before the point).
std::string fixed(double v, int width, int decimals) { return edit_fixed(v, width, decimals, 0); }
std::string scaled_exponent(double v, int width, int decimals) {
    return edit_exponent(v, width, decimals, 0, 1, 'E');
}

// Three times 3X, 1PE11.4, 2X, 0PF7.2: the magnitudes and phases of f.
void add_magnitudes_and_phases(std::string& line, const complex f[3]) {
    for (int c = 0; c < 3; ++c) {
        line += "   ";
        line += scaled_exponent(std::abs(f[c]), 11, 4);
        line += "  ";
        line += fixed(phase_deg(f[c]), 7, 2);
    }
}

// Aw of a text: its first w characters, or the text right-aligned in w columns.
std::string text_field(const char* text, std::size_t width) {
    const std::string s(text);
    if (s.size() >= width) return s.substr(0, width);
    return std::string(width - s.size(), ' ') + s;
}

}  // namespace

double phase_deg(complex v) {
    return (v == complex(0.0)) ? 0.0 : std::atan2(v.imag(), v.real()) * sp(57.29578f);
}

std::string space_wave_line(double theta, double phi, double first_gain, double second_gain, double total,
                            double axial_ratio, double tilt, const char* sense, double eth_mag,
                            double eth_phase, double eph_mag, double eph_phase) {
    std::string line;
    line.reserve(128);
    line += ' ';
    line += fixed(theta, 7, 2);
    line += fixed(phi, 9, 2);
    line += "   ";
    line += fixed(first_gain, 8, 2);
    line += fixed(second_gain, 8, 2);
    line += fixed(total, 8, 2);
    line += fixed(axial_ratio, 11, 5);
    line += fixed(tilt, 9, 2);
    line += "  ";
    line += text_field(sense, 6);
    line += scaled_exponent(eth_mag, 15, 5);
    line += fixed(eth_phase, 9, 2);
    line += scaled_exponent(eph_mag, 15, 5);
    line += fixed(eph_phase, 9, 2);
    return line;
}

std::string ground_wave_line(double rho, double phi, double z, const complex e[3]) {
    std::string line;
    line.reserve(112);
    line += "   ";
    line += fixed(rho, 9, 2);
    line += "  ";
    line += fixed(phi, 7, 2);
    line += "  ";
    line += fixed(z, 9, 2);
    line += ' ';
    add_magnitudes_and_phases(line, e);
    return line;
}

std::string near_field_line(const double p[3], const complex f[3]) {
    std::string line;
    line.reserve(112);
    line += "  ";
    for (int c = 0; c < 3; ++c) line += scaled_exponent(p[c], 12, 4);
    line += ' ';
    add_magnitudes_and_phases(line, f);
    return line;
}

std::string normalized_gain_row(const double triples[][3], int count) {
    std::string line;
    for (int t = 0; t < count; ++t) {
        // The 6X closing a triple moves the position only: blanks where a triple follows.
        if (t > 0) line += std::string(6, ' ');
        line += ' ';
        line += fixed(triples[t][0], 9, 2);
        line += fixed(triples[t][1], 9, 2);
        line += ' ';
        line += fixed(triples[t][2], 9, 2);
    }
    return line;
}

}  // namespace qir42
