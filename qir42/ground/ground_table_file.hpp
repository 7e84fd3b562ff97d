// The GN2 ground-table file and the provider that makes GN2 data current for a ground
// permittivity: kept in memory when they match, else read from the generation-named
// file (SOMD.QIR, SOMD1.QIR, ...), else computed and written. A damaged or foreign file
// is never trusted: every count and record length is checked, and any failure leads to
// computing the tables again. A new file is written under a temporary name in the same
// directory and renamed into place, so no reader meets half a file.
#pragma once

#include <string>

#include "qir42/common/array.hpp"
#include "qir42/common/record_file.hpp"

namespace qir42 {

// The generation name for file_generation (and advances file_generation).
std::string next_table_name();
// The name the rule gives for a base name and generation n (n <= 0: the base name).
std::string generation_name(const std::string& base, int n);

void gndino(complex epsc, int iunit);
// Writes records 1 to 4e.
bool gndout(sequential_file& file);
// Writes a complete new file called name; stops when it cannot.
void gndnew(int iunit, const std::string& name);
// Reads records 1 to 4e into temporaries and, when every count and length is sound and
// the permittivity matches within 1e-3, makes them current. 0 success, 1 wrong format,
// 2 permittivity mismatch in record 1, 3 mismatch in record 3 (file_epsc receives the
// file's value).
int gndread(sequential_file& file, complex epsc, complex& file_epsc);
// The wave-number constants of the Sommerfeld evaluation and its asymptotic form for a
// ground of relative permittivity epsc under vacuum.
void gn2_wave_numbers(complex epsc);
// The values of the evaluation that follow from the current GN2 data (no file access).
void gn2_derive();

}  // namespace qir42
