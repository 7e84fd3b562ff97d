/*
 * Computes and lists the far field over a grid of theta and phi angles, or the field near the
 * ground over a grid of heights and phi angles. The constants for the whole grid are gathered
 * first; each far-field point is then computed independently into a result of its own, which lets
 * points run in parallel. Printing, summing for the average gain, collecting gains for
 * normalisation and plotting happen afterwards on the calling thread in grid order, theta running
 * fastest. Input power and losses are taken from the run state, so the solution and its power
 * figures must be complete.
 */
#include "solver/radiation_patterns.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <string>

#include "platform/dispatch.hpp"
#include "solver/math.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

// Indexed by pattern_power_gain; the column names below are taken in pairs by pattern_axis_gain,
// major and minor for 0, vertical and horizontal for 1.
constexpr const char* kGainType[] = {"----- POWER GAINS ----- ", "--- DIRECTIVE GAINS ---"};
constexpr const char* kGainColumn[] = {" MAJOR", " MINOR", " VERTC", " HORIZ"};
constexpr const char* kNormalisedLabel[] = {" MAJOR AXIS", "  MINOR AXIS", "    VERTICAL", "  HORIZONTAL",
                                            "       TOTAL "};
// Serves both as the floor for gains too small for a logarithm and as the entry for cells that
// were not computed.
constexpr real kNoGain = real(-999.99);

// The separate declaration carries the attribute that lets the compiler check arguments against
// the format string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    // The first call only measures the length, and it uses up its argument list, so it works on a
    // copy and the original stays usable for the writing call. The extra byte in the second call
    // is the string's own terminator.
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    if (size > 0) std::vsnprintf(out.data(), out.size() + 1, fmt, args);
    va_end(args);
    return out;
}

real db(real x) { return x < real(1e-20) ? kNoGain : 10 * dlog10(x); }

// Constants and section state shared by every point of the grid.
struct PatternSetup {
    FarFieldContext context;
    // gain scales the listed gains and may be directive; power_gain always refers to the input
    // power and is used for the average alone.
    real gain = 0;        // g
    real power_gain = 0;  // gp
    real phi_step_rad = 0;
    real half_theta_step_rad = 0;
    real wavelength = 1;
    bool ranged = false;
    real range_factor = 0;
    real range_phase = 0;
    int theta_count = 1, phi_count = 1;
    int averaging = 0;
    int axis_gain = 0;
    int normalisation = 0;
    bool ground_plane = false;
};

// Holds everything the listing and the plot need from one point, so that nothing has to be printed
// from a worker thread.
struct PointResult {
    bool computed = false;
    real power = 0;     // average term
    real selected = 0;  // gain chosen by the normalisation digit, dB
    std::string line;   // the row without its leading newline
    real e_theta_mag = 0, e_theta_phase = 0, e_phi_mag = 0, e_phi_phase = 0;
    real gain1 = 0, gain2 = 0, gain_total = 0;
};

