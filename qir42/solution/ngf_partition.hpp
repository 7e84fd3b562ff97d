// The partitioned solution beside a numerical Green's function file. The stored
// structure's factored matrix A stays as read; the new wires and patches, and the old
// segments and patches they join, bring neq2 new unknowns, and the system
//
//        [ A  B ] [x1]   [e1]      old equations, old unknowns first
//        [ C  D ] [x2] = [e2]
//
// is solved through the Schur complement S = D - C A^-1 B. Only B, C and D are filled
// each frequency (cmngf); facgf forms A^-1 B and factors S; solgf solves one right-hand
// side. B is kept as it stands (old equation by new unknown), C and D transposed (unknown
// by new equation), like the rest of the matrix. In the storage cases ICASX 2 to 4 the
// parts travel through scratch files: B by row blocks as filled (re-blocked by columns
// for the solution), C and D by blocks of new equations.
#pragma once

#include "qir42/common/array.hpp"

namespace qir42 {

// The unknown counts of the partition, from model_data and segj_mod.
struct ngf_counts {
    int n1, n, m1, m;
    int neq, neq2;
    int new_segments;  // n - n1: new unknowns 1 .. new_segments
    int t;             // connection unknown of old segment k: t + k
    int pc0;           // connection unknowns of old patch p: pc0 + 2p - 1, pc0 + 2p
    static ngf_counts current();
};

// Parts at the 1-based positions ib11, ic11, id11 of cm; the plan of matpar.
void cmngf(int ib11, int ic11, int id11, int neq, int neq2);

// Re-blocks B from row blocks on unit `in` into column blocks on unit `out`
// ("TAPEBB.QIR"), w the buffer of one row block.
void reblk(complex* b, complex* w, int neq, int ldb, int neq2, int in, int out);

// work_start: 1-based position of the work area after the stored matrix.
void facgf(int ib11, int ic11, int id11, int work_start, int neq, int neq2);

// One right-hand side in the caller's order (segments, then patch unknowns, then room
// for the connection unknowns), solved in place.
void solgf_partitioned(complex* e);

}  // namespace qir42
