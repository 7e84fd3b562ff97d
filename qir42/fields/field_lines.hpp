// The lines of the radiation-pattern and near-field blocks that come once per direction,
// point or row, formatted field by field from the edit descriptors of their formats
// (quoted with each function) by the same field editors as the edit-format writer: pure
// functions of their values, so that the rows of a large request can be formatted on
// many threads. Each returns the line without its end.
#pragma once

#include <string>

#include "qir42/common/array.hpp"

namespace qir42 {

// "(1X,F7.2,F9.2,3X,3F8.2,F11.5,F9.2,2X,A6,2(1PE15.5,0PF9.2))"
std::string space_wave_line(double theta, double phi, double first_gain, double second_gain, double total,
                            double axial_ratio, double tilt, const char* sense, double eth_mag,
                            double eth_phase, double eph_mag, double eph_phase);

// "(3X,F9.2,2X,F7.2,2X,F9.2,1X,3(3X,1PE11.4,2X,0PF7.2))" with the magnitudes and phases of
// E(theta), E(phi) and E(radial).
std::string ground_wave_line(double rho, double phi, double z, const complex e[3]);

// One to three (theta, phi, gain) triples of "(3(1X,F9.2,F9.2,1X,F9.2,6X))".
std::string normalized_gain_row(const double triples[][3], int count);

// "(2X,1P,3E12.4,1X,3(3X,1PE11.4,2X,0PF7.2))": a near-field point and the magnitudes and
// phases of three field components.
std::string near_field_line(const double p[3], const complex f[3]);

// The phase of v in degrees as the pattern prints it (0 for a zero value).
double phase_deg(complex v);

}  // namespace qir42
