// Solution of one excitation, the network equations of two-ports, transmission lines
// and current sources condensed onto the factored structure, and the tables of the
// network connection points and the ANTENNA INPUT PARAMETERS.
#pragma once

#include <utility>
#include <vector>

#include "qir42/common/array.hpp"

namespace qir42 {

// cur: the right-hand side on entry, the currents on return.
void netwk(array1<complex>& cur);

// Network equations and solution; iflag: the network-solution flag of netcx.
void netsol(array1<complex>& cur, int iflag);

// Two-port admittances of the transmission lines at the current frequency.
void settlx();

// The applied-field voltage sources the network equations see (nvsora and their
// voltages): segment and voltage of each, in this order.
void set_network_voltage_sources(const std::vector<std::pair<int, complex>>& sources);

// Equation number of a connection segment and its voltage-source index (0 if none).
void ntsort(int iseg, int& ieq, int& ivs);

}  // namespace qir42
