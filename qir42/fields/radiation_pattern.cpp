// Radiation pattern: see radiation_pattern.hpp.
#include "qir42/fields/radiation_pattern.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "qir42/common/array.hpp"
#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/fields/far_field.hpp"
#include "qir42/fields/ground_wave_field.hpp"
#include "qir42/fields/field_lines.hpp"
#include "qir42/fields/items_in_order.hpp"

namespace qir42 {
namespace {

// Turns the far field into the printed pattern listing. rdpat takes the gain factors from the last
// source and the powers, prints the heading, then has ffld give the field in each direction of the
// theta-phi grid. That field goes through polarisation and level_db into a text line, a value for
// the normalized table and a term of the average. Filling an item changes only that item, while
// the lambda that receives finished items updates the gain array, the largest value and the sum.
// Ground-wave mode takes a separate path over heights and returns before any gain is formed.
constexpr int kListing = unit_numbers::listing;
const complex kJ(0.0, 1.0);
const double kNoLevel = sp(-999.99f);

// The titles are padded to the widths of their edit descriptors, A19 here, A14 for the axis titles
// and A12 for the normalization titles, so a changed text must keep its length or the heading
// columns shift.
const char* const kGainTitles[3] = {"   - POWER GAINS - ", "- DIRECTIVE GAINS -", "  - CROSS SECTION -"};
const char* const kAxisTitles[2] = {" MAJOR   MINOR", " VERT.   HOR. "};
const char* const kNormTitles[5] = {" MAJOR AXIS ", " MINOR AXIS ", "   VERTICAL ", " HORIZONTAL ",
                                    "      TOTAL "};

// The cutoff keeps log10 away from zero: the lowest level it computes is -200 dB, at 1e-20, and
// smaller input gives the -999.99 marker. A ratio of 2 gives 3.01 dB.
double level_db(double x) { return x < 1e-20 ? kNoLevel : 10.0 * std::log10(x); }

// A positive denominator's quotient, else 0: a gain without radiated power is no gain
// (its levels print as -999.99, never as a NaN).
double guarded(double numerator, double denominator) {
    return denominator > 0.0 ? numerator / denominator : 0.0;
}

// Both factors multiply a squared field strength. g scales the gain of each direction, while g0
// stays referred to the input or incident power and scales the average gain. With plane_wave set,
// rdpat uses g without dividing it by the wave impedance.
struct GainFactors {
    double g0 = 0, g = 0;
    int title = 0;  // index into kGainTitles
    bool plane_wave = false;
};

// Picks the normalization by the type of the last source. For an ordinary source the gain
// 4*pi*U/P, with U = |E|^2/(2*eta), becomes (2*pi/P)*|E|^2/eta; the 2*pi/P is formed here and the
// division by eta is left to rdpat, as it depends on the medium of the direction. With pin = 2 and
// ploss = 0.5, g0 is 3.14 and a directive g is 2*pi/1.5 = 4.19.
GainFactors gain_factors(double pin, double pnls, double ploss) {
    GainFactors f;
    const auto& sm = source_mod;
    const int type = sm.nsorc > 0 ? sm.isortp(sm.nsorc) : 1;
    // This is 0 when there are no sources; the type then falls back to 1, whose branch reads none
    // of the source arrays.
    const int last = sm.nsorc;
    const double pi = constn.pi, twopi = constn.twopi;
    if (type == 2) {
        f.g0 = guarded(std::abs(gnd.k_upper * gnd.k_upper),
                       pi * (1.0 + sm.psor5(last) * sm.psor5(last)) * sm.psor4(last) * sm.psor4(last));
        f.g = f.g0;
        f.title = 2;
        f.plane_wave = true;
    } else if (type == 3) {
        // The sign of psor3 decides which medium's wave number and impedance enter the power of
        // this source.
        const bool upper = sm.psor3(last) >= 0.0;
        const complex k = upper ? gnd.k_upper : gnd.k_ground;
        const complex eta = upper ? gnd.eta_upper : gnd.eta_ground;
        const double pe = sm.psor6(last) * sm.psor6(last) * (k * k * eta).real() / (12.0 * pi);
        f.g0 = guarded(twopi, pe);
        // Multiplying by pin / (pe - ploss - pnls) refers the factor to the power left after
        // losses; if the losses use up pe, guarded makes it 0.
        f.g = rpdat.directive_flag == 0 ? f.g0 : guarded(f.g0 * pin, pe - ploss - pnls);
        f.title = 2;
    } else {
        f.g0 = guarded(twopi, pin);
        f.g = rpdat.directive_flag == 0 ? f.g0 : guarded(twopi, pin - ploss - pnls);
        f.title = rpdat.directive_flag == 0 ? 0 : 1;
    }
    return f;
}

// Prints nothing unless a second medium or a radial screen is present, so the ground-wave warning
// also appears only when there is such an approximation to leave out.
void print_ground_parameters(bool ground_wave) {
    if (gnd.second_option == 0 && gnd.radial_count == 0) return;
    write(kListing, "(///,31X,'- - - FAR FIELD GROUND PARAMETERS - - -',//)");
    if (gnd.radial_count > 0) {
        write(kListing,
              "(40X,'RADIAL WIRE GROUND SCREEN',/,40X,I5,' WIRES',/,40X,'WIRE LENGTH=',F8.2,' METERS',/,"
              "40X,'WIRE RADIUS=',1PE10.3,' METERS')",
              gnd.radial_count, gnd.radial_length, gnd.radial_radius);
    }
    if (gnd.second_option != 0) {
        // Options beyond 1 and 2 reflect every ray at the second surface (a plane).
        const char* word = gnd.second_option == 1 ? "LINEAR" : gnd.second_option == 2 ? "CIRCLE" : " PLANE";
        write(kListing,
              "(40X,A6,' CLIFF',/,40X,'EDGE DISTANCE=',F9.2,' METERS',/,40X,'HEIGHT=',F8.2,' METERS',/,"
              "40X,'SECOND MEDIUM -',/,40X,'RELATIVE DIELECTRIC CONST.=',F7.3,/,40X,'CONDUCTIVITY=',"
              "1PE10.3,' MHOS')",
              word, gnd.second_edge, gnd.second_depth, gnd.second_epsr, gnd.second_sigma);
    }
    if (ground_wave) {
        write(kListing,
              "(' RDPAT: WARNING - THE CLIFF OR RADIAL-WIRE GROUND SCREEN ','APPROXIMATIONS ',/,"
              "' ARE NOT INCLUDED IN CALCULATING GROUND ','WAVE (RP1,...)')");
    }
}

void ground_wave_heading() {
    write(kListing,
          "(///,28X,' - - - RADIATED FIELDS NEAR GROUND - - -',//,8X,'- - - LOCATION - - -',10X,"
          "'- - E(THETA) - -',8X,'- - E(PHI) - -',8X,'- - E(RADIAL) - -',/,7X,'RHO',6X,'PHI',9X,'Z',"
          "12X,'MAG',6X,'PHASE',9X,'MAG',6X,'PHASE',9X,'MAG',6X,'PHASE',/,5X,'METERS',3X,'DEGREES',4X,"
          "'METERS',8X,'VOLTS/M',3X,'DEGREES',6X,'VOLTS/M',3X,'DEGREES',6X,'VOLTS/M',3X,'DEGREES',/)");
}

// Shows the factor exp(-jkR)/R that rdpat applies to the printed fields. Without a range the
// fields stay free of that factor, and the column unit changes from VOLTS/M to VOLTS.
void space_wave_heading(const GainFactors& f) {
    write(kListing, "(///,48X,'- - - RADIATION PATTERNS - - -')");
    const bool range = rpdat.pattern_range > 1e-20;
    if (range) {
        const double r = rpdat.pattern_range;
        const complex fr = std::exp(-kJ * gnd.k_upper * r) / r;
        write(kListing,
              "(54X,'RANGE=',1PE13.6,' METERS',/,54X,'EXP(-JKR)/R=',E12.5,' AT PHASE',0PF7.2,"
              "' DEGREES',/)",
              r, std::abs(fr), phase_deg(fr));
        // The same condition selects a separate lower-medium factor in rdpat; the two have to
        // agree for the heading to describe the fields below it.
        if (gnd.ground_flag != 1 && gnd.ground_type != 1) {
            const complex fl = std::exp(-kJ * gnd.k_ground * r) / r;
            write(kListing, "(39X,'LOWER MEDIUM - EXP(-JKR)/R=',1PE12.5,' AT PHASE',0PF7.2,' DEGREES')",
                  std::abs(fl), phase_deg(fl));
        }
    }
    write(kListing,
          "(/,2X,'- - ANGLES - -',7X,A19,7X,'- - - POLARIZATION - - -',4X,'- - - E(THETA) - - -',4X,"
          "'- - - E(PHI) - - -',/,2X,'THETA',5X,'PHI',7X,A14,3X,'TOTAL',6X,'AXIAL',5X,'TILT',3X,'SENSE',"
          "2(5X,'MAGNITUDE',4X,'PHASE '),/,2(1X,'DEGREES',1X),3(6X,'DB'),8X,'RATIO',5X,'DEG.',8X,"
          "2(6X,A7,4X,'DEGREES'))",
          kGainTitles[f.title], kAxisTitles[rpdat.gain_axes == 1 ? 1 : 0], range ? "VOLTS/M" : " VOLTS ",
          range ? "VOLTS/M" : " VOLTS ");
}

// The normalized-gain table: three columns of values with their angles.
void print_normalized(const array1<double>& gain, std::int64_t count, double largest) {
    // Must be 1 to 5, since it indexes the titles; rdpat checks this before the call.
    const int mode = rpdat.norm_mode;
    // A norm_gain of zero means that the table is normalized to its own largest value, whose entry
    // then reads 0 dB.
    const double factor = std::abs(rpdat.norm_gain) > 1e-20 ? rpdat.norm_gain : largest;
    write(kListing,
          "(//,37X,'- - - - NORMALIZED GAIN - - - -',//,37X,A12,'GAIN',/,38X,'NORMALIZATION FACTOR =',"
          "F9.2,' DB',//,3(4X,'- - ANGLES - -',6X,'GAIN',7X),/,3(4X,'THETA',5X,'PHI',8X,'DB',8X),/,"
          "3(3X,'DEGREES',2X,'DEGREES',16X))",
          kNormTitles[mode - 1], factor);
    // The values run down three columns whose lengths differ by at most one. For count = 7 there
    // are 3 rows and spare is 2, so the columns hold values 1-3, 4-5 and 6-7; for count = 8 they
    // hold 1-3, 4-6 and 7-8.
    const std::int64_t rows = (count + 2) / 3;
    const std::int64_t spare = 3 * rows - count;
    const std::int64_t start[3] = {1, rows + 1, rows + 1 + (spare == 2 ? rows - 1 : rows)};
    const std::int64_t stop_at[3] = {rows, start[2] - 1, count};
    const std::int64_t tc = rpdat.theta_count;
    items_in_order<std::string>(
        rows, true,
        [&](std::int64_t r, std::string& line) {
            double triples[3][3];
            // Counts the triples of this row and hides the outer count; a last row may have fewer
            // than three, because shorter columns are skipped.
            int count = 0;
            for (int c = 0; c < 3; ++c) {
                const std::int64_t i = start[c] + r;
                if (i > stop_at[c]) continue;
                // Theta runs fastest in the stored gains, matching the point order in rdpat. With
                // 3 thetas, value 5 is the second theta of the second phi.
                triples[count][0] = rpdat.theta_first + rpdat.theta_step * static_cast<double>((i - 1) % tc);
                triples[count][1] = rpdat.phi_first + rpdat.phi_step * static_cast<double>((i - 1) / tc);
                triples[count][2] = gain(i) - factor;
                ++count;
            }
            line = normalized_gain_row(triples, count);
        },
        [](std::int64_t, const std::string& line) { write_line(kListing, line); });
}

}  // namespace

// Rotates the axes by the tilt tau that makes one squared semi-axis largest; major and minor
// always add up to u + v, apart from rounding. Equal in-phase components of 1 give m = 0, l = 2
// and tau = 45 degrees, hence major = 2, minor = 0 and LINEAR. When both squared magnitudes are
// below 1e-20 the defaults are returned, with no_field set and a blank sense.
Polarisation polarisation(double eth_mag, double eth_phase_deg, double eph_mag, double eph_phase_deg) {
    Polarisation p;
    const double u = eth_mag * eth_mag, v = eph_mag * eph_mag;
    if (u < 1e-20 && v < 1e-20) return p;
    p.no_field = false;
    const double dtr = constn.degtorad;
    double delta = eph_phase_deg - eth_phase_deg;
    // Brings the phase difference to its shorter equivalent, given phases within -180 to 180. For
    // E(phi) at 170 and E(theta) at -170, delta is 340 and other is -20, so the sense follows -20.
    const double other = eph_phase_deg >= 0.0 ? delta - 360.0 : delta + 360.0;
    if (std::abs(other) < std::abs(delta)) delta = other;
    const double m = u - v, l = 2.0 * eth_mag * eph_mag * std::cos(delta * dtr);
    const double tau = (m == 0.0 && l == 0.0) ? 0.0 : 0.5 * std::atan2(l, m);
    const double s = std::sin(tau), c = std::cos(tau);
    // Rounding can leave a nearly linear field with a slightly negative minor axis, which would
    // make the square root below a NaN.
    p.minor = std::max(0.0, m * s * s - l * s * c + v);
    p.major = l * s * c - m * s * s + u;
    p.axial_ratio = p.major > 0.0 ? std::sqrt(p.minor / p.major) : 0.0;
    p.tilt_deg = tau / dtr;
    p.sense = p.axial_ratio < sp(1e-5f) ? "LINEAR" : (delta <= 0.0 ? "RIGHT " : "LEFT  ");
    return p;
}

// The order of the steps is the order of the listing: ground parameters, heading, point lines,
// average, normalized table. The three powers enter only through gain_factors.
void rdpat(double pin, double pnls, double ploss) {
    const auto& rp = rpdat;
    const bool ground_wave = gnd.pattern_mode == 1;
    const bool ground = gnd.ground_flag != 1;
    const double dtr = constn.degtorad;
    print_ground_parameters(ground_wave);
    const GainFactors f = gain_factors(pin, pnls, ploss);
    // A count of zero or less is treated as one, so at least one direction is evaluated.
    const std::int64_t tcount = std::max(1, rp.theta_count), pcount = std::max(1, rp.phi_count);
    const std::int64_t points = tcount * pcount;
    // A mode beyond the five gains has no quantity, and the ground wave forms no gains.
    const bool normalized = rp.norm_mode >= 1 && rp.norm_mode <= 5 && !ground_wave;
    array1<double> gain;
    if (normalized && !gain.allocate(points)) {
        write_line(kListing, " RDPAT: Error allocating GAIN");
        stop();
    }
    // Lies below the -999.99 marker, so the first stored gain replaces it even when there is no
    // field.
    double largest = -1e10;

    if (ground_wave) {
        ground_wave_heading();
    } else {
        space_wave_heading(f);
    }
    const bool range = !ground_wave && rp.pattern_range > 1e-20;
    // Both factors stay 1 without a range. Over a perfect ground, or with no ground, the lower one
    // equals the upper one.
    complex f_up(1.0), f_low(1.0);
    if (range) {
        f_up = std::exp(-kJ * gnd.k_upper * rp.pattern_range) / rp.pattern_range;
        f_low = (ground && gnd.ground_type != 1)
                    ? std::exp(-kJ * gnd.k_ground * rp.pattern_range) / rp.pattern_range
                    : f_up;
    }
    const bool average = rp.average_mode != 0 && !ground_wave;
    // The angles as a loop stepping them by repeated addition reaches them.
    std::vector<double> thetas, phis;
    double angle = rp.theta_first;
    for (std::int64_t kt = 1; kt <= tcount; ++kt, angle += rp.theta_step) thetas.push_back(angle);
    angle = rp.phi_first;
    for (std::int64_t kp = 1; kp <= pcount; ++kp, angle += rp.phi_step) phis.push_back(angle);
    const FarFieldSources sources;

    if (ground_wave) {
        const bool surface_wave = ground && gnd.ground_type != 1;
        // Called once, ahead of all gfld calls, rather than from within the items.
        if (surface_wave) prepare_gfld();
        items_in_order<std::string>(
            points, !surface_wave || gfld_shares_points(),
            [&](std::int64_t p, std::string& line) {
                const double phi = phis[static_cast<std::size_t>(p / tcount)];
                // In this mode the theta values are read as heights in metres and the pattern
                // range as the horizontal distance.
                const double z = thetas[static_cast<std::size_t>(p % tcount)], rho = rp.pattern_range;
                complex e[3] = {0.0, 0.0, 0.0};
                if (surface_wave) {
                    gfld(rho, phi * dtr, z, e[0], e[1], e[2]);
                } else {
                    // Converts the height to the polar angle ffld expects; a height of practically
                    // zero takes 90 degrees directly, avoiding the division. For rho = 100 and z =
                    // 100 this is 45 degrees, with r = 141.4. ffld's result still lacks the range
                    // factor, which is applied below, and the radial component stays zero.
                    const double a = std::abs(z) > sp(1e-20f) ? std::atan(rho / z) : constn.pi / 2.0;
                    ffld(sources, a, phi * dtr, e[0], e[1]);
                    const double r = std::sqrt(rho * rho + z * z);
                    const complex fr = std::exp(-kJ * gnd.k_upper * r) / r;
                    e[0] *= fr;
                    e[1] *= fr;
                }
                line = ground_wave_line(rho, phi, z, e);
            },
            [](std::int64_t, const std::string& line) { write_line(kListing, line); }, 1);
        write(kListing, "(/)");
        return;
    }

    // One direction: the quantities the listing takes of it in order.
    struct Direction {
        double gain = 0.0;      // the normalized table's quantity
        double weighted = 0.0;  // its term of the average
        std::string line;
    };
    double sum = 0.0;
    items_in_order<Direction>(
        points, true,
        [&](std::int64_t p, Direction& d) {
            // Theta varies fastest. With 5 thetas, point 7 gives kp = 2 and kt = 3.
            const std::int64_t kp = p / tcount + 1, kt = p % tcount + 1;
            const double theta = thetas[static_cast<std::size_t>(kt - 1)];
            const double phi = phis[static_cast<std::size_t>(kp - 1)];
            complex eth, eph;
            ffld(sources, theta * dtr, phi * dtr, eth, eph);
            const bool lower = std::abs(theta) > 90.0;
            const complex eta = (ground && lower) ? gnd.eta_ground : gnd.eta_upper;
            // With 1 W input and eta near 376.7, g / eta is about 0.01668, so u + v = 59.96 gives
            // 0 dB.
            const double gp = f.plane_wave ? f.g : guarded(f.g, eta.real());
            const double ethm = std::abs(eth), ephm = std::abs(eph);
            const double u = ethm * ethm, v = ephm * ephm;
            const double ethp = phase_deg(eth), ephp = phase_deg(eph);
            const Polarisation pol = polarisation(ethm, ethp, ephm, ephp);
            const double major = pol.no_field ? kNoLevel : level_db(gp * pol.major);
            const double minor = pol.no_field ? kNoLevel : level_db(gp * pol.minor);
            const double vert = level_db(gp * u), hor = level_db(gp * v), total = level_db(gp * (u + v));
            if (normalized) {
                // The order must match the normalization titles, as norm_mode indexes both.
                const double values[5] = {major, minor, vert, hor, total};
                d.gain = values[rp.norm_mode - 1];
            }
            if (average) {
                // Each theta sample stands for the band half a step to either side, cut to the
                // inner half at the ends of the grid, and the first and last phi planes count
                // half. For thetas within 0 to 180 the bands join up, so the weights add up to the
                // omega computed after the loop. Thetas 0 to 90 and phis 0 to 360 give 2*pi.
                const double half = 0.5 * rp.theta_step;
                const double tm = kt == 1 ? theta : theta - half, tp = kt == tcount ? theta : theta + half;
                double w = std::abs(std::cos(tm * dtr) - std::cos(tp * dtr)) * rp.phi_step * dtr;
                if (kp == 1 || kp == pcount) w *= 0.5;
                d.weighted = guarded(u + v, eta.real()) * w;
            }
            // Mode 2 suppresses the point lines only; the return has to follow the gain and
            // average terms, which are still needed.
            if (rp.average_mode == 2) return;
            // The range factor changes only the printed fields, after the gains are formed, so the
            // gains do not depend on the range.
            double mt = ethm, mp = ephm, pt = ethp, pp = ephp;
            if (range) {
                const complex fr = (ground && lower) ? f_low : f_up;
                mt *= std::abs(fr);
                mp *= std::abs(fr);
                pt += phase_deg(fr);
                pp += phase_deg(fr);
            }
            const bool vh = rp.gain_axes == 1;
            d.line = space_wave_line(theta, phi, vh ? vert : major, vh ? hor : minor, total, pol.axial_ratio,
                                     pol.tilt_deg, pol.sense, mt, pt, mp, pp);
        },
        [&](std::int64_t p, const Direction& d) {
            // The running maximum, the sum and the array are updated here and not while an item is
            // filled, so filling needs no shared writable state.
            if (normalized) {
                gain(p + 1) = d.gain;
                largest = std::max(largest, d.gain);
            }
            if (average) sum += d.weighted;
            if (rp.average_mode != 2) write_line(kListing, d.line);
        });
    if (average) {
        const double tlast = rp.theta_first + static_cast<double>(tcount - 1) * rp.theta_step;
        // A single phi plane or a single theta makes this zero, and the average is then left out.
        const double omega = std::abs(static_cast<double>(pcount - 1) * rp.phi_step * dtr *
                                      (std::cos(rp.theta_first * dtr) - std::cos(tlast * dtr)));
        // No solid angle, no average: the quotient would be a NaN or unbounded.
        if (omega > 0.0) {
            // Uses g0 rather than g, so the average stays referred to the input power even when
            // directive gains were listed.
            write(kListing,
                  "(//,3X,'AVERAGE POWER GAIN=',1PE12.5,7X,'SOLID ANGLE USED IN AVERAGING=(',0PF7.4,"
                  "')*PI STERADIANS.',/)",
                  f.g0 * sum / omega, omega / constn.pi);
            // The mean of |E|^2/eta times 2*pi is the power through the full sphere: a mean of
            // 0.159 gives 1 W, and with 1 W input the average gain is 1.
            write(kListing,
                  "(3X,'POWER RADIATED ASSUMING RADIATION INTO 4*PI STERADIANS =',1PE12.5,' WATTS')",
                  constn.twopi * sum / omega);
        }
    }
    write(kListing, "(/)");
    // Comes last because largest is final only after all points have been received.
    if (normalized) print_normalized(gain, points, largest);
}

}  // namespace qir42
