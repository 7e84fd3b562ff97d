// The connection, junction and solution work-array modules: segj_mod, juncq_mod,
// crnt_mod, symmetry_mod, cmarray, ysc_mod and network_sol. Same contract as the data
// modules (data_modules.hpp): one instance each, allocate / grow / release, a failed
// allocation writes its message on the listing and stops the run.
#pragma once

#include <cstdint>

#include "qir42/common/array.hpp"

namespace qir42 {

struct segj_mod_module {
    // Junction group.
    int nsjmax = 0;
    int jsno = 0;
    array1<complex> ax, bx, cx;
    array1<int> jco, jncseg, jncend;
    // Connections to a numerical Green's function structure.
    int nscngf = 0, nscon = 0;
    array1<int> iscon;
    int nspngf = 0, npcon = 0;
    array1<int> ipcon;
    // Junction-charge solve.
    int jnqdim = 0;
    int nsjsol = 0;
    array1<int> ipq;
    array1<complex> rhsq;
    array2<complex> pmatq;
};
inline segj_mod_module segj_mod;

struct juncq_mod_module {
    array1<int> ipqend;
    array1<complex> qsege1, qsege2;
};
inline juncq_mod_module juncq_mod;

struct crnt_mod_module {
    array1<complex> aix, bix, cix, xks;
    array1<complex> cur;  // neqmax entries: patches expand to three components
};
inline crnt_mod_module crnt_mod;

struct symmetry_mod_module {
    array2<complex> ssx;
};
inline symmetry_mod_module symmetry_mod;

struct cmarray_module {
    int neq = 0, neq2 = 0, neqmat = 0, neqmax = 0;
    int maxmat = 0, maxmatn = 0;
    std::int64_t iresrv = 0;
    int ib11 = 0, ic11 = 0, id11 = 0;
    array1<complex> cm;  // never value-initialised
    array1<int> ip;
};
inline cmarray_module cmarray;

struct ysc_mod_module {
    array1<complex> ysc;
};
inline ysc_mod_module ysc_mod;

struct network_sol_module {
    int netsolmax = 0;
    int neteq = 0, nteq = 0, ntveq = 0;
    array1<int> ipnt, nteqa, ntveqa;
    array2<complex> cmn;
    array1<complex> rhnx, rhnt, vltnet, svolts, scurrent;
};
inline network_sol_module network_sol;

void alloc_segj(int capacity);
void realloc_segj(int capacity);
void alloc_iscon(int capacity);
void realloc_iscon(int capacity);
void alloc_ipcon(int capacity);
void realloc_ipcon(int capacity);
void alloc_qmat(int nw, int m);
void alloc_juncq(int segments);
void alloc_crnt(int segments, int cur_length);
void alloc_smat(int sections);
void alloc_cm(int dimension);
void realloc_cm(int dimension);
void dealloc_cm();
void alloc_ip(int k);
void realloc_ip(int k);
void dealloc_ip();
void alloc_ysc(int size);
void dealloc_ysc();
void alloc_network_sol(int capacity);

}  // namespace qir42
