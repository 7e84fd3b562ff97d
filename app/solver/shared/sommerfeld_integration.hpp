#pragma once
// Integration of six complex integrands together along straight pieces of a contour in
// the complex plane: adaptive Romberg integration over one piece, and a series of equal
// pieces out to infinity whose partial sums are extrapolated by Shanks' transformation.
// The Sommerfeld grids use them for every grid point; any integrand that decays (or
// oscillates with decaying amplitude) along the path can be integrated the same way.
// Double precision in both solver builds; no shared state, safe on any thread.

#include <array>
#include <complex>

namespace qir2c {

using SixValues = std::array<std::complex<double>, 6>;

// Six integrands evaluated together at one point lambda of a contour piece. dlambda is the
// piece's end minus its start: the implementation returns f(lambda) * dlambda, so that an
// integral over the unit parameter range of the piece is the contour integral.
class ContourIntegrand {
  public:
    virtual ~ContourIntegrand() = default;
    virtual SixValues operator()(std::complex<double> lambda, std::complex<double> dlambda) const = 0;
};

// Where the pieces of gshank change direction: when a piece would end at or beyond
// point.real(), it is cut at point and the pieces go on from there with step_after.
struct ContourBreak {
    std::complex<double> point;
    std::complex<double> step_after;
};

// Integral of f over the straight piece a ... b, adaptive Romberg starting with
// initial_intervals equal intervals; relative accuracy about 1e-4 per interval.
SixValues contour_romberg(const ContourIntegrand& f, std::complex<double> a, std::complex<double> b,
                          int initial_intervals);

// seed plus the integral of f from start to infinity along pieces of length step (each by
// contour_romberg), extrapolated by Shanks' transformation. A break, when given, bends the
// path once (see ContourBreak). Throws SommerfeldFailure(kNoConvergenceStatus) when 20
// pieces pairs do not converge.
SixValues gshank(const ContourIntegrand& f, std::complex<double> start, std::complex<double> step,
                 const SixValues& seed, const ContourBreak* path_break = nullptr);

}  // namespace qir2c
