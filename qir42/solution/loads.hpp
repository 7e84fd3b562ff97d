// Segment loads of the LD table: per frequency every entry becomes a complex impedance
// per segment, accumulated in zarray (normalised by k_upper times the segment length,
// as the matrix fill adds it to the self terms), and one row of the loading table,
// which the results viewer reads at fixed columns. zint is the internal impedance of a
// round wire of finite conductivity (LD type 5).
#pragma once

#include <string_view>

#include "qir42/common/array.hpp"
#include "qir42/data/common_blocks.hpp"

namespace qir42 {

// fmhz: frequency in MHz; g: the ground block (its wave number k_upper).
void load(double fmhz, const gnd_block& g = gnd);

// One row of the loading table; values of magnitude 1e-30 or less print blank.
void prnt(int itag, int ifrom, int ithru, double r, double l, double c, double zre, double zim, double sigma,
          std::string_view text);

// Internal impedance per unit length, in ohms per wavelength, of a round wire:
// sigl = conductivity times wavelength, rmu = relative permeability, rolam = radius
// over wavelength.
complex zint(double sigl, double rmu, double rolam);

}  // namespace qir42
