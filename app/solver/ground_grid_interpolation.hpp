#pragma once
// Bicubic interpolation of the four tabulated Sommerfeld ground functions at a distance R
// and elevation theta. Coefficients are built for a 4 x 4 block of grid points and kept
// in a cursor while successive points stay within one cell of the block, which is the
// pattern along an integration over a source segment. The cursor belongs to one
// evaluation context (one thread); the grids are only read.

#include <array>

#include "solver/precision.hpp"
#include "solver/shared/ground_grid.hpp"

namespace qir2c::QIR2C_BUILD {

// The last 4 x 4 block used and its cubic coefficients. Grid and cell numbers are 1-based
// as in the grid layout (block_col is the grid column of the block's second column).
struct GridCursor {
    int grid = 0;  // 1 ... 3, 0: no block yet
    real step_r = 0, step_theta = 0, origin_r = 0, origin_theta = 0;
    int last_col = 0, last_row = 0;
    int edge_col = 0, edge_row = 0;
    int cell_col = 0, cell_row = 0;
    int block_col = -10, block_row = -10;
    int reuse_min_col = 0, reuse_min_row = 0;
    real block_r = 0, block_theta = 0;
    // [component][row][a, b, c, d] of the cubic in R of each of the block's four rows.
    std::array<std::array<std::array<complex, 4>, 4>, kGroundComponentCount> cubic{};
};

struct InterpolatedGround {
    complex v_rho, v_z, h_rho, h_phi;
};

// The four components of the grids at (R, theta); R in wavelengths, theta in radians.
InterpolatedGround ground_grid_interpolate(const GroundGrid& grid, const GroundGridLayout& layout, real r,
                                           real theta, GridCursor& cursor);

}  // namespace qir2c::QIR2C_BUILD
