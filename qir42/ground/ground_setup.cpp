// Ground and medium set-up: see ground_setup.hpp.
#include "qir42/ground/ground_setup.hpp"

#include <cmath>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/gn2_blocks.hpp"
#include "qir42/ground/gn2_ground_setup.hpp"
#include "qir42/ground/gn3_table_file.hpp"

namespace qir42 {
namespace {

// Turns the frequency in MHz and the media constants into the permittivities, wavenumbers and
// impedances of gnd, listing the environment on the way. The upper medium is worked out first and
// stands in for the ground too; without a ground the routine ends there, and a finite ground then
// overwrites its own values. The Sommerfeld grounds also get a reflection ratio and their table
// set-up, GN2 in the middle of the listing and GN3 after it. All results depend on the frequency,
// so a new frequency needs a new call.
constexpr int kListing = unit_numbers::listing;

void medium_lines(double epsr, double sigma, complex eps) {
    write(kListing, "(40X,'RELATIVE DIELECTRIC CONST.=',0PF7.3)", epsr);
    write(kListing, "(40X,'CONDUCTIVITY=',1PE10.3,' MHOS/METER')", sigma);
    write(kListing, "(40X,'COMPLEX DIELECTRIC CONSTANT=',1P2E12.5)", eps);
}

// A negative conductivity is the loss ratio sigma/(w eps0), converted once and kept.
void convert_conductivity(double& sigma, double omega) {
    // The stored value turns positive, so a later call at another frequency uses it unchanged. A
    // ratio of 2 at 10 MHz, entered as -2, becomes about 1.11e-3 mhos/meter.
    if (sigma < 0.0) sigma = -sigma * omega * constn.eps0;
}

}  // namespace

void setgnd(double fmhz) {
    const double omega = constn.twopi * fmhz * 1e6;
    convert_conductivity(setgn.sigma_upper, omega);
    // Loss enters as a negative imaginary part, so the principal root gives a wavenumber with a
    // negative imaginary part and exp(-jkr) decays with distance.
    const complex eps_u(setgn.epsr_upper, -setgn.sigma_upper / (omega * constn.eps0));
    const complex r = std::sqrt(eps_u);
    gnd.eps_upper = gnd.eps_ground = eps_u;
    gnd.k_upper = gnd.k_ground = omega * r / constn.clight;
    gnd.eta_upper = gnd.eta_ground = constn.eta0 / r;
    gnd.omega = omega;
    gnd.inv_wavelength = fmhz * 1e6 / constn.clight;

    // The listed wavelength is that in the upper medium, not in vacuum: a lossless medium of
    // constant 4 at 300 MHz gives about 0.5 m.
    const double lambda = constn.twopi / gnd.k_upper.real();
    write(kListing, "(////,33X,'- - - - - - FREQUENCY - - - - - -')");
    write(kListing, "(/,36X,'FREQUENCY=',1PE11.4,' MHZ')", fmhz);
    write(kListing, "(36X,'WAVELENGTH=',1PE11.4,' METERS')", lambda);
    // Guards the reciprocal below: a lossless medium has no imaginary part and lists no skin
    // depth.
    if (lambda * std::abs(gnd.k_upper.imag()) > sp(1e-20f))
        write(kListing, "(36X,'SKIN DEPTH=',1PE11.4,' METERS')", 1.0 / std::abs(gnd.k_upper.imag()));
    write(kListing, "(///,34X,'- - - ANTENNA ENVIRONMENT - - -')");
    write_line(kListing, "");
    const bool vacuum = std::abs(eps_u - 1.0) < sp(1e-6f);
    if (gnd.ground_flag != 2) {
        if (vacuum) {
            write(kListing, "(44X,'FREE SPACE')");
        } else {
            write(kListing, "(40X,'INFINITE MEDIUM')");
            medium_lines(setgn.epsr_upper, setgn.sigma_upper, eps_u);
        }
        return;
    }
    // Value for a perfect ground and for the reflection coefficient approximation; it is also the
    // limit of the ratio below for an infinitely conductive ground.
    gnd.refl_ratio = 1.0;
    // Impedance of the optional second medium, needed by perfect and finite grounds alike. With
    // the option off, eta_second keeps its earlier value.
    auto second_medium = [&] {
        if (gnd.second_option == 0) return;
        convert_conductivity(gnd.second_sigma, omega);
        gnd.eta_second =
            constn.eta0 / std::sqrt(complex(gnd.second_epsr, -gnd.second_sigma / (omega * constn.eps0)));
    };
    if (gnd.ground_type == 1) {
        write(kListing, "(42X,'PERFECT GROUND')");
        second_medium();
    } else {
        convert_conductivity(setgn.sigma_ground, omega);
        const complex eps_g(setgn.epsr_ground, -setgn.sigma_ground / (omega * constn.eps0));
        // eta0 / sqrt(0) would enter every kernel: a finite ground needs its constants.
        if (std::abs(eps_g) == 0.0) {
            write_line(kListing,
                       " SETGND: ERROR - FINITE GROUND WITH ZERO DIELECTRIC CONSTANT AND CONDUCTIVITY");
            stop();
        }
        const complex r2 = std::sqrt(eps_g);
        gnd.eps_ground = eps_g;
        gnd.k_ground = omega * r2 / constn.clight;
        gnd.eta_ground = constn.eta0 / r2;
        second_medium();
        if (gnd.radial_count > 0) {
            write(kListing, "(40X,'RADIAL WIRE GROUND SCREEN')");
            write(kListing, "(40X,I5,' WIRES')", gnd.radial_count);
            write(kListing, "(40X,'WIRE LENGTH=',0PF8.2,' METERS')", gnd.radial_length);
            write(kListing, "(40X,'WIRE RADIUS=',1PE10.3,' METERS')", gnd.radial_radius);
            // The heading is completed by the ground constants that medium_lines prints after the
            // model line.
            write(kListing, "(40X,'MEDIUM UNDER SCREEN -')");
        }
        // GN2 hook: the Sommerfeld ground's tables come before its model line.
        if (gnd.ground_type == 2) {
            const complex ku2 = gnd.k_upper * gnd.k_upper, kg2 = gnd.k_ground * gnd.k_ground;
            // The squared wavenumbers share the factor (omega/clight) squared, so this equals the
            // same ratio of permittivities: 9 below 1 gives 8/10 = 0.8.
            gnd.refl_ratio = (kg2 - ku2) / (kg2 + ku2);
            gn2_setgnd(eps_g, eps_u);
            write(kListing, "(40X,'FINITE GROUND.  SOMMERFELD SOLUTION GN2')");
        } else if (gnd.ground_type == 3) {
            const complex ku2 = gnd.k_upper * gnd.k_upper, kg2 = gnd.k_ground * gnd.k_ground;
            gnd.refl_ratio = (kg2 - ku2) / (kg2 + ku2);
            // The saddle-point forms beyond the GN3 tables read the two media here.
            gparm.ground_k = constn.twopi * r2;
            // These wavenumbers go with lengths in free-space wavelengths, unlike the per-metre
            // ones in gnd: a permittivity of 9 gives 6 pi, about 18.85.
            gparm.ground_k_sq = gparm.ground_k * gparm.ground_k;
            gparm.upper_k = constn.twopi * r;
            gparm.upper_k_sq = gparm.upper_k * gparm.upper_k;
            write(kListing, "(40X,'FINITE GROUND.  SOMMERFELD SOLUTION GN3')");
        } else {
            write(kListing, "(40X,'FINITE GROUND.  REFLECTION COEFFICIENT APPROXIMATION')");
        }
        medium_lines(setgn.epsr_ground, setgn.sigma_ground, eps_g);
    }
    // Reached only with a ground present; an upper medium other than vacuum is listed after the
    // ground's own lines.
    if (std::abs(eps_u - 1.0) > sp(1e-6f)) {
        write_line(kListing, "");
        write(kListing, "(40X,'UPPER MEDIUM:')");
        medium_lines(setgn.epsr_upper, setgn.sigma_upper, eps_u);
    }
    // GN3 hook: its table provider runs after the whole environment block.
    if (gnd.ground_type == 3 && gnd.ground_flag == 2) gndino3(gnd.eps_ground, 21);
}

}  // namespace qir42
