// The numerical Green's function (NGF) file: a structure whose matrix is filled and
// factored, saved with its geometry, loads, sheaths, ground data, storage plan,
// symmetry matrix, pivots and comments (gfout, after a WG card), and read back as the
// first card of a later geometry section (gfil, for a GF card), so that only the
// interactions of new wires and patches need computing.
//
// The file is written under a temporary name in the same directory and renamed into
// place once complete, so a failed write never leaves half a file under the name a later
// run reads. A read never trusts the file: every count is checked against the others and
// against the record lengths before anything is allocated, and a file that fails in both
// the current and the older layout (4-byte IMAT) ends the run with "Error reading NGF
// file".
#pragma once

#include <cstdint>
#include <string>

namespace qir42 {

// The longest record gfout would write for the structure and storage plan in hand, in
// bytes. A record longer than 2^31 - 1 bytes cannot carry its length.
std::int64_t ngf_largest_record();

// name: the WG card's text (blank: "NGFD.QIR"). Writes the file, leaves it open on unit
// 20 and prints its two lines.
void gfout(const std::string& name);

// print_flag: the GF card's I1 (non-zero prints the table of segment ends); name: its
// 80-character text. Reads the file into the model and the solver state and prints the
// file box.
void gfil(int print_flag, const std::string& name);

}  // namespace qir42
