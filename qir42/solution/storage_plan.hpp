// Storage planning of the interaction matrix: which of the five storage cases holds it
// (in core whole, in core by symmetric section, on scratch file in column blocks, by
// sections factored in core, by sections in column blocks), the column blocking, and
// the symmetry matrix ssx; and, with a numerical Green's function, where the new
// matrix parts B, C and D go. Decisions go to matpar.
//
// Every count product is formed in 64 bits: a 32-bit product that wraps would pass a
// matrix as fitting in core and the fill would run past cm. A plan whose sizes or
// positions cannot be held in the plan's 4-byte members stops with the storage error.
#pragma once

#include <cstdint>

namespace qir42 {

// nrow: unknowns per symmetric section; ncol: all unknowns; limit: iresrv; reserve:
// elements kept free for a later NGF; ipsym < 0 rotational symmetry. The plan alone,
// whatever the disk holds.
void plan_matrix_storage(int nrow, int ncol, std::int64_t limit, std::int64_t reserve, int ipsym);

// The plan, then, for a matrix on scratch files, the check that the working
// directory's disk can hold them.
void fblock(int nrow, int ncol, std::int64_t limit, std::int64_t reserve, int ipsym);

// neq: unknowns of the stored structure; neq2: new unknowns; outputs: 1-based positions
// in cm of parts B, C, D and of the area after the stored matrix.
void fbngf(int neq, int neq2, std::int64_t limit, int& ib11, int& ic11, int& id11, int& work_start);

}  // namespace qir42
