// Factorisation of the filled matrix in the five storage cases and the solution of
// right-hand sides against it: in core (one matrix, or K section matrices after the
// symmetry transform) or out of core by pairs of column blocks on scratch files.
#pragma once

#include <cstdint>

#include "qir42/common/array.hpp"

namespace qir42 {

// q: unknowns per section; neq: all unknowns; u1, u2: scratch units (11 and 12).
void factrs(int q, int neq, complex* cm, std::int32_t* ip, int u1, int u2);

// Out-of-core LU of k sections of r unknowns held on unit u as nb column blocks of wb
// columns (wl in the last); a holds two blocks. ip receives the final permutation. The
// blocks stay on unit u in the form factored_record_order describes.
// Beside a it takes a work area of the blocks that fit in 32 MiB (at least one, at most
// a section's): later blocks are factored there a group at a time while the earlier
// ones stream past, a set of them at a time (as many as fit in 8 MiB, a's two blocks
// among the two sets), each set read while the one before it is applied. Without the
// memory for even one block, the two blocks of a do all the work. The factors and the
// interchanges are the same bits either way.
void faciod(complex* a, int r, int k, std::int32_t* ip, int nb, int wb, int wl, int u);

namespace factor_detail {
// faciod with a work area of per_group blocks (fewer when memory is short; 0: none).
void faciod_in_groups(complex* a, int r, int k, std::int32_t* ip, int nb, int wb, int wl, int u, int per_group);
// ltsolv with a ring of ring_blocks blocks (fewer when memory is short; 1: a alone).
void ltsolv_in_ring(complex* a, int r, const std::int32_t* ip, complex* b, int neq, int nrh, int nb, int wb,
                    int wl, std::int64_t base, int u, int ring_blocks);
}  // namespace factor_detail

// One step of the pair order (faciod's without a work area) on the pair of blocks
// b1 < b2 in a (b1 in the first r * wb numbers, b2 after it): b1's interchanges, a
// triangular solve and a product update applied to b2; the pair (1, 2) first factors
// block 1, an adjacent pair then factors b2 below its diagonal. ix: the section's
// interchanges (0-based rows).
void lfactr(complex* a, int r, int b1, int b2, std::int32_t* ix, int nb, int wb, int wl);

// Solves nrh right-hand sides (columns of b, leading dimension neq) in the storage case
// of matpar, with the symmetry transforms on the way in and out.
void solves(complex* a, const std::int32_t* ip, complex* b, int neq, int nrh, int np, int n, int mp, int m,
            int u);

// Solution with the out-of-core factors of one section (records base + 1 .. base + nb),
// read ahead through a ring of the blocks that fit in 32 MiB (a among them).
void ltsolv(complex* a, int r, const std::int32_t* ip, complex* b, int neq, int nrh, int nb, int wb, int wl,
            std::int64_t base, int u);

// Out of core (storage cases 3 and 5) the factored blocks on the scratch file hold each L
// column in the row order of its own block's last step, and the solve applies the later
// interchanges as it reads them; the Green's function file holds the blocks with those
// interchanges applied. Puts record rec (1-based) of the factored file, in hand at
// `record`, into the file's form (to_final) or back into the scratch file's. q: unknowns
// per section, neq: all; ip: the final permutations of all sections.
void factored_record_order(complex* record, std::int64_t rec, int q, int neq, const std::int32_t* ip,
                           bool to_final);

// Solves one right-hand side in the caller's order with the factored structure.
void solgf(complex* b);

}  // namespace qir42