// Writes only to its own result and reads the setup without changing it, which is what allows
// concurrent calls. theta_index and phi_row count from 1 and serve only to recognise the edges of
// the grid.
PointResult compute_point(const PatternSetup& su, real theta_deg, real phi_deg, int theta_index,
                          int phi_row) {
    PointResult out;
    // Directions below a ground plane have no field and come back with computed unset. The margin
    // of 0.01 degrees keeps the horizon itself when repeated steps add up to slightly more than
    // 90.
    if (su.ground_plane && theta_deg > real(90.01)) return out;
    out.computed = true;
    const real th = theta_deg * kDegToRad, ph = phi_deg * kDegToRad;
    const FarFieldValue f = far_field(su.context, th, ph);
    const real pth = std::norm(f.e_theta), pph = std::norm(f.e_phi);
    real eth = dsqrt(pth), eph = dsqrt(pph);
    real ath = carg(f.e_theta) * kRadToDeg, aph = carg(f.e_phi) * kRadToDeg;
    if (su.averaging != 0) {
        // Each point stands for a band of half a step on either side, cut at the first and last
        // theta; the first and last phi rows count half. For theta 0, 90 and 180 the cosine
        // differences are 0.293, 1.414 and 0.293, together 2, which matches the solid angle in
        // print_average_gain.
        real t1 = th - su.half_theta_step_rad, t2 = th + su.half_theta_step_rad;
        if (theta_index == 1) {
            t1 = th;
        } else if (theta_index == su.theta_count) {
            t2 = th;
        }
        real w = su.phi_step_rad * (dcos(t1) - dcos(t2));
        // Negative angle steps would give a negative weight.
        if (w < 0) w = -w;
        if (phi_row == 1 || phi_row == su.phi_count) w *= real(0.5);
        out.power = su.power_gain * (pth + pph) * w;
        // When only the average is wanted, polarisation and the text row are left out, so line
        // stays empty.
        if (su.averaging == 2) return out;
    }
    real tilt = 0, pmaj = 0, pmin = 0, axial = 0;
    const char* sense = "      ";
    // With practically no field the ellipse is undefined: the values stay zero, the sense stays
    // blank and the division by pmaj is avoided.
    if (pth > real(1e-20) || pph > real(1e-20)) {
        real delta = aph - ath;
        // Brings the phase difference to the shorter way round. Phases of 170 and -170 degrees
        // differ by 340, and the alternative of -20 is smaller in size and is kept.
        const real delta2 = aph >= 0 ? delta - 360 : delta + 360;
        if ((delta2 < 0 ? -delta2 : delta2) < (delta < 0 ? -delta : delta)) delta = delta2;
        const real t1 = pth - pph;
        const real t2 = 2 * eph * eth * dcos(delta * kDegToRad);
        // tau is the tilt of the polarisation ellipse, and pmaj and pmin are the powers along its
        // axes. For equal components in phase, t1 = 0 and t2 = 2 with unit powers, so tau is 45
        // degrees, pmaj is 2 and pmin is 0: linear polarisation.
        const real tau = real(0.5) * datan2(t2, t1);
        const real s = dsin(tau), c = dcos(tau);
        pmaj = -t1 * s * s + t2 * s * c + pth;
        pmin = t1 * s * s - t2 * s * c + pph;
        // Rounding can leave a tiny negative value here, whose square root would not be a number.
        if (pmin < 0) pmin = 0;
        axial = dsqrt(pmin / pmaj);
        tilt = tau * kRadToDeg;
        sense = axial <= real(1e-5) ? "LINEAR" : delta <= 0 ? " RIGHT" : "  LEFT";
    }
    const real gmaj = db(su.gain * pmaj), gmin = db(su.gain * pmin);
    const real gvert = db(su.gain * pth), ghor = db(su.gain * pph), gtot = db(su.gain * (pth + pph));
    out.gain1 = su.axis_gain == 0 ? gmaj : gvert;
    out.gain2 = su.axis_gain == 0 ? gmin : ghor;
    out.gain_total = gtot;
    const real pick[5] = {gmaj, gmin, gvert, ghor, gtot};
    // The digits 1 to 5 pick a gain in the order of kNormalisedLabel; other digits leave selected
    // at zero.
    if (su.normalisation >= 1 && su.normalisation <= 5) out.selected = pick[su.normalisation - 1];
    // The scaling to field strength comes after the gains, which are formed from the unscaled
    // powers and so do not depend on the range. The range phase is added without wrapping, so a
    // printed phase can lie outside -180 to 180.
    eth *= su.wavelength;
    eph *= su.wavelength;
    if (su.ranged) {
        eth *= su.range_factor;
        eph *= su.range_factor;
        ath += su.range_phase;
        aph += su.range_phase;
    }
    out.e_theta_mag = eth;
    out.e_theta_phase = ath;
    out.e_phi_mag = eph;
    out.e_phi_phase = aph;
    out.line = format(" %7.2f %9.2f  %8.2f %8.2f %8.2f %11.4f %9.2f %6s %11.4E %9.2f %11.4E %9.2f",
                      pd(theta_deg), pd(phi_deg), pd(out.gain1), pd(out.gain2), pd(gtot), pd(axial), pd(tilt),
                      sense, pd(eth), pd(ath), pd(eph), pd(aph));
    return out;
}

