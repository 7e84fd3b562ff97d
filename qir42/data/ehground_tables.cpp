// The 17 allocation operations of the GN3 table storage, generated from one table.
#include "qir42/data/ehground_tables.hpp"

#include <string>

#include "qir42/data/module_storage.hpp"

namespace qir42 {

namespace {

using values_member = array1<complex> ehground_tables_module::*;
using index_member = array4<std::int8_t> ehground_tables_module::*;

// One row per table (i, j): its value array, its index array (families b to d) and the
// name that its messages use ("TABA1" -> ALLOC_EHGND_TABA1, SITA1, INDXTBCA1).
struct table_row {
    // 1 to 4 for families a to d; together with table it is the 1-based index into the grid
    // description arrays.
    int family;
    int table;
    // A pointer to member rather than an address, so the row names a field and is applied to the
    // global instance in allocate_table.
    values_member values;
    // Null for family a, which has no index arrays; allocate_table stops early on it.
    index_member index;
    const char* name;
};

using M = ehground_tables_module;
// Row order is part of the contract: the wrappers below pass literal row numbers. Family a takes
// rows 0..4, b 5..8, c 9..12 and d 13..16, so inserting or moving a row means renumbering the
// wrappers.
constexpr table_row tables[] = {
    {1, 1, &M::sita1, nullptr, "A1"},       {1, 2, &M::sita2, nullptr, "A2"},
    {1, 3, &M::sita3, nullptr, "A3"},       {1, 4, &M::sita4, nullptr, "A4"},
    {1, 5, &M::sita5, nullptr, "A5"},       {2, 1, &M::sitb1, &M::indxtbcb1, "B1"},
    {2, 2, &M::sitb2, &M::indxtbcb2, "B2"}, {2, 3, &M::sitb3, &M::indxtbcb3, "B3"},
    {2, 4, &M::sitb4, &M::indxtbcb4, "B4"}, {3, 1, &M::sitc1, &M::indxtbcc1, "C1"},
    {3, 2, &M::sitc2, &M::indxtbcc2, "C2"}, {3, 3, &M::sitc3, &M::indxtbcc3, "C3"},
    {3, 4, &M::sitc4, &M::indxtbcc4, "C4"}, {4, 1, &M::sitd1, &M::indxtbcd1, "D1"},
    {4, 2, &M::sitd2, &M::indxtbcd2, "D2"}, {4, 3, &M::sitd3, &M::indxtbcd3, "D3"},
    {4, 4, &M::sitd4, &M::indxtbcd4, "D4"},
};

void allocate_table(int row, int nrh, int nzz, int nzp, int type) {
    const table_row& t = tables[row];
    ehground_tables_module& e = ehground_tables;
    // Records the grid size and type next to the storage, so that the description matches the
    // array requested below.
    e.nrha(t.family, t.table) = nrh;
    e.nzza(t.family, t.table) = nzz;
    e.nzpa(t.family, t.table) = nzp;
    e.itabtype(t.family, t.table) = type;
    const std::string prefix = std::string(" ALLOC_EHGND_TAB") + t.name + ": Error allocating ";
    // 12 or 36 values per grid point, the point count formed in 64 bits.
    const std::int64_t points = static_cast<std::int64_t>(nrh) * nzz * nzp;
    // A grid of 10 by 8 by 5 has 400 points, which gives 14400 values for type 3 and 4800 for any
    // other type.
    const std::int64_t per_point = type == 3 ? 36 : 12;
    array1<complex>& values = e.*(t.values);
    values.release();
    // Tests against the larger factor, 36, whatever the type, so that the multiplication by
    // per_point stays within 64 bits.
    const bool representable = points <= 0 || points <= INT64_MAX / 36;
    if (!representable) allocation_failed(prefix + "SIT" + t.name);
    // A zero or negative point count becomes a request for no values.
    allocate_or_stop(values, prefix + "SIT" + t.name, points > 0 ? points * per_point : 0);
    if (t.index == nullptr) return;
    array4<std::int8_t>& index = e.*(t.index);
    index.release();
    // Type 3 needs 12 index entries per grid point, 4800 for the 400-point grid above.
    if (type == 3) {
        allocate_or_stop(index, prefix + "INDXTBC" + t.name, nrh, nzz, nzp, 12);
    } else {
        // Other types get a single element, so the index array is still allocated but takes almost
        // no room.
        allocate_or_stop(index, prefix + "INDXTBC" + t.name, 1, 1, 1, 1);
    }
}

}  // namespace

// Family a has no type argument: A1 is type 1 and A2 to A5 are type 2, so each gets 12 values per
// point.
void alloc_ehgnd_taba1(int nrh, int nzz, int nzp) { allocate_table(0, nrh, nzz, nzp, 1); }
void alloc_ehgnd_taba2(int nrh, int nzz, int nzp) { allocate_table(1, nrh, nzz, nzp, 2); }
void alloc_ehgnd_taba3(int nrh, int nzz, int nzp) { allocate_table(2, nrh, nzz, nzp, 2); }
void alloc_ehgnd_taba4(int nrh, int nzz, int nzp) { allocate_table(3, nrh, nzz, nzp, 2); }
void alloc_ehgnd_taba5(int nrh, int nzz, int nzp) { allocate_table(4, nrh, nzz, nzp, 2); }
// From family b on the caller chooses the type, which decides both the value count and the shape
// of the index array.
void alloc_ehgnd_tabb1(int nrh, int nzz, int nzp, int type) { allocate_table(5, nrh, nzz, nzp, type); }
void alloc_ehgnd_tabb2(int nrh, int nzz, int nzp, int type) { allocate_table(6, nrh, nzz, nzp, type); }
void alloc_ehgnd_tabb3(int nrh, int nzz, int nzp, int type) { allocate_table(7, nrh, nzz, nzp, type); }
void alloc_ehgnd_tabb4(int nrh, int nzz, int nzp, int type) { allocate_table(8, nrh, nzz, nzp, type); }
void alloc_ehgnd_tabc1(int nrh, int nzz, int nzp, int type) { allocate_table(9, nrh, nzz, nzp, type); }
void alloc_ehgnd_tabc2(int nrh, int nzz, int nzp, int type) { allocate_table(10, nrh, nzz, nzp, type); }
void alloc_ehgnd_tabc3(int nrh, int nzz, int nzp, int type) { allocate_table(11, nrh, nzz, nzp, type); }
void alloc_ehgnd_tabc4(int nrh, int nzz, int nzp, int type) { allocate_table(12, nrh, nzz, nzp, type); }
void alloc_ehgnd_tabd1(int nrh, int nzz, int nzp, int type) { allocate_table(13, nrh, nzz, nzp, type); }
void alloc_ehgnd_tabd2(int nrh, int nzz, int nzp, int type) { allocate_table(14, nrh, nzz, nzp, type); }
void alloc_ehgnd_tabd3(int nrh, int nzz, int nzp, int type) { allocate_table(15, nrh, nzz, nzp, type); }
void alloc_ehgnd_tabd4(int nrh, int nzz, int nzp, int type) { allocate_table(16, nrh, nzz, nzp, type); }

// Turns a table number known only at run time into a call of the matching wrapper. i and j are not
// checked, so they must lie in the ranges given in the header.
void alloc_ehgnd_table(int i, int j, int nrh, int nzz, int nzp, int type) {
    using family_a = void (*)(int, int, int);
    using family_bcd = void (*)(int, int, int, int);
    static constexpr family_a a[5] = {alloc_ehgnd_taba1, alloc_ehgnd_taba2, alloc_ehgnd_taba3,
                                      alloc_ehgnd_taba4, alloc_ehgnd_taba5};
    // Rows start at family b, hence i - 2 in the lookup. For i = 3, j = 2 it picks bcd[1][1],
    // alloc_ehgnd_tabc2, which uses row 10.
    static constexpr family_bcd bcd[3][4] = {
        {alloc_ehgnd_tabb1, alloc_ehgnd_tabb2, alloc_ehgnd_tabb3, alloc_ehgnd_tabb4},
        {alloc_ehgnd_tabc1, alloc_ehgnd_tabc2, alloc_ehgnd_tabc3, alloc_ehgnd_tabc4},
        {alloc_ehgnd_tabd1, alloc_ehgnd_tabd2, alloc_ehgnd_tabd3, alloc_ehgnd_tabd4},
    };
    if (i == 1) {
        a[j - 1](nrh, nzz, nzp);
    } else {
        bcd[i - 2][j - 1](nrh, nzz, nzp, type);
    }
}

}  // namespace qir42
