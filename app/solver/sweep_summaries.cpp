/*
 * Turns the flat normalisation_buffer of a finished sweep back into listing rows and recomputes
 * the angle or frequency that belongs to each row. The receiving table reads one value per
 * direction and divides it by the largest; the impedance table reads four values per frequency and
 * divides by impedance_normalisation. The buffer carries no labels, so both tables depend on it
 * having been filled in the order in which they step. Printing receiving patterns also moves the
 * incidence angle in the shared settings, while the impedance table leaves the settings untouched.
 */
#include "solver/sweep_summaries.hpp"

#include <algorithm>

#include "solver/excitation.hpp"
#include "solver/math.hpp"

namespace qir2c::QIR2C_BUILD {

void print_receiving_pattern(RunState& state) {
    RunSettings& s = state.settings;
    const std::vector<real>& buf = s.normalisation_buffer;
    const std::size_t count = static_cast<std::size_t>(std::max(0, s.receive_theta_count)) *
                              static_cast<std::size_t>(std::max(0, s.receive_phi_count));
    // The table reads only values the sweep could store.
    const std::size_t held = std::min(count, buf.size());
    // The peak becomes the factor, so the strongest direction prints as magnitude 1 and 0 dB. An
    // empty buffer gives 0, which is never used as a divisor because the rows then take v = 0
    // directly.
    real factor = held > 0 ? buf[0] : real(0);
    if (count >= 2)
        for (std::size_t k = 0; k < held; ++k) factor = std::max(factor, buf[k]);
    state.print(
        "\n\n\n                     ---- NORMALIZED RECEIVING PATTERN ----\n                      "
        "NORMALIZATION "
        "FACTOR: %11.4E\n                      ETA: %7.2f DEGREES\n                      TYPE: %s\n          "
        "           "
        " AXIAL RATIO: %6.3f\n                      SEGMENT No: %d\n\n                      THETA     PHI    "
        "   ---- "
        "PATTERN ----\n                      (DEG)    (DEG)       DB     MAGNITUDE",
        pd(factor), pd(s.excitation_params[2]), polarisation_name(s.excitation_type),
        pd(s.excitation_params[5]), state.solution.work.receive_segment);
    real phi = s.receive_phi_start;
    for (int j = 0; j < s.receive_phi_count; ++j) {
        for (int i = 0; i < s.receive_theta_count; ++i) {
            // Theta runs fastest: with 3 thetas, j = 2 and i = 1 read entry 7. Directions past the
            // end of the buffer still get a row, with magnitude 0.
            const std::size_t at =
                static_cast<std::size_t>(j) * static_cast<std::size_t>(s.receive_theta_count) +
                static_cast<std::size_t>(i);
            const real v = at < buf.size() ? buf[at] / factor : real(0);
            // The floor keeps zero out of the logarithm. A magnitude of 0.1 prints as -20 dB.
            const real db = v < real(1e-20) ? real(-999.99) : 20 * dlog10(v);
            state.print("\n                    %7.2f  %7.2f   %7.2f  %11.4E", pd(s.excitation_params[0]),
                        pd(phi), pd(db), pd(v));
            s.excitation_params[0] += s.excitation_params[3];
        }
        // Theta was advanced in the settings themselves, so it must go back to the start before
        // the next phi row; this also leaves it there on return.
        s.excitation_params[0] = s.receive_theta_start;
        phi += s.excitation_params[4];
    }
}

void print_impedance_table(RunState& state) {
    const RunSettings& s = state.settings;
    int segment = 0;
    // Only one segment fits in the heading: the last slope source wins over any voltage source,
    // and 0 means there is neither.
    if (s.slope_source_count() > 0) {
        segment = s.slope_sources.back().segment;
    } else if (s.voltage_source_count() > 0) {
        segment = s.voltage_sources.back().segment;
    }
    state.print(
        "\n\n\n                             -------- INPUT IMPEDANCE DATA --------\n                         "
        "             "
        "SOURCE SEGMENT No: %d\n                                   NORMALIZATION FACTOR:%12.5E\n\n           "
        "   "
        "----------- UNNORMALIZED IMPEDANCE ----------    ------------ NORMALIZED IMPEDANCE -----------\n    "
        "  FREQ    "
        "RESISTANCE    REACTANCE    MAGNITUDE    PHASE    RESISTANCE    REACTANCE    MAGNITUDE    PHASE\n    "
        "   MHz  "
        "     OHMS         OHMS         OHMS     DEGREES       OHMS         OHMS         OHMS     DEGREES",
        segment, pd(s.impedance_normalisation));
    // frequency_mhz is taken as the last frequency of the sweep, so the first is found by undoing
    // count - 1 steps. Five frequencies ending at 160 with a factor of 2 start at 160 / 16 = 10;
    // ending at 14 with an added step of 1, they also start at 10.
    real f = s.frequency_mhz;
    if (s.frequency_step_kind == 1) {
        f = s.frequency_mhz / dpow(s.frequency_step, real(s.frequency_count - 1));
    } else {
        f = s.frequency_mhz - real(s.frequency_count - 1) * s.frequency_step;
    }
    const real nrm = s.impedance_normalisation;
    for (int k = 0; k < s.frequency_count; ++k) {
        // Each frequency owns four consecutive values: resistance, reactance, magnitude and phase.
        // The table ends at the first incomplete group. The phase is printed unchanged in both
        // halves, since dividing by a real factor is meant for the first three only.
        const std::size_t at = 4 * static_cast<std::size_t>(k);
        if (at + 3 >= s.normalisation_buffer.size()) break;
        const real* e = &s.normalisation_buffer[at];
        state.print("\n %9.3f   %11.4E  %11.4E  %11.4E  %7.2f   %11.4E  %11.4E  %11.4E  %7.2f", pd(f),
                    pd(e[0]), pd(e[1]), pd(e[2]), pd(e[3]), pd(e[0] / nrm), pd(e[1] / nrm), pd(e[2] / nrm),
                    pd(e[3]));
        f = s.frequency_step_kind == 1 ? f * s.frequency_step : f + s.frequency_step;
    }
    state.print("\n\n\n");
}

}  // namespace qir2c::QIR2C_BUILD
