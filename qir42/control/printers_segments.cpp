// Per-segment and per-patch printers: currents, charge densities, patch currents and
// segment lengths, and the small helpers every printer shares.
#include <cmath>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/control/printers.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"

namespace qir42 {
namespace {

// Prints the listing tables that have one or more lines for each segment or patch, reading the
// geometry from model_data and the solution from crnt_mod, which must both be current. Positions
// and lengths are mostly divided by the wavelength of the medium at the segment or patch, which is
// chosen by the sign of its height. The current and charge tables pick their rows through printed
// and segment_in_range, and wcharg supplies the charge at a point of a segment.
constexpr int kListing = unit_numbers::listing;
constexpr double kTwoPi = 6.2831853071796;

// Wave number of the medium that holds a point at height z.
complex medium_k(double z) { return z >= 0.0 ? gnd.k_upper : gnd.k_ground; }
// The magnitude is taken because the wave number in the ground can be complex; the result is then
// 2 pi over its absolute value.
double wavelength(double z) { return kTwoPi / std::abs(medium_k(z)); }

// Flag 0 applies the tag and range; any other flag prints every segment.
bool printed(int flag, int i, int tag, int first, int last, int& count) {
    // The count is left alone here, as a non-zero flag makes no use of the range.
    if (flag != 0) return true;
    return segment_in_range(i, tag, first, last, count);
}

}  // namespace

// Zero, negative values and NaN all fail the test and get the floor, so the logarithm never sees
// them.
double db10(double x) { return x >= sp(1e-20f) ? 10.0 * std::log10(x) : sp(-999.99f); }
double db20(double x) { return x >= sp(1e-20f) ? 20.0 * std::log10(x) : sp(-999.99f); }

double cang(complex z) {
    // Gives a zero current the phase 0 whatever the signs of its zeros; atan2 would return pi for
    // a negative zero real part.
    if (z.real() == 0.0 && z.imag() == 0.0) return 0.0;
    return std::atan2(z.imag(), z.real()) * sp(57.29578f);
}

// Rounds a non-negative x to the nearest integer, because the cast drops the fraction: 2.5 gives
// 3.
int iround(double x) { return static_cast<int>(x + 0.5); }

// The range counts within the tag, not over all segments: if tag 5 covers segments 11 to 14, a
// range of 2 to 3 selects 12 and 13. The caller must start count at 0 and pass each i once in
// rising order. Tag 0 admits every segment.
bool segment_in_range(int i, int tag, int first, int last, int& count) {
    if (tag != 0 && model_data.itag(i) != tag) return false;
    ++count;
    return count >= first && count <= last;
}

void ptwirc(int flag, int tag, int first, int last) {
    const auto& md = model_data;
    // Flag -1 suppresses the whole table, heading included.
    if (md.n == 0 || flag == -1) return;
    write(
        kListing,
        "(///,29X,'- - - CURRENTS AND LOCATION - - -',//,21X,       'LENGTHS NORMALIZED BY WAVELENGTH (OR "
        "2.*PI/CABS(K))',//,2X,'SEG.',2X,'TAG',4X,'COORD. OF SEG. CENTER',5X,'SEG.',12X,               '- - "
        "- CURRENT (AMPS) - - -',/,2X,'NO.',3X,'NO.',5X,'X',8X,'Y',8X,'Z',6X,'LENGTH',5X,'REAL',8X,'IMAG.',"
        "7X,'MAG.',8X,'PHASE')");
    int count = 0;
    for (int i = 1; i <= md.n; ++i) {
        if (!printed(flag, i, tag, first, last, count)) continue;
        const double lam = wavelength(md.z(i));
        const complex c = crnt_mod.cur(i);
        // The complex current fills two of the three E fields. The 0P before the phase cancels the
        // 1P scale, which would otherwise print it ten times too large.
        write(kListing, "(1X,2I5,3F9.4,F9.5,1X,1P3E12.4,0PF9.3)", i, md.itag(i), md.x(i) / lam, md.y(i) / lam,
              md.z(i) / lam, md.si(i) / lam, c, std::abs(c), cang(c));
    }
}

complex wcharg(double t, int i, double point[3], double& length) {
    const auto& md = model_data;
    const complex k = medium_k(md.z(i));
    const complex k2 = k * k;
    const complex ks = crnt_mod.xks(i);
    const complex j(0.0, 1.0);
    // Charge follows from the slope of the current by continuity. The derivative of the sine and
    // cosine terms gives the bracket times ks, and the constant term aix drops out. For a real k
    // the factor k2.real() / k2 is 1, so it matters only in a lossy medium.
    const complex q = (crnt_mod.bix(i) * std::cos(ks * t) - crnt_mod.cix(i) * std::sin(ks * t)) * j * ks *
                      k2.real() / (gnd.omega * k2);
    const double lam = wavelength(md.z(i));
    // Moves t from the centre along the direction cosines, so t runs from minus half to plus half
    // the segment length.
    point[0] = (md.x(i) + md.cab(i) * t) / lam;
    point[1] = (md.y(i) + md.sab(i) * t) / lam;
    point[2] = (md.z(i) + md.salp(i) * t) / lam;
    length = md.si(i) / lam;
    return q;
}

void ptwirq(int flag, int tag, int first, int last) {
    const auto& md = model_data;
    if (md.n == 0) return;
    write(kListing,
          "(///,34X,'- - - CHARGE DENSITIES - - -',//,23X,             'LENGTHS NORMALIZED TO WAVELENGTH (OR "
          "2.*PI/CABS(K))',///,2X,     'SEG.',2X,'TAG',4X,'COORD. OF SEG. CENTER',5X,'SEG.',10X,         "
          "'CHARGE DENSITY (COULOMBS/METER)',/,2X,'NO.',3X,'NO.',5X,'X',8X,  "
          "'Y',8X,'Z',6X,'LENGTH',5X,'REAL',8X,'IMAG.',7X,'MAG.',8X,'PHASE')");
    int count = 0;
    for (int i = 1; i <= md.n; ++i) {
        if (!printed(flag, i, tag, first, last, count)) continue;
        double p[3], len = 0;
        // The E format narrows the tag field by one column to make room for its mark, so the
        // columns after it stay aligned with the other lines.
        auto line = [&](double t, bool end) {
            const complex q = wcharg(t, i, p, len);
            write(kListing,
                  end ? "(1X,I5,'E',I4,3F9.4,F9.5,1X,1P3E12.4,0PF9.3)"
                      : "(1X,2I5,3F9.4,F9.5,1X,1P3E12.4,0PF9.3)",
                  i, md.itag(i), p[0], p[1], p[2], len, q, std::abs(q), cang(q));
        };
        // An end gets its own line only where its connection entry is 0. With both entries 0, a
        // segment of length 1 gives three lines, at -0.5, 0 and 0.5.
        if (md.icon1(i) == 0) line(-md.si(i) / 2.0, true);
        line(0.0, false);
        if (md.icon2(i) == 0) line(md.si(i) / 2.0, true);
    }
}

void ptpchc() {
    const auto& md = model_data;
    if (md.m == 0) return;
    write(
        kListing,
        "(   ////,41X,'- - - - SURFACE PATCH CURRENTS - - - -',//,   50X,'DISTANCES IN WAVELENGTHS "
        "(2.*PI/CABS(K))',/,50X,             'CURRENT IN AMPS/METER',//,28X,'- - SURFACE COMPONENTS - -',"
        "19X,  '- - - RECTANGULAR COMPONENTS - - -',/,6X,'PATCH CENTER',6X,      'TANGENT VECTOR 1',3X,"
        "'TANGENT VECTOR 2',11X,'X',19X,'Y',19X,     'Z',/,5X,'X',6X,'Y',6X,'Z',5X,'MAG.',7X,       'PHASE',"
        "3X,'MAG.',7X,     'PHASE',3(4X,'REAL',6X,'IMAG. '))");
    for (int p = 1; p <= md.m; ++p) {
        // Patches are stored downwards from the top of the arrays: patch 1 is at ld, patch 2 at ld
        // - 1.
        const int at = md.ld + 1 - p;
        // Patch currents follow the n segment currents, three to a patch: with n = 10, patch 1
        // uses entries 11 to 13.
        const int base = md.n + 3 * p;
        const complex jx = crnt_mod.cur(base - 2), jy = crnt_mod.cur(base - 1), jz = crnt_mod.cur(base);
        // Projects the rectangular current onto the two tangent vectors to get the surface
        // components.
        const complex j1 = md.t1x(at) * jx + md.t1y(at) * jy + md.t1z(at) * jz;
        const complex j2 = md.t2x(at) * jx + md.t2y(at) * jy + md.t2z(at) * jz;
        const double lam = wavelength(md.z(at));
        write(kListing, "(1X,I4,/,1X,3F7.3,2(1PE11.4,0PF8.2),1P6E10.2)", p, md.x(at) / lam, md.y(at) / lam,
              md.z(at) / lam, std::abs(j1), cang(j1), std::abs(j2), cang(j2), jx, jy, jz);
    }
}

void ptslen() {
    const auto& md = model_data;
    if (md.n == 0) return;
    write(
        kListing,
        "(///,29X,'- - - SEGMENT LENGTHS AND RADII - - -',//,31X,    'K  = WAVE NUMBER IN MEDIUM',/,31X,'KS "
        "= WAVE NUMBER FOR CURRENT',' EXPANSION',//,33X,'ELECTRICAL LENGTHS NORMALIZED -',13X,        'WAVE "
        "NO. FOR CURRENT EXP.',/,2X,'SEG.',5X,'- - METERS - -',      8X,'BY 2.*PI/CABS(K)',7X,'BY "
        "2.*PI/CABS(KS)',13X,'(KS)',/         2X,'NO.',6X,'LENGTH',5X,'RADIUS',6X,      'LENGTH',5X,"
        "'RADIUS',6X,'LENGTH',5X,'RADIUS',7X,'REAL',8X,'IMAG.')");
    for (int i = 1; i <= md.n; ++i) {
        // This is one over the wavelength, so lengths are multiplied by it: 0.1 m at 0.5 per metre
        // gives 0.05. kk does the same with the wave number of the current expansion.
        const double k = std::abs(medium_k(md.z(i))) / kTwoPi;
        const complex ks = crnt_mod.xks(i);
        const double kk = std::abs(ks) / kTwoPi;
        write(kListing, "(I6,3(1X,1P2E11.3),1X,2E12.4)", i, md.si(i), md.bi(i), md.si(i) * k, md.bi(i) * k,
              md.si(i) * kk, md.bi(i) * kk, ks);
    }
    write(kListing, "(///)");
}

}  // namespace qir42
