#pragma once
// Structure impedance loading of one frequency: the LD table becomes one complex impedance
// per segment (ohms per wavelength of wire) and the STRUCTURE IMPEDANCE LOADING section of
// the listing. A bad load card stops the run.

#include "solver/run_state.hpp"

namespace qir2c::QIR2C_BUILD {

void structure_loading(RunState& state);

// One row of the loading table; zero values are written as blank fields.
void print_load_row(RunState& state, int tag, int first, int last, const char* circuit, real resistance,
                    real inductance, real capacitance, real z_real, real z_imag, real conductivity);

// Internal impedance of a round wire of conductivity sigma (S/m) and radius b (wavelengths)
// at the wavelength lambda (metres).
complex wire_internal_impedance(real sigma, real b, real lambda);

}  // namespace qir2c::QIR2C_BUILD
