// The GN3 ground-table file (SOMGN3D.QIR, SOMGN3D1.QIR, ... on the GN2 generation
// counter) and the GN3 section of a numerical Green's function file.
//
// gndino3 makes the table set fit a ground: tables in memory stay while the ground and
// the upper medium match, else the next generation of the file is read. Tables built
// later are appended group by group, each flushed, so a run killed during a long build
// loses at most the table in hand. An append never follows a group that could not be
// read: the file is then written again under a temporary name (header and the complete
// families and half-families in memory) and renamed into place, and appending goes on
// from there. A half-family counts as read only when both of its tables were.
//
// Writing is suppressed for the base name "NOFILE" in every generation, and no file is
// read or written while the upper medium is not vacuum (the header records the ground
// alone).
#pragma once

#include "qir42/common/array.hpp"
#include "qir42/common/record_file.hpp"

namespace qir42 {

// Table file on unit 21 (the ground set-up calls it per frequency for GN 3).
void gndino3(complex epsc, int unit);
// The GN3 section of an NGF file, read from the current position of the open file up
// to its end record; stops on a section that does not fit the ground.
void gndino3(sequential_file& file, complex epsc);
// Appends table (i, j) to the table file, creating the file first when none is open.
void sehwritetable(int i, int j);
// Writes the GN3 section (header with the current ground permittivity,
// every built table in family order, end record) on an open NGF file.
bool gn3out(sequential_file& file);
// The record group of table (i, j).
bool sehwritetabngf(sequential_file& file, int i, int j);
// Lists the tables written since the last report (EN and NX cards) and clears the list.
void gn3tabwrite();

// Forgets the file state and the tables in memory (tests, and a new process's start).
void gn3_file_reset();

}  // namespace qir42
