#pragma once
// Runs deck text (no comment cards) through the geometry and command sections of one
// solver build and hands back the solution the run ended with, so that a test can hold
// the double and the extended build side by side.

#include <complex>
#include <string>
#include <vector>

namespace precision_probe {

struct Result {
    int status = 0;
    std::vector<std::complex<double>> currents;  // segment centre currents over wavelength
    std::complex<double> impedance;
    double input_power = 0;
};

Result run_double(const std::string& deck);
Result run_extended(const std::string& deck);

}  // namespace precision_probe