// Prints the ground data and also fills the second-medium fields of the context, so it must run
// before any field is computed. Modes 2 and 3 have a cliff, mode 4 only the wire screen, and
// higher modes both.
void ground_parameters(RunState& state, FarFieldContext& ctx) {
    const RunSettings& s = state.settings;
    const int mode = s.pattern_mode;
    if (mode < 2) return;
    state.print("\n\n\n                                 ------ FAR FIELD GROUND PARAMETERS ------\n\n");
    if (mode >= 4) {
        state.print(
            "\n                                        RADIAL WIRE GROUND SCREEN\n                           "
            "             %5d "
            "WIRES\n                                        WIRE LENGTH= %8.2f METERS\n                      "
            "            "
            "      WIRE RADIUS= %10.3E METERS",
            s.radial_count, pd(s.screen_length), pd(s.screen_wire_radius));
        if (mode == 4) return;
    }
    const real lam = s.wavelength;
    ctx.medium2_distance_wl = s.medium2_distance / lam;
    ctx.medium2_depth_wl = s.medium2_depth / lam;
    // The ratio is the square root of one over the complex relative permittivity; with a
    // permittivity of 4 and no conductivity it is 0.5. Lengths in the context are in wavelengths.
    ctx.medium2_zrati = csqrt(real(1) / complex(s.medium2_epsr, -real(59.96) * lam * s.medium2_sigma));
    state.print(
        "\n                                        %6s CLIFF\n                                        EDGE "
        "DISTANCE= "
        "%9.2f METERS\n                                        HEIGHT= %8.2f METERS\n                        "
        "          "
        "      SECOND MEDIUM -\n                                        RELATIVE DIELECTRIC CONST.= %7.3f\n  "
        "       "
        "                               CONDUCTIVITy = %10.3f MHOS",
        mode == 2 || mode == 5 ? "LINEAR" : " CIRCLE", pd(s.medium2_distance), pd(s.medium2_depth),
        pd(s.medium2_epsr), pd(s.medium2_sigma));
}

// The label of the normalisation digit; a digit without a gain of its own (0, 6 to 9, or
// a negative one from a negative card field) has a blank label rather than none.
const char* normalised_label(int digit) {
    const int labels = static_cast<int>(sizeof kNormalisedLabel / sizeof kNormalisedLabel[0]);
    return digit >= 1 && digit <= labels ? kNormalisedLabel[digit - 1] : "";
}

