// LD cards as per-segment impedances: lumped series and parallel RLC circuits (per segment
// or per metre), fixed impedances, and the skin-effect impedance of a round wire.
#include "solver/impedance_loading.hpp"

#include <algorithm>
#include <string>

#include "solver/math.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

// Turns load entries into one complex impedance per segment and lists each entry as a table row.
// structure_loading checks the type, selects segments by number or by tag, adds the value from
// load_impedance to each, and finally copies the first block of entries to the repeated blocks.
// Values are stored as ohms divided by segment length in wavelengths, so loads of every type can
// be added on one segment.
constexpr real kOmegaPrime = 1883698944.0;  // 2 pi c, as the load formulas state it
constexpr real kTiny = 1e-20;
const complex kJ{0, 1};

real absr(real v) { return v < 0 ? -v : v; }
real sp(float v) { return static_cast<real>(v); }  // a single-precision constant, widened

// Complex polynomial (((((c1 d + c2) d + c3) d + c4) d + c5) d + c6) d + c7.
complex poly(const complex* c, real d) {
    // Horner's scheme with the highest power first; c must hold seven coefficients.
    complex v = c[0];
    for (int i = 1; i < 7; ++i) v = v * d + c[i];
    return v;
}

complex load_impedance(const LoadEntry& ld, real s, real b, real lambda) {
    // w divided by the wavelength is the angular frequency, and s * lambda is the segment length
    // in metres. A lumped 50 ohm resistor on a segment with s = 0.1 thus gives 500.
    const real R = ld.resistance, L = ld.inductance, C = ld.capacitance, w = kOmegaPrime;
    switch (ld.type) {
        case 0: {
            complex zt = R / s + kJ * (w * L / (s * lambda));
            // A zero capacitance means that there is no capacitor in the series circuit, not an
            // open one.
            if (absr(C) > kTiny) zt += lambda / (kJ * (w * s * C));
            return zt;
        }
        case 1: {
            // Admittances are summed here, and a zero inductance or resistance leaves that branch
            // out instead of shorting the circuit.
            complex y = kJ * (w * C * s / lambda);
            if (absr(L) > kTiny) y += s * lambda / (kJ * (w * L));
            if (absr(R) > kTiny) y += s / R;
            return real(1) / y;
        }
        case 2: {
            // Values per metre: resistance times lambda is already per wavelength, so the segment
            // length drops out except in the capacitor term.
            complex zt = R * lambda + kJ * (w * L);
            if (absr(C) > kTiny) zt += real(1) / (kJ * (w * s * s * C));
            return zt;
        }
        case 3: {
            complex y = kJ * (w * C * s * s);
            if (absr(L) > kTiny) y += real(1) / (kJ * (w * L));
            if (absr(R) > kTiny) y += real(1) / (R * lambda);
            return real(1) / y;
        }
        case 4:
            // For this type the inductance field holds the reactance in ohms.
            return complex(R, L) / s;
        default:
            // For type 5 the resistance field holds the wire's conductivity.
            return wire_internal_impedance(R, b, lambda);
    }
}

void print_row_for(RunState& state, const LoadEntry& ld) {
    static const char* const kCircuit[] = {
        " SERIES ", "PARALLEL", "SERIES (PER METER)", "PARALLEL (PER METER)", "FIXED IMPEDANCE ", "  WIRE  "};
    // The type indexes the table directly, so it must lie in 0 to 5; structure_loading stops on
    // others before this call.
    const char* text = kCircuit[ld.type];
    if (ld.type <= 3) {
        print_load_row(state, ld.tag, ld.first, ld.last, text, ld.resistance, ld.inductance, ld.capacitance,
                       0, 0, 0);
    } else if (ld.type == 4) {
        print_load_row(state, ld.tag, ld.first, ld.last, text, 0, 0, 0, ld.resistance, ld.inductance, 0);
    } else {
        print_load_row(state, ld.tag, ld.first, ld.last, text, 0, 0, 0, 0, 0, ld.resistance);
    }
}

}  // namespace

