// The GN3 table storage module ehground_tables: 17 tables of complex values on grids in
// rho, zz and zp (families a..d, tables (i, j)), their grid descriptions, types and build
// flags, and the 17 allocation operations. The half-space ground routines fill and read
// the tables; this module only stores them.
#pragma once

#include <cstdint>

#include "qir42/common/array.hpp"

namespace qir42 {

struct ehground_tables_module {
    fixed1<double, 4> rhtabmin, rhtabmax;
    fixed2<double, 4, 5> zztabmin, zztabmax, zptabmin, zptabmax;
    fixed2<double, 4, 5> rh1a, rh2a, zz1a, zz2a, zp1a, zp2a;
    fixed2<double, 4, 5> drha, dzza, dzpa;
    fixed2<int, 4, 5> nrha, nzza, nzpa;
    fixed2<int, 4, 5> ivrha, ivzza, ivzpa;
    fixed3<double, 4, 5, 31> rhptt, zzptt, zpptt;
    fixed3<double, 4, 5, 31> rhpta, zzpta, zppta;
    fixed2<int, 4, 5> itabtype;
    int itabtypea1 = 0, itabtypea = 0, itabtypeb = 0, itabtypec = 0, itabtyped = 0;
    int ialoca = 0;
    int ialocb1 = 0, ialocb2 = 0, ialocc1 = 0, ialocc2 = 0, ialocd1 = 0, ialocd2 = 0;
    array1<complex> sita1, sita2, sita3, sita4, sita5;
    array1<complex> sitb1, sitb2, sitb3, sitb4;
    array1<complex> sitc1, sitc2, sitc3, sitc4;
    array1<complex> sitd1, sitd2, sitd3, sitd4;
    array4<std::int8_t> indxtbcb1, indxtbcb2, indxtbcb3, indxtbcb4;
    array4<std::int8_t> indxtbcc1, indxtbcc2, indxtbcc3, indxtbcc4;
    array4<std::int8_t> indxtbcd1, indxtbcd2, indxtbcd3, indxtbcd4;
};
inline ehground_tables_module ehground_tables;

void alloc_ehgnd_taba1(int nrh, int nzz, int nzp);
void alloc_ehgnd_taba2(int nrh, int nzz, int nzp);
void alloc_ehgnd_taba3(int nrh, int nzz, int nzp);
void alloc_ehgnd_taba4(int nrh, int nzz, int nzp);
void alloc_ehgnd_taba5(int nrh, int nzz, int nzp);
void alloc_ehgnd_tabb1(int nrh, int nzz, int nzp, int type);
void alloc_ehgnd_tabb2(int nrh, int nzz, int nzp, int type);
void alloc_ehgnd_tabb3(int nrh, int nzz, int nzp, int type);
void alloc_ehgnd_tabb4(int nrh, int nzz, int nzp, int type);
void alloc_ehgnd_tabc1(int nrh, int nzz, int nzp, int type);
void alloc_ehgnd_tabc2(int nrh, int nzz, int nzp, int type);
void alloc_ehgnd_tabc3(int nrh, int nzz, int nzp, int type);
void alloc_ehgnd_tabc4(int nrh, int nzz, int nzp, int type);
void alloc_ehgnd_tabd1(int nrh, int nzz, int nzp, int type);
void alloc_ehgnd_tabd2(int nrh, int nzz, int nzp, int type);
void alloc_ehgnd_tabd3(int nrh, int nzz, int nzp, int type);
void alloc_ehgnd_tabd4(int nrh, int nzz, int nzp, int type);
// The allocator of table (i, j): family a (i = 1, j = 1 ... 5; its types are fixed and
// type is not used) or families b ... d (i = 2 ... 4, j = 1 ... 4).
void alloc_ehgnd_table(int i, int j, int nrh, int nzz, int nzp, int type);

}  // namespace qir42
