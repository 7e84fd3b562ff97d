// The records of a GN3 table set as they lie in the ground-table file and in the GN3
// section of a numerical Green's function file: a three-record header (mark and ground
// permittivity, band and table limits, requested table types) and one record group per
// table. Reading never trusts the file: every record length, table address, count and
// grid is checked and a group is made current only when all of it is sound, so a
// foreign, damaged or truncated file costs a recomputation and never a crash.
#pragma once

#include "qir42/common/array.hpp"
#include "qir42/common/record_file.hpp"

namespace qir42 {

constexpr int kGn3Mark = 12121;
constexpr int kGn3SecondMark = 12345;
constexpr int kGn3EndMark = 9999;

// The value array of table (i, j), and its branch-cut index (null for family a).
array1<complex>& gn3_table_values(int i, int j);
array4<std::int8_t>* gn3_table_index(int i, int j);

bool write_gn3_header(sequential_file& file, complex eps);
bool write_gn3_group(sequential_file& file, int i, int j);
bool write_gn3_end(sequential_file& file);

enum class gn3_read_status {
    ok,           // the record or group was read and made current
    end_of_file,  // clean end before a header or group
    end_mark,     // the six-9999 end record
    damaged,      // a record of the wrong length or content, or a file cut inside a record
    truncated,    // the file ends inside a group
};

// H1: the two marks and the permittivity (not checked here).
gn3_read_status read_gn3_mark(sequential_file& file, int& mark, int& second, complex& eps);
// H2 and H3 into the table limits and requested types.
gn3_read_status read_gn3_limits(sequential_file& file);
// One record group; on ok, code receives 10 i + j.
gn3_read_status read_gn3_group(sequential_file& file, int& code);

}  // namespace qir42