void normalised_gain(RunState& state, const std::vector<real>& gains, const std::vector<bool>& computed,
                     real maximum) {
    const RunSettings& s = state.settings;
    // A requested factor of practically zero means that the largest gain found is used. Gains are
    // in dB, so normalising is a subtraction.
    const real factor = (s.pattern_gain_norm < 0 ? -s.pattern_gain_norm : s.pattern_gain_norm) > real(1e-20)
                            ? s.pattern_gain_norm
                            : maximum;
    state.print(
        "\n\n\n                              ---------- NORMALIZED GAIN ----------\n                         "
        "             "
        "%6s GAIN\n                                   NORMALIZATION FACTOR: %.2f db\n\n    ---- ANGLES ----  "
        "          "
        "    ---- ANGLES ----                ---- ANGLES ----\n    THETA      PHI        GAIN      THETA     "
        " PHI      "
        "  GAIN      THETA      PHI       GAIN\n   DEGREES   DEGREES        DB     DEGREES   DEGREES        "
        "DB     "
        "DEGREES   DEGREES       DB",
        normalised_label(s.pattern_normalisation), pd(factor));
    const int nth = s.pattern_theta_count;
    const int total = static_cast<int>(gains.size());
    // The table reads down three columns. Seven values need three rows and leave two places empty:
    // the columns start at 0, 3 and 5 and the last row has one entry. With eight values one place
    // is empty, the starts are 0, 3 and 6, and the last row has two.
    const int rows = (total + 2) / 3;
    const int left = 3 * rows - total;
    const int start[3] = {0, rows, left == 2 ? 2 * rows - 1 : 2 * rows};
    const auto triple = [&](int k) {
        // Theta runs fastest in the gain array, so the remainder gives the theta step and the
        // quotient the phi step.
        const real th = s.pattern_theta_start + real(k % nth) * s.pattern_theta_step;
        const real ph = s.pattern_phi_start + real(k / nth) * s.pattern_phi_step;
        // Cells the grid skipped (below a ground plane) have no gain to show.
        const real value =
            computed[static_cast<std::size_t>(k)] ? gains[static_cast<std::size_t>(k)] - factor : kNoGain;
        return format(" %9.2f %9.2f %9.2f   ", pd(th), pd(ph), pd(value));
    };
    for (int i = 0; i < rows; ++i) {
        const bool last = i == rows - 1 && left != 0;
        const int columns = last ? 3 - left : 3;
        std::string row = "\n";
        for (int c = 0; c < columns; ++c) {
            std::string t = triple(start[c] + i);
            if (!last && c == 2) t.resize(t.size() - 3);  // full rows end with the third value
            row += t;
        }
        state.print("%s", row.c_str());
    }
}

// The average power gain over the solid angle the grid spans.
void print_average_gain(RunState& state, real sum) {
    const RunSettings& s = state.settings;
    const real ts = s.pattern_theta_start * kDegToRad;
    const real te = ts + real(s.pattern_theta_count - 1) * s.pattern_theta_step * kDegToRad;
    // The solid angle between the outer grid lines, matching the halved edge weights of
    // compute_point. Theta 0 to 180 with phi 0 to 360 gives 2 * 2 pi, printed as 4 times pi. The
    // sign is dropped for grids that step downwards.
    real omega = (dcos(ts) - dcos(te)) * real(s.pattern_phi_count - 1) * s.pattern_phi_step * kDegToRad;
    if (omega < 0) omega = -omega;
    state.print("\n\n\n  AVERAGE POWER GAIN: %11.4E - SOLID ANGLE USED IN AVERAGING: (%7.4f)*PI STERADIANS",
                pd(sum / omega), pd(omega / kPi));
}

}  // namespace

// The context holds pointers into the run state, which has to outlive it and stay unchanged while
// points are computed. The second-medium values are not set here; ground_parameters supplies them.
FarFieldContext far_field_context(const RunState& state) {
    FarFieldContext c;
    c.geometry = &state.geometry;
    c.solution = &state.solution.work;
    c.environment = &state.solution.environment;
    c.pattern_mode = state.settings.pattern_mode;
    return c;
}

// Several stripes per thread let threads that meet quick points take on more work. With 8 threads,
// 1000 points give 128 stripes and 50 points give 50; an empty grid still gives one.
std::size_t pattern_stripes(std::size_t points) {
    constexpr std::size_t kStripesPerThread = 16, kLeast = 16;
    const std::size_t wanted = std::max(kLeast, kStripesPerThread * platform::thread_count());
    return std::max<std::size_t>(1, std::min(wanted, points));
}

