// The Sommerfeld ground of the current frequency: its grids from the process cache (computed
// on a miss), kept as the run's current grids, and the ground correction the fill adds
// with them.
#include "solver/ground_interaction.hpp"
#include "solver/ground_setup.hpp"
#include "solver/shared/ground_grid_cache.hpp"
#include "solver/shared/solver_exit.hpp"
#include "solver/shared/sommerfeld_failure.hpp"

namespace qir2c::QIR2C_BUILD {

complex sommerfeld_grid_epscf(RunState& state) {
    const RunSettings& s = state.settings;
    SolutionState& sol = state.solution;
    try {
        state.ground_grid =
            ground_grid_get(static_cast<double>(s.ground_epsr), static_cast<double>(s.ground_sigma),
                            static_cast<double>(s.frequency_mhz));
    } catch (const SommerfeldFailure& failure) {
        // The message is on standard error already; the run (or frequency job) ends the way
        // every other fatal condition ends it.
        throw RunUnwind{failure.status()};
    }

    // The run's interpolation cursor holds cubic coefficients taken from the grids it last
    // read; with other grids current they would be another ground's (or frequency's) values.
    state.ground_grid_cursor = GridCursor{};

    SommerfeldGround ground;
    ground.grid = state.ground_grid;
    ground.layout = state.ground_grid_layout;
    ground.gw_u = sol.gw_u;
    ground.gw_u2 = sol.gw_u2;
    ground.frati = (sol.ground_epsc - real(1)) / (sol.ground_epsc + real(1));
    ground.element_count = state.geometry.n + state.geometry.m;
    ground.listing = state.listing.get();
    state.sommerfeld_interaction = std::make_shared<const SommerfeldGroundInteraction>(std::move(ground));
    sol.environment.ground_interaction = state.sommerfeld_interaction.get();
    return from_double(state.ground_grid->epscf);
}

}  // namespace qir2c::QIR2C_BUILD
