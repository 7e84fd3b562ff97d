#pragma once
// The three interpolation tables of the Sommerfeld ground (one ground, one frequency) and
// their fixed layout over distance R and elevation theta of the observation point from the
// image of the source: grid 1 covers R = 0 ... 0.2 wavelengths, theta = 0 ... 90 degrees;
// grid 2 R = 0.2 ... 1, theta = 0 ... 20 degrees; grid 3 R = 0.2 ... 1, theta = 20 ... 90.
//
// A GroundGrid is a plain value: once computed it is never changed, so runs share it through
// std::shared_ptr<const GroundGrid> (see ground_grid_cache.hpp). Double precision in both
// solver builds.

#include <array>
#include <complex>

namespace qir2c {

// Shape of one grid: counts, steps and origins of R (wavelengths) and theta (radians).
struct GridShape {
    int r_count;
    int theta_count;
    double r_step;
    double theta_step;
    double r_start;
    double theta_start;
};

struct GroundGridLayout {
    std::array<GridShape, 3> grids;  // grids[0] is grid 1
};

inline constexpr GroundGridLayout kGroundGridLayout{{{
    {11, 10, 0.02, 0.1745329252, 0.0, 0.0},
    {17, 5, 0.05, 0.0872664626, 0.2, 0.0},
    {9, 8, 0.1, 0.1745329252, 0.2, 0.3490658504},
}}};

// Components of every grid value, in storage order.
enum GroundComponent { kVRho = 0, kVZ = 1, kHRho = 2, kHPhi = 3 };
inline constexpr int kGroundComponentCount = 4;

// Values of one grid, indexed [component][theta index][R index].
template <int ThetaCount, int RCount>
using GridValues =
    std::array<std::array<std::array<std::complex<double>, RCount>, ThetaCount>, kGroundComponentCount>;

struct GroundGrid {
    std::complex<double> epscf;  // complex relative permittivity the tables belong to
    // Each value is the component times -j c1 R exp(j 2 pi R), c1 = 4.771341189; the R = 0
    // column of grid 1 holds the limits of these products.
    GridValues<10, 11> grid1;
    GridValues<5, 17> grid2;
    GridValues<8, 9> grid3;

    // Value of grid g (1 ... 3) at [component][theta index][R index]; indices unchecked.
    const std::complex<double>& at(int g, int component, int theta_index, int r_index) const;
    std::complex<double>& at(int g, int component, int theta_index, int r_index);
};

enum class GridExecution { serial, parallel };

// Computes the three grids for the complex relative permittivity epscf. The grid points are
// independent; with GridExecution::parallel they are spread over platform::parallel_for and
// the result is bit-identical to the serial one. A ground within 1e-9 of free space
// (|epscf - 1| < 1e-9) adds no field above rounding: its grids are zero apart from the
// closed-form R = 0 column. Throws SommerfeldFailure when an integral does not converge.
GroundGrid compute_ground_grid(std::complex<double> epscf, GridExecution execution = GridExecution::parallel);

// The complex relative permittivity of a ground: (epsr, -(299.7925 / f) sigma 59.96) for a
// conductivity sigma >= 0 (S/m) at f MHz; a negative sigma is taken as the imaginary part.
std::complex<double> ground_epscf(double relative_permittivity, double conductivity, double frequency_mhz);

}  // namespace qir2c