void list_radiation_patterns(RunState& state) {
    RunSettings& s = state.settings;
    SolutionWork& sol = state.solution.work;
    if (s.pattern_mode == -1) return;
    sol.pattern_input_power = sol.input_power;
    sol.pattern_network_loss = sol.network_loss;
    // Normalisation, near-ground fields and plotting take the first branch below, which gathers or
    // writes additional data while it lists; the remaining requests take the shorter one.
    const bool serial = s.pattern_normalisation != 0 || s.pattern_mode == 1 || s.plot_flags[0] == 3;
    PatternSetup su;
    su.context = far_field_context(state);
    ground_parameters(state, su.context);
    const real lam = s.wavelength;
    su.wavelength = lam;
    if (s.pattern_mode == 1) {
        state.print(
            "\n\n\n                             ------- RADIATED FIELDS NEAR GROUND --------\n\n    ------- "
            "LOCATION "
            "-------     --- E(THETA) ---     ---- E(PHI) ----    --- E(RADIAl ) ---\n      RHO    PHI       "
            " Z        "
            "   MAG    PHASE         MAG    PHASE        MAG     PHASE\n    METERS DEGREES    METERS      "
            "VOLTS/M "
            "DEGREES      VOLTS/M DEGREES     VOLTS/M  DEGREES");
    } else {
        state.print("\n\n\n                             ---------- RADIATION PATTERNS -----------\n");
        if (s.pattern_range >= real(1e-20)) {
            su.ranged = true;
            su.range_factor = 1 / s.pattern_range;
            const real r = s.pattern_range / lam;
            // Whole wavelengths are removed before converting to degrees, since they do not change
            // the phase. A range of 1002.5 m at 10 m wavelength is 100.25 wavelengths, leaving -90
            // degrees.
            su.range_phase = -360 * (r - static_cast<real>(static_cast<std::int64_t>(r)));
            state.print(
                "\n                             RANGE: %13.6E METERS\n                             "
                "EXP(-JKR)/R: "
                "%12.5E AT PHASE: %7.2f DEGREES\n",
                pd(s.pattern_range), pd(su.range_factor), pd(su.range_phase));
        }
        state.print(
            "\n ---- ANGLES -----     %23s      ---- POLARIZATION ----   ---- E(THETA) ----    ----- E(PHI) "
            "------\n "
            " THETA      PHI      %6s   %6s    TOTAL       AXIAL      TILT  SENSE   MAGNITUDE    PHASE    "
            "MAGNITUDE   "
            "  PHASE\n DEGREES   DEGREES        DB       DB       DB       RATIO   DEGREES            "
            "VOLTS/M   DEGREES  "
            "   VOLTS/M   DEGREES",
            kGainType[s.pattern_power_gain], kGainColumn[2 * s.pattern_axis_gain],
            kGainColumn[2 * s.pattern_axis_gain + 1]);
    }
    // Gain constants. A current element of moment M (A m) radiates 40 pi^2 (M / lambda)^2
    // watts, which is the input power its gains refer to.
    real p = sol.pattern_input_power;
    const int type = s.excitation_type;
    if (type == 4) {
        const real mom = s.excitation_params[5];
        p = real(394.51) * mom * mom / (lam * lam);
        // The element's own power replaces the input power taken over above and is kept in the run
        // state, not just used locally.
        sol.pattern_input_power = p;
    }
    if (type == 0 || type == 4 || type == 5) {
        su.power_gain = kTwoPi * lam * lam / (kEta * p);
        // A directive gain refers to the radiated power instead of the input: with 1 W input and
        // 0.2 W of losses the factor is 1 / 0.8 = 1.25.
        su.gain = s.pattern_power_gain == 0
                      ? su.power_gain
                      : su.power_gain * p / (p - sol.structure_loss - sol.pattern_network_loss);
    } else {
        // These excitations have no input power to refer to, so the constant depends only on
        // excitation_params[5] and both gains are the same.
        su.gain = su.power_gain =
            real(12.56637061435916) / (1 + s.excitation_params[5] * s.excitation_params[5]);
    }
    su.theta_count = s.pattern_theta_count;
    su.phi_count = s.pattern_phi_count;
    su.averaging = s.pattern_averaging;
    su.axis_gain = s.pattern_axis_gain;
    su.normalisation = s.pattern_normalisation;
    su.ground_plane = su.context.environment->ground_kind == 2 && s.pattern_mode != 1;
    su.phi_step_rad = s.pattern_phi_step * kDegToRad;
    su.half_theta_step_rad = real(0.5) * s.pattern_theta_step * kDegToRad;
    const int nth = s.pattern_theta_count, nph = s.pattern_phi_count;
    const std::size_t cells = static_cast<std::size_t>(nth) * static_cast<std::size_t>(nph);
    // The cell count is checked before any per-point storage is allocated.
    state.check_buffer_entries(static_cast<std::int64_t>(cells));
    real sum = 0;

    if (serial) {
        std::vector<real> gains;
        std::vector<bool> computed;
        if (s.pattern_normalisation != 0) {
            gains.assign(cells, kNoGain);
            computed.assign(cells, false);
        }
        // Lies below kNoGain, so even a point at the floor replaces it.
        real maximum = real(-1e10);
        std::FILE* plot = state.plot_file.get();
        // The far-field points, at the angles the loop below steps through, computed
        // beforehand in parallel; the loop then prints, gathers and plots them in order.
        std::vector<PointResult> points;
        if (s.pattern_mode != 1) {
            std::vector<real> thetas(cells), phis(cells);
            // Starting one step early lets each pass add the step before using the angle. The
            // listing loop accumulates in the same way, so the printed angles agree with the
            // computed ones to the last bit.
            real ph = s.pattern_phi_start - s.pattern_phi_step;
            for (int kph = 1, at = 0; kph <= nph; ++kph) {
                ph += s.pattern_phi_step;
                real th = s.pattern_theta_start - s.pattern_theta_step;
                for (int kth = 1; kth <= nth; ++kth, ++at) {
                    th += s.pattern_theta_step;
                    thetas[static_cast<std::size_t>(at)] = th;
                    phis[static_cast<std::size_t>(at)] = ph;
                }
            }
            points.resize(cells);
            const std::size_t stripes = pattern_stripes(cells);
            platform::parallel_for(stripes, [&](std::size_t stripe) {
                // Each index belongs to exactly one stripe and points has its final size already,
                // so workers write to separate elements and need no lock.
                for (std::size_t i = stripe; i < cells; i += stripes) {
                    const int kth = static_cast<int>(i % static_cast<std::size_t>(nth)) + 1;
                    const int kph = static_cast<int>(i / static_cast<std::size_t>(nth)) + 1;
                    points[i] = compute_point(su, thetas[i], phis[i], kth, kph);
                }
            });
        }
        real phi = s.pattern_phi_start - s.pattern_phi_step;
        for (int kph = 1; kph <= nph; ++kph) {
            phi += s.pattern_phi_step;
            real theta = s.pattern_theta_start - s.pattern_theta_step;
            for (int kth = 1; kth <= nth; ++kth) {
                theta += s.pattern_theta_step;
                if (s.pattern_mode == 1) {
                    // In this mode the theta settings carry the height in metres and the range is
                    // the horizontal distance; both are passed in wavelengths. These points are
                    // computed here one by one.
                    const NearGroundValue v =
                        near_ground_field(su.context, s.pattern_range / lam, phi * kDegToRad, theta / lam);
                    state.print("\n %9.2f %7.2f %9.2f  %11.4E %7.2f  %11.4E %7.2f  %11.4E %7.2f",
                                pd(s.pattern_range), pd(phi), pd(theta), pd(cabs(v.e_theta)),
                                pd(carg(v.e_theta) * kRadToDeg), pd(cabs(v.e_phi)),
                                pd(carg(v.e_phi) * kRadToDeg), pd(cabs(v.e_radial)),
                                pd(carg(v.e_radial) * kRadToDeg));
                    continue;
                }
                const PointResult& r =
                    points[static_cast<std::size_t>(kph - 1) * static_cast<std::size_t>(nth) +
                           static_cast<std::size_t>(kth - 1)];
                if (!r.computed) continue;
                // The average is summed before the check below, because with averaging 2 the sum
                // is all that is wanted from the point.
                sum += r.power;
                if (s.pattern_averaging == 2) continue;
                if (s.pattern_normalisation != 0) {
                    const std::size_t at = static_cast<std::size_t>(kph - 1) * static_cast<std::size_t>(nth) +
                                           static_cast<std::size_t>(kth - 1);
                    gains[at] = r.selected;
                    computed[at] = true;
                    if (r.selected > maximum) maximum = r.selected;
                }
                state.print("\n%s", r.line.c_str());
                // The second flag picks theta or phi as abscissa, the third a field component and
                // the fourth a gain column. Field and gain are tested separately, so one point can
                // write two plot lines.
                if (s.plot_flags[0] == 3 && plot != nullptr &&
                    (s.plot_flags[1] == 1 || s.plot_flags[1] == 2)) {
                    const real alpha = s.plot_flags[1] == 1 ? theta : phi;
                    if (s.plot_flags[2] == 1)
                        std::fprintf(plot, "%12.4E %12.4E %12.4E\n", pd(alpha), pd(r.e_theta_mag),
                                     pd(r.e_theta_phase));
                    if (s.plot_flags[2] == 2)
                        std::fprintf(plot, "%12.4E %12.4E %12.4E\n", pd(alpha), pd(r.e_phi_mag),
                                     pd(r.e_phi_phase));
                    const real g3[3] = {r.gain1, r.gain2, r.gain_total};
                    if (s.plot_flags[3] >= 1 && s.plot_flags[3] <= 3)
                        std::fprintf(plot, "%12.4E %12.4E\n", pd(alpha), pd(g3[s.plot_flags[3] - 1]));
                }
            }
        }
        if (s.pattern_mode == 1) return;
        if (s.pattern_averaging != 0) print_average_gain(state, sum);
        // With averaging 2 no gains were collected, so there is nothing to normalise.
        if (s.pattern_normalisation != 0 && s.pattern_averaging != 2)
            normalised_gain(state, gains, computed, maximum);
        return;
    }

    // Parallel pass: the grid angles are accumulated as in the serial loop and held per
    // point in single precision; stripe k computes the points whose position is k mod the
    // stripe count.
    struct Record {
        int theta_index = 0;
        int phi_row = 0;
        // The point is computed from these rounded angles, so values can differ in the last digits
        // from those of the other branch.
        float theta = 0, phi = 0;
        PointResult result;
    };
    std::vector<Record> records(cells);
    {
        real phi = s.pattern_phi_start - s.pattern_phi_step;
        std::size_t at = 0;
        for (int kph = 1; kph <= nph; ++kph) {
            phi += s.pattern_phi_step;
            real theta = s.pattern_theta_start - s.pattern_theta_step;
            for (int kth = 1; kth <= nth; ++kth, ++at) {
                theta += s.pattern_theta_step;
                records[at].theta_index = kth;
                records[at].phi_row = kph;
                records[at].theta = static_cast<float>(theta);
                records[at].phi = static_cast<float>(phi);
            }
        }
    }
    const std::size_t stripes = pattern_stripes(records.size());
    platform::parallel_for(stripes, [&](std::size_t stripe) {
        for (std::size_t i = stripe; i < records.size(); i += stripes) {
            Record& r = records[i];
            r.result = compute_point(su, static_cast<real>(static_cast<double>(r.theta)),
                                     static_cast<real>(static_cast<double>(r.phi)), r.theta_index, r.phi_row);
        }
    });
    // Rows are printed and powers added only after all stripes have finished, in grid order, so
    // neither the listing nor the rounding of the sum depends on how the threads ran.
    for (const Record& r : records) {
        if (!r.result.computed) continue;
        if (s.pattern_averaging != 2) state.print("\n%s", r.result.line.c_str());
        sum += r.result.power;
    }
    if (s.pattern_averaging != 0) print_average_gain(state, sum);
}

}  // namespace qir2c::QIR2C_BUILD