// Internal impedance of a round wire per wavelength of length, from Kelvin functions of x. The
// radius b is in wavelengths, and sigma, b and lambda must be positive because they end up in
// divisors.
complex wire_internal_impedance(real sigma, real b, real lambda) {
    const real sl = sigma * lambda;
    // x selects the method. With sigma * lambda = 1e8, b = 1e-5 gives 4.9 and the polynomials, b =
    // 1e-4 gives 48.7 and the expansions, b = 3e-4 gives 146 and the limit.
    const real x = dsqrt(real(2368.705) * sl) * b;
    const complex K = kJ * (dsqrt(60 / sl) / b);
    // Limit for a thin skin: multiplied by the j in K, it makes resistance and reactance equal. It
    // also keeps the growing exponential below from exceeding about e^78.
    if (x > 110) return K * complex(0.70710678, -0.70710678);
    if (x <= 8) {
        const real y = (x / 8) * (x / 8);
        const real s = y * y;
        const real ber =
            ((((((-9.01e-6 * s + 1.22552e-3) * s - 0.08349609) * s + 2.6419140) * s - 32.363456) * s +
              113.77778) *
                 s -
             64) *
                s +
            1;
        const real bei =
            ((((((1.1346e-4 * s - 0.01103667) * s + 0.52185615) * s - 10.567658) * s + 72.817777) * s -
              113.77778) *
                 s +
             16) *
            y;
        // ber2 and bei2 are the derivatives of ber and bei with respect to x; their leading terms
        // are -x^3/16 and x/2.
        const real ber2 =
            ((((((-3.94e-6 * s + 4.5957e-4) * s - 0.02609253) * s + 0.66047849) * s - 6.0681481) * s +
              14.222222) *
                 s -
             4) *
            y * x;
        const real bei2 =
            ((((((4.609e-5 * s - 3.79386e-3) * s + 0.14677204) * s - 2.3116751) * s + 11.377778) * s -
              10.666667) *
                 s +
             0.5) *
            x;
        // For small x the ratio tends to 2/(jx), and the result becomes 1/(pi * sl * b^2), the
        // direct-current resistance per wavelength.
        return K * complex(ber, bei) / complex(ber2, bei2);
    }
    const complex theta[7] = {{6.0e-7, sp(1.9e-6f)},     {-3.4e-6, sp(5.1e-6f)}, {-2.52e-5, 0},
                              {-9.06e-5, sp(-9.01e-5f)}, {0, sp(-9.765e-4f)},    {0.0110486, sp(-0.0110485f)},
                              {0, sp(-0.3926991f)}};
    const complex phi[7] = {{1.6e-6, sp(-3.2e-6f)},       {1.17e-5, sp(-2.4e-6f)},
                            {3.46e-5, sp(3.38e-5f)},      {5.0e-7, sp(2.452e-4f)},
                            {-1.3813e-3, sp(1.3811e-3f)}, {-6.25001e-2, sp(-1.0e-7f)},
                            {0.7071068, sp(0.7071068f)}};
    const complex cn(0.7071068, sp(0.7071068f));
    const complex f = csqrt(complex(real(1.570796327) / x, 0)) * cexp(-cn * x + poly(theta, -8 / x));
    // g grows with x and f decays; g + t is ber + j bei, and the phi factors turn the two parts
    // into the derivative in the denominator.
    const complex g = cexp(cn * x + poly(theta, 8 / x)) / csqrt(complex(kTwoPi * x, 0));
    const complex t = kJ * f / kPi;
    return K * (g + t) / (g * poly(phi, 8 / x) - t * poly(phi, -8 / x));
}

