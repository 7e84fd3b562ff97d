// Computation of the three Sommerfeld ground grids for one ground.
#include "solver/shared/ground_grid.hpp"

#include <cmath>
#include <vector>

#include "platform/dispatch.hpp"
#include "solver/shared/sommerfeld_contour.hpp"

namespace qir2c {
namespace {

using cdouble = std::complex<double>;

constexpr double kC1 = 4.771341323852539;            // 4.771341189 as a single-precision value
constexpr double kQuasiStatic = 188.36500549316406;  // 188.365 as a single-precision value
constexpr double kNoContrast = 1e-9;                 // |epscf - 1| below which the ground adds nothing

struct GridPoint {
    int grid;  // 0-based
    int theta_index;
    int r_index;
    double r;
    double theta;
};

// Every point of the three grids except the R = 0 column of grid 1, with R and theta
// accumulated by repeated addition of the steps.
std::vector<GridPoint> grid_points() {
    std::vector<GridPoint> points;
    for (int g = 0; g < 3; ++g) {
        const GridShape& shape = kGroundGridLayout.grids[g];
        double r = shape.r_start;
        for (int ir = 0; ir < shape.r_count; ++ir, r += shape.r_step) {
            if (g == 0 && ir == 0) continue;  // the R = 0 column has its closed form
            double theta = shape.theta_start;
            for (int it = 0; it < shape.theta_count; ++it, theta += shape.theta_step)
                points.push_back({g, it, ir, r, theta});
        }
    }
    return points;
}

// The four components at one grid point times the storage factor -j c1 R exp(j 2 pi R).
std::array<cdouble, kGroundComponentCount> scaled_point_values(const SommerfeldConstants& c,
                                                               const GridPoint& p) {
    double rho = p.r * std::cos(p.theta);
    double z = p.r * std::sin(p.theta);
    if (rho < 1e-7) rho = 1e-8;
    if (z < 1e-7) z = 0.0;
    const GroundPointFields f = grid_point_fields(c, rho, z);
    const double phase = kFreeSpaceWaveNumber * p.r;
    const cdouble factor = cdouble(0.0, -kC1) * p.r / cdouble(std::cos(phase), -std::sin(phase));
    return {f.v_rho * factor, f.v_z * factor, f.h_rho * factor, f.h_phi * factor};
}

// The R = 0 column of grid 1: the quasi-static limits of the stored products.
void fill_zero_distance_column(GroundGrid& grid) {
    const cdouble eps = grid.epscf;
    const cdouble q2 = cdouble(0.0, -kQuasiStatic) * (eps - 1.0) / (eps + 1.0);
    const cdouble q1 = q2 / (eps + 1.0);
    const GridShape& shape = kGroundGridLayout.grids[0];
    double theta = 0.0;
    for (int it = 0; it < shape.theta_count; ++it, theta += shape.theta_step) {
        grid.grid1[kVZ][it][0] = eps * q1;
        if (it < shape.theta_count - 1) {
            const double c = std::cos(theta);
            const double f1 = (1.0 - std::sin(theta)) / c;
            const double f2 = f1 / c;
            grid.grid1[kVRho][it][0] = eps * q1 * f1;
            grid.grid1[kHRho][it][0] = q1 * (f2 - 1.0) + q2;
            grid.grid1[kHPhi][it][0] = q1 * f2 - q2;
        } else {
            grid.grid1[kVRho][it][0] = 0.0;
            grid.grid1[kHRho][it][0] = q2 - 0.5 * q1;
            grid.grid1[kHPhi][it][0] = -grid.grid1[kHRho][it][0];
        }
    }
}

}  // namespace

const std::complex<double>& GroundGrid::at(int g, int component, int theta_index, int r_index) const {
    switch (g) {
        case 1:
            return grid1[component][theta_index][r_index];
        case 2:
            return grid2[component][theta_index][r_index];
        default:
            return grid3[component][theta_index][r_index];
    }
}

std::complex<double>& GroundGrid::at(int g, int component, int theta_index, int r_index) {
    switch (g) {
        case 1:
            return grid1[component][theta_index][r_index];
        case 2:
            return grid2[component][theta_index][r_index];
        default:
            return grid3[component][theta_index][r_index];
    }
}

GroundGrid compute_ground_grid(cdouble epscf, GridExecution execution) {
    GroundGrid grid{};
    grid.epscf = epscf;
    if (std::abs(epscf - 1.0) < kNoContrast) {
        // The integrands cancel to rounding noise, which no refinement can resolve: the
        // integration would run every piece down to its finest step. The field such a ground
        // adds is below rounding anyway.
        fill_zero_distance_column(grid);
        return grid;
    }
    const SommerfeldConstants constants = SommerfeldConstants::for_ground(epscf);
    const std::vector<GridPoint> points = grid_points();
    std::vector<std::array<cdouble, kGroundComponentCount>> values(points.size());
    const auto compute_point = [&](std::size_t i) { values[i] = scaled_point_values(constants, points[i]); };
    if (execution == GridExecution::parallel) {
        platform::parallel_for(points.size(), compute_point);
    } else {
        for (std::size_t i = 0; i < points.size(); ++i) compute_point(i);
    }

    for (std::size_t i = 0; i < points.size(); ++i) {
        const GridPoint& p = points[i];
        for (int k = 0; k < kGroundComponentCount; ++k)
            grid.at(p.grid + 1, k, p.theta_index, p.r_index) = values[i][k];
    }
    fill_zero_distance_column(grid);
    return grid;
}

cdouble ground_epscf(double relative_permittivity, double conductivity, double frequency_mhz) {
    if (conductivity < 0.0) return {relative_permittivity, conductivity};
    return {relative_permittivity, -(299.7925 / frequency_mhz) * conductivity * 59.96};
}

}  // namespace qir2c
