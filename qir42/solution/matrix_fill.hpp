// Interaction matrix fill: block of columns by block of columns, in cm or on scratch
// unit 11. The matrix holds sources along the rows and equations (observation
// points) along the columns; with symmetry only the first section's equations are
// filled and the rows are transformed into section space.
#pragma once

#include "qir42/common/array.hpp"

namespace qir42 {

// nrow: rows of cm (neq); cm: the array; unit: the scratch unit of cases 3 to 5.
void cmset(int nrow, complex* cm, int unit);

// Wire source J on observation segments i1 .. i2, added (mode 1) into column
// i - i1 + 1 of cm (leading dimension r1) at the source unknowns of segj_mod.
void cmww(int j, int i1, int i2, complex* cm, int r1);

// Rows of `columns` columns of cm (leading dimension nrow) from source order into the
// section space of k_sections sections of q unknowns (ssx; row and column 1 as ones).
void symmetry_transform(complex* cm, int nrow, int q, int k_sections, int columns);

}  // namespace qir42