void print_load_row(RunState& state, int tag, int first, int last, const char* circuit, real resistance,
                    real inductance, real capacitance, real z_real, real z_imag, real conductivity) {
    std::string line = "\n ";
    char field[32];
    if (tag == 0 && first == 0 && last == 0) {
        line += " ALL          ";
    } else {
        for (const int v : {tag, first, last}) {
            // Zero numbers and values below kTiny print as blanks of the same width, which keeps
            // the columns aligned under the heading.
            if (v == 0) {
                line += "     ";
            } else {
                std::snprintf(field, sizeof field, "%5d", v);
                line += field;
            }
        }
    }
    for (const real v : {resistance, inductance, capacitance, z_real, z_imag, conductivity}) {
        if (absr(v) < kTiny) {
            line += "            ";
        } else {
            std::snprintf(field, sizeof field, " %11.4E", pd(v));
            line += field;
        }
    }
    line += "   ";
    line += circuit;
    state.print("%s", line.c_str());
}

void structure_loading(RunState& state) {
    const RunSettings& s = state.settings;
    const GeometryStore& g = state.geometry;
    SolutionState& sol = state.solution;
    state.print("\n\n\n                          ------ STRUCTURE IMPEDANCE LOADING ------");
    if (s.load_count() == 0) {
        state.print("\n                                 THIS STRUCTURE IS NOT LOADED");
        return;
    }
    state.print(
        "\n  LOCATION        RESISTANCE  INDUCTANCE  CAPACITANCE     IMPEDANCE (OHMS)   CONDUCTIVITY  "
        "CIRCUIT\n"
        "  ITAG FROM THRU     OHMS       HENRYS      FARADS       REAL     IMAGINARY   MHOS/METER      TYPE");
    // Loads are added with +=, so entries from an earlier pass must be cleared first.
    sol.segment_load_impedance.assign(static_cast<std::size_t>(g.n + g.m), complex(0, 0));
    bool loaded_twice = false;
    for (const LoadEntry& ld : s.loads) {
        // Negative types (an LD card that only ends the table) have no formula either.
        if (ld.type > 5 || ld.type < 0) {
            state.print("\n  IMPROPER LOAD TYPE CHOSEN, REQUESTED TYPE IS %d", ld.type);
            solver_stop(state, -1);
        }
        // With a tag the whole range is scanned, and first and last then count segments carrying
        // that tag. Without one they are segment numbers, clipped to 1 to g.n; both zero selects
        // all segments.
        int first = 1, last = g.n;
        if (ld.tag == 0 && !(ld.first == 0 && ld.last == 0)) {
            first = std::max(ld.first, 1);
            last = std::min(ld.last, g.n);
        }
        int taken = 0, ordinal = 0;
        for (int i = first; i <= last; ++i) {
            if (ld.tag != 0) {
                if (g.itag[i - 1] != ld.tag) continue;
                ++ordinal;
                // Counted before the ordinal test, so the error below means that the tag is
                // absent, not that its range missed. If segments 11 to 15 carry the tag, first = 2
                // and last = 3 load segments 12 and 13.
                ++taken;
                if (ld.first != 0 && (ordinal < ld.first || ordinal > ld.last)) continue;
            } else {
                ++taken;
            }
            complex& entry = sol.segment_load_impedance[i - 1];
            // Must be tested before the addition, while the entry still shows only earlier loads.
            if (absr(entry.real()) + absr(entry.imag()) > kTiny) loaded_twice = true;
            entry += load_impedance(ld, g.si[i - 1], g.bi[i - 1], s.wavelength);
        }
        if (taken == 0) {
            state.print("\n  LOADING DATA CARD ERROR, NO SEGMENT HAS AN ITAG = %d", ld.tag);
            solver_stop(state, -1);
        }
        print_row_for(state, ld);
    }
    if (loaded_twice)
        state.print("\n  NOTE, SOME OF THE ABOVE SEGMENTS HAVE BEEN LOADED TWICE - IMPEDANCES ADDED");
    const int nop = sol.nop;
    if (nop != 1) {
        // With g.np = 10 and nop = 4, entry 3 is copied to 13, 23 and 33. Whatever was loaded
        // there is replaced, so the first block decides.
        for (int k = 1; k < nop; ++k)
            for (int i = 0; i < g.np; ++i)
                sol.segment_load_impedance[i + k * g.np] = sol.segment_load_impedance[i];
    }
}

}  // namespace qir2c::QIR2C_BUILD
