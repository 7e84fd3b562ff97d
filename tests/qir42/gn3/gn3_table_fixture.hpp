// Small synthetic GN3 table sets for the file and interpolation tests: tables with a few
// grid points and values that tell every table, point and quantity apart.
#pragma once

#include <cmath>
#include <cstdint>

#include "qir42/data/common_blocks.hpp"
#include "qir42/data/ehground_tables.hpp"
#include "qir42/data/gn3_blocks.hpp"
#include "qir42/ground/gn3_table_records.hpp"

namespace qir42::testing {

// The GN3 constants of a ground of relative permittivity eps under vacuum at 299.8 MHz.
inline void set_up_gn3_ground(complex eps) {
    conset();
    gnd.eps_upper = complex(1.0, 0.0);
    gnd.eps_ground = eps;
    gnd.eta_upper = constn.eta0;
    gnd.eta_ground = constn.eta0 / std::sqrt(eps);
    gnd.inv_wavelength = 1.0;
    setgndeh();
}

// Table (i, j) with grids on [lo, hi] of each axis and values that encode the table code,
// the position in the value array and a seed.
inline void fake_gn3_table(int i, int j, int type, int seed = 0, int nrh = 5, int nzz = 4, int nzp = 6) {
    alloc_ehgnd_table(i, j, nrh, nzz, nzp, type);
    ehground_tables_module& e = ehground_tables;
    e.rh1a(i, j) = 0.1 * i;
    e.rh2a(i, j) = 0.1 * i + 1.0;
    e.drha(i, j) = 1.0 / (nrh - 1);
    e.zz1a(i, j) = 0.0;
    e.zz2a(i, j) = 0.5 + 0.1 * j;
    e.dzza(i, j) = 0.25;
    e.zp1a(i, j) = 0.0;
    e.zp2a(i, j) = 0.3;
    e.dzpa(i, j) = 0.05;
    e.ivrha(i, j) = 1;
    e.ivzza(i, j) = 2;
    e.ivzpa(i, j) = 3;
    for (int k = 1; k <= nrh; ++k) {
        e.rhpta(i, j, k) = e.rh1a(i, j) + (k - 1) * e.drha(i, j);
        e.rhptt(i, j, k) = std::sqrt(e.rhpta(i, j, k));
    }
    for (int k = 1; k <= nzz; ++k) {
        e.zzpta(i, j, k) = 0.01 + 0.2 * (k - 1);
        e.zzptt(i, j, k) = std::log(e.zzpta(i, j, k));
    }
    for (int k = 1; k <= nzp; ++k) e.zppta(i, j, k) = e.zpptt(i, j, k) = 0.05 * (k - 1);
    array1<complex>& v = gn3_table_values(i, j);
    for (std::int64_t k = 1; k <= v.size(); ++k) v(k) = complex(1000.0 * (10 * i + j) + k, seed - 0.5 * k);
    if (type == 3) {
        array4<std::int8_t>* index = gn3_table_index(i, j);
        for (std::int64_t k = 0; k < index->size(); ++k) index->data()[k] = static_cast<std::int8_t>(k % 3);
    }
}

}  // namespace qir42::testing
