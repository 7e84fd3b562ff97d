// GN2 interpolation grids: see interpolation_grids.hpp.
#include "qir42/ground/interpolation_grids.hpp"

#include <cmath>
#include <ctime>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/common/stop_request.hpp"
#include "qir42/data/gn2_blocks.hpp"
#include "qir42/ground/least_squares_fit.hpp"
#include "qir42/ground/sommerfeld_integrals.hpp"

namespace qir42 {
namespace {

// Prepares the shared wave numbers for a ground permittivity, has the fits made, then tabulates
// the field on three grids. somntx fills the shared blocks first, because somlsq, somtrp and fnfit
// take the wave numbers and print switch from there. somtrp scales the grids to the ground,
// samples evlub at each node and divides a phase factor out, so code that reads the grid values
// has to multiply the same factor back.
const complex kJ(0.0, 1.0);
constexpr int kListing = unit_numbers::listing;
constexpr double kTwoPi = 6.2831853071796;

// Processor time of this thread: the tables are computed on it alone, while the BLAS
// library's idle helper threads spin for a while after it is first used and would
// otherwise be counted too (a second of them against a tenth of real work).
double processor_seconds() {
    // Only the difference between two readings taken on the same thread is meaningful.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}  // namespace

void somntx(complex epsc, int iprint) {
    prntcm.print_switch = iprint;
    const complex ck1 = kTwoPi * std::sqrt(epsc);
    // Lengths are in wavelengths of the upper medium, so this is 1/|sqrt(epsc)| capped at 0.3:
    // epsc = 25 gives 0.2, while epsc = 4 gives 0.5 and is cut to 0.3.
    const double elgnd = std::min(std::abs(kTwoPi / ck1), sp(0.3f));
    gparm.ground_k = ck1;
    gparm.ground_k_sq = ck1 * ck1;
    gparm.upper_k = complex(kTwoPi, 0.0);
    gparm.upper_k_sq = complex(39.47841760435761, 0.0);
    evlcom.ek1 = std::conj(ck1);
    evlcom.ek2 = std::conj(gparm.upper_k);
    evlcom.eeta = complex(0.0, sp(188.37f));
    const double t0 = processor_seconds();
    somlsq(epsc, elgnd);
    somtrp(epsc, elgnd);
    const double seconds = processor_seconds() - t0;
    write_line(kListing, "");
    write(kListing, "(' Time to generate Sommerfeld ground tables =',F7.2,' seconds')", seconds);
    write_line(kListing, "");
}

void somtrp(complex epsc, double elgnd) {
    const complex ck1 = gparm.ground_k, ck2 = gparm.upper_k;
    const double elmax = std::min(15.0 * std::abs(ck2 / ck1), 1.0);
    auto& g = gridy;
    for (int k = 0; k < 3; ++k) {
        g.drh[k] = elgnd / (g.nrh[k] - 1);
        g.dzz[k] = elgnd / (g.nzz[k] - 1);
    }
    g.dzp[0] = sp(0.4f) * elgnd / (g.nzp[0] - 1);
    // Each deeper grid starts 0.3 of a step above the last node of the one before, so neighbours
    // overlap: with 5 depth nodes the last lies at 4 steps and the next grid starts at 3.7.
    g.zp1[1] = g.zp1[0] + sp(static_cast<float>(g.nzp[0]) - 1.3f) * g.dzp[0];
    g.dzp[1] = (elgnd - g.zp1[1]) / (g.nzp[1] - 1);
    g.zp1[2] = g.zp1[1] + sp(static_cast<float>(g.nzp[1]) - 1.3f) * g.dzp[1];
    g.dzp[2] = (elmax - g.zp1[2]) / (g.nzp[2] - 1);
    int total = 0;
    for (int k = 0; k < 3; ++k) {
        g.dvol[k] = g.drh[k] * g.dzz[k] * g.dzp[k];
        g.npts[k] = g.nrh[k] * g.nzz[k] * g.nzp[k];
        total += g.npts[k];
    }
    // The check has to precede the fill, which writes all three grids one after another into the
    // same arrays.
    if (total > kGridCapacity) {
        write(kListing, "(' SOMTRP: ERROR - ARRAY OVERFLOW - NPTS=',I10)", total);
        stop();
    }
    const double t0 = processor_seconds();
    int position = 0;
    for (int k = 0; k < 3; ++k) {
        for (int l = 1; l <= g.nzp[k]; ++l)
            for (int j = 1; j <= g.nzz[k]; ++j) {
                poll_stop_request();  // the grids take a while over a conductive ground
                for (int i = 1; i <= g.nrh[k]; ++i) {
                    const double rho = g.rh1[k] + (i - 1) * g.drh[k];
                    const double zup = g.zz1[k] + (j - 1) * g.dzz[k];
                    const double depth = g.zp1[k] + (l - 1) * g.dzp[k];
                    const GroundField e = evlub(rho, zup, -depth, k == 0 ? 1 : 0);
                    const double r = std::sqrt(rho * rho + (zup + depth) * (zup + depth));
                    // The phase follows a different path in each grid: straight through the upper
                    // medium, slanted above and vertical below, or vertical above and slanted
                    // below. The first grid leaves out 1/r, so x stays finite even at r = 0.
                    complex x;
                    if (k == 0)
                        x = std::exp(-kJ * ck2 * r);
                    else if (k == 1)
                        x = std::exp(-kJ * (ck2 * std::sqrt(rho * rho + zup * zup) + ck1 * depth)) / r;
                    else
                        x = std::exp(-kJ * (ck2 * zup + ck1 * std::sqrt(rho * rho + depth * depth))) / r;
                    // Rho runs fastest, then height, then depth: with 4 by 3 nodes per layer, i =
                    // 2, j = 3, l = 2 lands at 1 + 4 * (2 + 3) = 21 past the grid's start.
                    const int at = position + i - 1 + g.nrh[k] * ((j - 1) + g.nzz[k] * (l - 1));
                    for (int c = 0; c < 5; ++c) g.values[c][at] = e[c] / x;
                }
            }
        position += g.npts[k];
    }
    const double seconds = processor_seconds() - t0;
    if (prntcm.print_switch == 0) return;
    write(kListing, "(' FIELD EVALUATION TIME IN SOMTRP',F8.3,' SECONDS')", seconds);
    write(kListing, "(//,' INTERPOLATION DATA FILE:')");
    write_line(kListing, "");
    write(kListing, "(' EPSC=',1P2E12.5)", epsc);
    write_line(kListing, "");
    write(kListing, "(' GRID',5X,'RHO:',27X,'ZZ:',27X,'ZP:')");
    for (int k = 0; k < 3; ++k)
        write(kListing, "(I4,3(1X,1P2E12.5,I4,1X))", k + 1, g.rh1[k], g.drh[k], g.nrh[k], g.zz1[k], g.dzz[k],
              g.nzz[k], g.zp1[k], g.dzp[k], g.nzp[k]);
}

}  // namespace qir42
