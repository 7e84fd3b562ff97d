// Interaction matrix fill: block of columns by block of columns, in cm or on scratch
// unit 11. The matrix holds sources along the rows and equations (observation
// points) along the columns; with symmetry only the first section's equations are
// filled and the rows are transformed into section space.
#pragma once

#include <cstdint>

#include "qir42/common/array.hpp"

namespace qir42 {

// nrow: rows of cm (neq); cm: the array; unit: the scratch unit of cases 3 to 5. A
// matrix on file in several blocks is filled several blocks at a time in two sets of
// the fill's own, as many as fit in 16 MiB each, one set written behind the other's
// fill; the records are the same bits as when the blocks take turns in cm.
void cmset(int nrow, complex* cm, int unit);

namespace fill_detail {
// cmset with sets of per_set blocks (fewer when memory is short; 0: cm alone).
void cmset_in_sets(int nrow, complex* cm, int unit, int per_set);
}  // namespace fill_detail

// Storage mode of the kernels: 1 adds element (r, c) to cm(r, c); 0 stores the
// transpose, cm(c, r); 2 adds to cm(r, c) while r <= r1, else to b2(r - r1, c).
struct fill_target {
    complex* cm;
    int r1;
    complex* b2;
    int r2;
    int mode;
    void add(std::int64_t r, std::int64_t c, complex v) const { at(r, c) += v; }
    void set(std::int64_t r, std::int64_t c, complex v) const { at(r, c) = v; }
    complex& at(std::int64_t r, std::int64_t c) const {
        if (mode == 0) return cm[(c - 1) + (r - 1) * r1];
        if (mode == 2 && r > r1) return b2[(r - r1 - 1) + (c - 1) * r2];
        return cm[(r - 1) + (c - 1) * r1];
    }
};

// Wire source j on observation segments i1 .. i2 (column i - i1 + 1), at the source
// unknowns of the junction list in segj_mod.
void cmww(int j, int i1, int i2, const fill_target& out);

// Wire source j on patch observation indices i1 .. i2 (counted within the patch
// unknowns); out offset to the first patch column.
void cmws(int j, int i1, int i2, const fill_target& out);

// Patch sources j1 .. j2 on observation segments i1 .. i2; cq offset to the row of the
// first patch unknown of the section (two rows per patch), b2 the whole array for the
// junction terms of wires joined to a patch, so a segment-number offset of those
// terms, r1 the row count. mode 0 stores transposes; a negative mode adds only the
// junction term of segment j1 to b2 (row j1 - i1 + 1, column jco of the last entry).
void cmsw(int j1, int j2, int i1, int i2, complex* cq, complex* b2, int so, int r1, int mode);

// Patch sources j1 .. j2 on patch observation indices i1 .. i2; cq offset to the first
// patch row of the section and the first patch column; elements stored (mode 0:
// transposed).
void cmss(int j1, int j2, int i1, int i2, complex* cq, int r1, int mode);

// Rows of `columns` columns of cm (leading dimension nrow) from source order into the
// section space of k_sections sections of q unknowns (ssx; row and column 1 as ones).
void symmetry_transform(complex* cm, int nrow, int q, int k_sections, int columns);

}  // namespace qir42
