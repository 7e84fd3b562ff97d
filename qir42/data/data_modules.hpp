// The data modules that the input fills: geometry (model_data, model_data2), loads and
// sheaths (zload_sheath), excitations (source_mod) and networks (network_def).
//
// One instance of each, reached by its members' names from every routine. An operation
// alloc_* sets the capacity member, releases the group and allocates it anew (contents
// unspecified unless it says otherwise); realloc_* keeps the leading entries through work
// copies; dealloc_* releases. A failed allocation writes its message on the listing and
// stops the run. None of them changes a count member (n, nload, nsorc, ...).
#pragma once

#include <cstdint>

#include "qir42/common/array.hpp"

namespace qir42 {

struct model_data_module {
    int n = 0, m = 0;    // segments, patches
    int n1 = 0, m1 = 0;  // taken from a numerical Green's function file
    int n2 = 0, m2 = 0;  // first segment and patch made here
    int np = 0, mp = 0;  // segments and patches of one symmetric cell
    int ipsym = 0;       // 0 none, -1 rotational, 1 or 2 plane reflection
    int mmxseg = 0;      // capacity
    int ld = 0;          // index of the top entry (= mmxseg); patch k at ld + 1 - k
    array1<int> icon1, icon2, itag, iconx;
    array1<double> x, y, z, si, bi, cab, sab, salp;
    array1<double> t1x, t1y, t1z, t2x, t2y, t2z;
};
inline model_data_module model_data;

struct model_data2_module {
    array1<double> x2, y2, z2;  // end 2 of each segment while the geometry is read
};
inline model_data2_module model_data2;

struct zload_sheath_module {
    // Load table (LD cards).
    int maxload = 0, nload = 0, nlodf = 0;
    array1<int> ldtyp, ldtag, ldtagf, ldtagt;
    array1<double> zlr, zli, zlc;
    // Sheath table (IS cards).
    int maxis = 0, nins = 0, ninsf = 0;
    array1<int> intag, intagf, intagt;
    array1<double> epsin, sigin, radin;
    // Per segment.
    array1<double> brins;
    array1<complex> ceins;
    array1<complex> zarray;
};
inline zload_sheath_module zload_sheath;

struct source_mod_module {
    int nsomax = 0, nsorc = 0, ncursorc = 0;
    int nthinc = 0, nphinc = 0;
    double dthinc = 0, dphinc = 0;
    int nscinc = 0;
    array1<int> nvsora, ncsora, isortp;
    array1<double> psor1, psor2, psor3, psor4, psor5, psor6;
};
inline source_mod_module source_mod;

struct network_def_module {
    int netmx = 0, nonet = 0;
    int nvsor = 0, ncsor = 0;
    array1<int> iseg1, iseg2, netyp;
    array1<double> tlzch, tllen;
    array1<complex> tlyt1, tlyt2, yn11, yn12, yn22;
};
inline network_def_module network_def;

void alloc_model_data(int capacity);
void realloc_model_data(int capacity);
void alloc_model_data2(int size);
void realloc_model_data2(int size, int keep);
void dealloc_model_data2();

void alloc_zload_data(int capacity);
void realloc_zload_data(int capacity);
void dealloc_zload_data();
void alloc_sheath_data(int capacity);
void realloc_sheath_data(int capacity);
void dealloc_sheath_data();
void alloc_sheath(int segments);
void realloc_sheath(int size, int keep);
void dealloc_sheath();
void alloc_zarray(int segments);
void realloc_zarray(int size, int keep);
void dealloc_zarray();

void alloc_source_dat(int capacity);
void realloc_source_dat(int capacity);

void alloc_network_def(int capacity);
void realloc_network_def(int capacity);

}  // namespace qir42
