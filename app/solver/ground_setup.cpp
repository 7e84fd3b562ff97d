// ANTENNA ENVIRONMENT: free space, perfect ground, or a finite ground by reflection
// coefficients (optionally under a radial-wire screen) or by the Sommerfeld grids.
#include "solver/ground_setup.hpp"

#include "solver/math.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

// The kernels and the image pass know only the medium above the ground: a segment or patch
// below the surface would be computed with the upper medium's wave number and an image on
// the wrong side, which gives a plausible-looking but meaningless answer. Such structures
// are refused. Ends on the surface (within the connection tolerance) are fine.
void refuse_buried_structure(RunState& state) {
    const GeometryStore& g = state.geometry;
    for (int i = 0; i < g.n; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const real drop = g.salp[k] < 0 ? -g.salp[k] : g.salp[k];
        const real lowest = g.z[k] - drop * g.si[k] / 2;
        if (lowest < real(-0.001) * g.si[k]) {
            state.print(
                "\n  GROUND ERROR -- SEGMENT %d LIES BELOW THE GROUND SURFACE;"
                "\n  WIRES IN THE GROUND CANNOT BE MODELLED BY THIS SOLVER",
                i + 1);
            solver_stop(state, -1);
        }
    }
    for (int p = 0; p < g.m; ++p) {
        if (g.patch_z[static_cast<std::size_t>(p)] < 0) {
            state.print(
                "\n  GROUND ERROR -- PATCH %d LIES BELOW THE GROUND SURFACE;"
                "\n  SURFACES IN THE GROUND CANNOT BE MODELLED BY THIS SOLVER",
                p + 1);
            solver_stop(state, -1);
        }
    }
}

}  // namespace

void antenna_environment(RunState& state) {
    RunSettings& s = state.settings;
    SolutionState& sol = state.solution;
    FieldEnvironment& env = sol.environment;
    env.approximate_integration_distance = s.approximate_integration_distance;
    env.extended_kernel = s.extended_kernel;
    env.ground_kind = s.ground_kind;
    env.ground_type = s.ground_type;
    env.radial_count = s.radial_count;

    state.print("\n\n\n                            -------- ANTENNA ENVIRONMENT --------");
    if (s.ground_kind == 1) {
        state.print("\n                            FREE SPACE");
        env.ground_zrati = s.ground_zrati;
        return;
    }
    env.ground_frati = complex(1, 0);
    if (s.ground_type == 1) {
        state.print("\n                            PERFECT GROUND");
        env.ground_zrati = s.ground_zrati;
        refuse_buried_structure(state);
        return;
    }
    // A negative conductivity is the imaginary part of the dielectric constant at this
    // frequency; the conductivity it stands for is kept for the later frequencies.
    if (s.ground_sigma < 0) s.ground_sigma = s.ground_sigma / (real(-59.96) * s.wavelength);
    sol.ground_epsc = complex(s.ground_epsr, -real(59.96) * s.wavelength * s.ground_sigma);
    s.ground_zrati = real(1) / csqrt(sol.ground_epsc);
    env.ground_zrati = s.ground_zrati;
    sol.gw_u = s.ground_zrati;
    sol.gw_u2 = s.ground_zrati * s.ground_zrati;

    if (s.radial_count != 0) {
        env.screen_length_wl = s.screen_length / s.wavelength;
        env.screen_t1 = complex(0, 2367.067) / static_cast<real>(s.radial_count);
        env.screen_t2 = s.screen_wire_radius / s.wavelength * static_cast<real>(s.radial_count);
        state.print(
            "\n                            RADIAL WIRE GROUND SCREEN\n                            %d WIRES\n"
            "                            WIRE LENGTH: %8.2f METERS\n                            WIRE RADIUS: "
            "%10.3E METERS",
            s.radial_count, pd(s.screen_length), pd(s.screen_wire_radius));
        state.print("\n                            MEDIUM UNDER SCREEN -");
    }

    if (s.ground_type == 2) {
        const complex epscf = sommerfeld_grid_epscf(state);
        env.ground_frati = (sol.ground_epsc - real(1)) / (sol.ground_epsc + real(1));
        const std::complex<long double> d =
            (std::complex<long double>(epscf) - std::complex<long double>(sol.ground_epsc)) /
            std::complex<long double>(sol.ground_epsc);
        if (std::abs(d) >= 0.001L) {
            state.print(
                "\n ERROR IN GROUND PARAMETERS -\n COMPLEX DIELECTRIC CONSTANT FROM FILE IS: %12.5E%+12.5Ej\n"
                "                                REQUESTED: %12.5E%+12.5Ej",
                pd(epscf.real()), pd(epscf.imag()), pd(sol.ground_epsc.real()), pd(sol.ground_epsc.imag()));
            solver_stop(state, -1);
        }
        state.print("\n                            FINITE GROUND - SOMMERFELD SOLUTION");
    } else {
        state.print("\n                            FINITE GROUND - REFLECTION COEFFICIENT APPROXIMATION");
    }
    state.print(
        "\n                            RELATIVE DIELECTRIC CONST: %.3f\n                            "
        "CONDUCTIVITY: "
        "%10.3E MHOS/METER\n                            COMPLEX DIELECTRIC CONSTANT: %11.4E%+11.4Ej",
        pd(s.ground_epsr), pd(s.ground_sigma), pd(sol.ground_epsc.real()), pd(sol.ground_epsc.imag()));
    refuse_buried_structure(state);
}

}  // namespace qir2c::QIR2C_BUILD
