// Block choice, cubic coefficients and evaluation of the ground-grid interpolation.
#include "solver/ground_grid_interpolation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "solver/math.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

constexpr real kSixth = 0.1666666667;

void locate_cell(GridCursor& c, real r, real theta) {
    c.cell_col = static_cast<int>(std::trunc(static_cast<double>((r - c.origin_r) / c.step_r))) + 1;
    c.cell_row =
        static_cast<int>(std::trunc(static_cast<double>((theta - c.origin_theta) / c.step_theta))) + 1;
}

// Second column (row) of the block around a cell: blocks start every third cell, pinned
// at the upper edge, where they may be reused only from the edge cells on.
void place_block(int cell, int last, int edge, int& block, int& reuse_min) {
    block = std::max(((cell - 1) / 3) * 3, 0) + 2;
    reuse_min = -10000;
    if (block > last) {
        block = last;
        reuse_min = edge;
    }
}

void build_block(const GroundGrid& grid, const GroundGridLayout& layout, real r, real theta, bool located,
                 GridCursor& c) {
    const int g = r <= layout.grids[1].r_start ? 1 : (theta > layout.grids[2].theta_start ? 3 : 2);
    if (g != c.grid) {
        const GridShape& s = layout.grids[g - 1];
        c.grid = g;
        c.step_r = s.r_step;
        c.step_theta = s.theta_step;
        c.origin_r = s.r_start;
        c.origin_theta = s.theta_start;
        c.last_col = s.r_count - 2;
        c.last_row = s.theta_count - 2;
        c.edge_col = ((s.r_count - 1) / 3) * 3 + 1;
        c.edge_row = ((s.theta_count - 1) / 3) * 3 + 1;
        if (r >= c.origin_r && theta >= c.origin_theta) located = true;
        if (located) locate_cell(c, r, theta);
    }
    place_block(c.cell_col, c.last_col, c.edge_col, c.block_col, c.reuse_min_col);
    place_block(c.cell_row, c.last_row, c.edge_row, c.block_row, c.reuse_min_row);
    for (int k = 0; k < kGroundComponentCount; ++k) {
        for (int q = 0; q < 4; ++q) {
            const int row = c.block_row - 2 + q;  // 0-based theta index
            const int col = c.block_col - 2;      // 0-based R index of the block's first column
            const complex p1 = from_double(grid.at(g, k, row, col));
            const complex p2 = from_double(grid.at(g, k, row, col + 1));
            const complex p3 = from_double(grid.at(g, k, row, col + 2));
            const complex p4 = from_double(grid.at(g, k, row, col + 3));
            // Cubic through the four points at -1, 0, 1, 2 (in steps from the second).
            c.cubic[k][q] = {(p4 - p1 + real(3) * (p2 - p3)) * kSixth, (p1 - real(2) * p2 + p3) * real(0.5),
                             p3 - (real(2) * p1 + real(3) * p2 + p4) * kSixth, p2};
        }
    }
    c.block_r = (c.block_col - 1) * c.step_r + c.origin_r;
    c.block_theta = (c.block_row - 1) * c.step_theta + c.origin_theta;
}

}  // namespace

InterpolatedGround ground_grid_interpolate(const GroundGrid& grid, const GroundGridLayout& layout, real r,
                                           real theta, GridCursor& c) {
    // Points below a grid's origin (an observation point under the ground) keep the cell of
    // the previous point and are extrapolated from its block.
    const bool located = c.grid != 0 && r >= c.origin_r && theta >= c.origin_theta;
    if (located) locate_cell(c, r, theta);
    const bool reuse = located && c.cell_col >= c.reuse_min_col && c.cell_row >= c.reuse_min_row &&
                       std::abs(c.cell_col - c.block_col) <= 1 && std::abs(c.cell_row - c.block_row) <= 1;
    if (!reuse) build_block(grid, layout, r, theta, located, c);

    const real xx = (r - c.block_r) / c.step_r;
    const real yy = (theta - c.block_theta) / c.step_theta;
    std::array<complex, kGroundComponentCount> out;
    for (int k = 0; k < kGroundComponentCount; ++k) {
        complex fx[4];
        for (int q = 0; q < 4; ++q) {
            const auto& a = c.cubic[k][q];
            fx[q] = ((a[0] * xx + a[1]) * xx + a[2]) * xx + a[3];
        }
        const complex q1 = fx[3] - fx[0] + real(3) * (fx[1] - fx[2]);
        const complex q2 = real(3) * (fx[0] - real(2) * fx[1] + fx[2]);
        const complex q3 = real(6) * fx[2] - real(2) * fx[0] - real(3) * fx[1] - fx[3];
        out[k] = ((q1 * yy + q2) * yy + q3) * yy * kSixth + fx[1];
    }
    return {out[kVRho], out[kVZ], out[kHRho], out[kHPhi]};
}

}  // namespace qir2c::QIR2C_BUILD
