// Lazy construction of the GN3 tables, one family or half-family at a time, the first
// time a field evaluation needs it: grid counts from the interpolation-error estimates,
// the integrals at every grid point stored divided by their restoring factors, the
// branch-cut index of type-3 tables, and each finished table appended to the table file
// before the next is started.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "qir42/common/sp.hpp"
#include "qir42/common/stop_request.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/ehground_tables.hpp"
#include "qir42/data/gn3_blocks.hpp"
#include "qir42/ground/gn3_table_file.hpp"
#include "qir42/ground/gn3_table_records.hpp"
#include "qir42/ground/gn3_tables.hpp"

namespace qir42 {
namespace {

using M = ehground_tables_module;

// forward and inverse must stay a matched pair. Transform 2 takes a logarithm and so needs limits
// above zero.
double forward(int transform, double x) {
    return transform == 1 ? std::sqrt(x) : transform == 2 ? std::log(x) : x;
}
double inverse(int transform, double t) { return transform == 1 ? t * t : transform == 2 ? std::exp(t) : t; }

// Every axis of a table needs four points for its stencils, and the point arrays hold 31.
int bounded_count(int n) { return std::min(std::max(n, 4), 31); }

// Grid of one axis: step into d, transformed points into tt, physical points into pt.
void lay_axis(int i, int j, double x1, double x2, int n, int transform, double& d,
              fixed3<double, 4, 5, 31>& tt, fixed3<double, 4, 5, 31>& pt) {
    // Equal steps in the transformed variable crowd the points toward the low end. From 0 to 9
    // with n = 4 and transform 1, t is 0, 1, 2, 3 and the points are 0, 1, 4, 9. n must exceed 1,
    // which bounded_count ensures.
    const double t1 = forward(transform, x1), t2 = forward(transform, x2);
    d = (t2 - t1) / (n - 1);
    for (int k = 1; k <= n; ++k) {
        tt(i, j, k) = t1 + (k - 1) * d;
        pt(i, j, k) = inverse(transform, tt(i, j, k));
    }
}

// Reads the limits and counts of the table, so sehtableset must have stored the limits and
// allocated the table first.
void lay_grids(int i, int j) {
    M& e = ehground_tables;
    lay_axis(i, j, e.rh1a(i, j), e.rh2a(i, j), e.nrha(i, j), e.ivrha(i, j), e.drha(i, j), e.rhptt, e.rhpta);
    lay_axis(i, j, e.zz1a(i, j), e.zz2a(i, j), e.nzza(i, j), e.ivzza(i, j), e.dzza(i, j), e.zzptt, e.zzpta);
    lay_axis(i, j, e.zp1a(i, j), e.zp2a(i, j), e.nzpa(i, j), e.ivzpa(i, j), e.dzpa(i, j), e.zpptt, e.zppta);
}

// Position of (izp, izz, irh, q) in a value array (nzp, nzz, nrh, K), all 1-based.
std::int64_t value_at(int i, int j, int irh, int izz, int izp, int q) {
    // The result counts from 1 and callers subtract 1. The order of the dimensions must match
    // tensor_sum, which reads four neighbouring zp values at a time.
    const M& e = ehground_tables;
    const std::int64_t nzp = e.nzpa(i, j), nzz = e.nzza(i, j), nrh = e.nrha(i, j);
    return izp + nzp * ((izz - 1) + nzz * ((irh - 1) + nrh * (q - 1)));
}

// The radius the integrals are evaluated at: never on the axis of a point pair that has
// height (the stored grid point keeps its own value).
double evaluation_radius(double rho, double zz, double zp) { return std::max(rho, sp(1e-6f) * (zz + zp)); }

// A code is ten times the band plus the table, so 23 is table 3 of band 2. Codes that no longer
// fit in the list are dropped.
void record_codes(std::initializer_list<int> codes) {
    if (gndfil.base_name == "NOFILE") return;
    for (int code : codes) {
        if (gn3com.written_count >= static_cast<int>(gn3com.written_codes.size())) return;
        gn3com.written_codes[gn3com.written_count++] = code;
    }
}

void half_family(int i, int j0, int requested, int& flag) {
    // The requested type is copied because sehtableset takes it by reference and may change it;
    // the configured type must survive for the other half.
    int type = requested, next_type = 0;
    sehtableset(i, j0, 1, type, next_type);
    // The partner starts where the first table ended once its height limit was fixed.
    ehground_tables.zztabmin(i, j0 + 2) = ehground_tables.zztabmax(i, j0);
    // The first table hands on the type its partner should use, which is one more reason why it
    // has to be built first.
    int partner_type = next_type, unused = 0;
    sehtableset(i, j0 + 2, 0, partner_type, unused);
    // Set once both tables are finished, because family_table skips the build as soon as it sees a
    // nonzero flag.
    flag = 1;
    record_codes({10 * i + j0, 10 * i + j0 + 2});
}

}  // namespace

void sehtableseta() {
    M& e = ehground_tables;
    for (int j = 1; j <= 5; ++j) {
        // Table 1 has its own configured type. The local copy keeps the configured values from
        // being changed through the reference.
        int type = j == 1 ? e.itabtypea1 : e.itabtypea, next_type = 0;
        sehtableset(1, j, 0, type, next_type);
    }
    e.ialoca = 1;
    record_codes({11, 12, 13, 14, 15});
}

void sehtablesetb1() { half_family(2, 1, ehground_tables.itabtypeb, ehground_tables.ialocb1); }
void sehtablesetb2() { half_family(2, 2, ehground_tables.itabtypeb, ehground_tables.ialocb2); }
void sehtablesetc1() { half_family(3, 1, ehground_tables.itabtypec, ehground_tables.ialocc1); }
void sehtablesetc2() { half_family(3, 2, ehground_tables.itabtypec, ehground_tables.ialocc2); }
void sehtablesetd1() { half_family(4, 1, ehground_tables.itabtyped, ehground_tables.ialocd1); }
void sehtablesetd2() { half_family(4, 2, ehground_tables.itabtyped, ehground_tables.ialocd2); }

// Fixes the limits and counts of one table, allocates it and fills it. type may change on the way,
// and next_type tells half_family what to request for the partner table.
void sehtableset(int i, int j, int first, int& type, int& next_type) {
    M& e = ehground_tables;
    const double rh1 = e.rhtabmin(i), rh2 = e.rhtabmax(i);
    double zz1 = e.zztabmin(i, j), zz2 = e.zztabmax(i, j);
    const double zp1 = e.zptabmin(i, j), zp2 = e.zptabmax(i, j);
    const int ivrh = e.ivrha(i, j), ivzz = e.ivzza(i, j), ivzp = e.ivzpa(i, j);
    // Table 11 keeps these counts and its configured height limit; other tables get their counts
    // from the limit routines below.
    int nrh = 12, nzz = 10, nzp = 10;
    const bool table11 = i == 1 && j == 1;
    if (!table11) {
        if (type == 3)
            sehtablimtbc(rh1, rh2, zz1, zz2, zp1, zp2, first, ivrh, ivzz, ivzp, nrh, nzz, nzp, type,
                         next_type);
        // Tested again rather than written as an else: sehtablimtbc receives type by reference,
        // and if it comes back as something other than 3 the counts must be worked out anew for
        // the single form.
        if (type != 3) {
            sehtablimt(rh1, rh2, zz1, zz2, zp1, zp2, ivrh, ivzz, ivzp, nrh, nzz, nzp);
            next_type = type;
        }
        // The height limit may have been moved by the limit routines. It is stored back because
        // half_family starts the partner table from it.
        e.zztabmax(i, j) = zz2;
    }
    // These limits must be in place before the builders run, since lay_grids reads them, and the
    // table choice at lookup compares heights with zz2a.
    e.rh1a(i, j) = rh1;
    e.rh2a(i, j) = rh2;
    e.zz1a(i, j) = zz1;
    e.zz2a(i, j) = zz2;
    e.zp1a(i, j) = zp1;
    e.zp2a(i, j) = zp2;
    // Band 1 is built in the single form even when type 3 is requested, in step with einterp and
    // hinterp, which read no branch-cut index for it.
    const bool branch_cut = i > 1 && type == 3;
    alloc_ehgnd_table(i, j, bounded_count(nrh), bounded_count(nzz), bounded_count(nzp), branch_cut ? 3 : 2);
    if (branch_cut) {
        sehtabletbc(i, j);
    } else {
        sehtablect(i, j);
    }
}

void sehtablect(int i, int j) {
    lay_grids(i, j);
    M& e = ehground_tables;
    complex* v = gn3_table_values(i, j).data();
    const bool table11 = i == 1 && j == 1;
    for (int izp = 1; izp <= e.nzpa(i, j); ++izp) {
        const double zp = e.zppta(i, j, izp);
        for (int izz = 1; izz <= e.nzza(i, j); ++izz) {
            const double zz = e.zzpta(i, j, izz);
            poll_stop_request();  // a table takes seconds to build
            for (int irh = 1; irh <= e.nrha(i, j); ++irh) {
                // Field, conversion and factors all use this radius, so the stored quotient is
                // consistent even though it is filed under the unchanged grid radius.
                const double rho = evaluation_radius(e.rhpta(i, j, irh), zz, zp);
                complex f[10], t[12];
                if (table11) {
                    complex rem[10];
                    // The depth is passed as a negative coordinate to seheval but as a positive
                    // distance to sehqsrem and the conversion.
                    seheval(rho, zz, -zp, 1, f);
                    sehqsrem(rho, zz, zp, rem);
                    // Taking the remainder out before the conversion leaves a smoother function to
                    // interpolate; table11_remainder puts it back at lookup.
                    for (int q = 0; q < 10; ++q) f[q] -= rem[q];
                    sehconvitos(rho, zz, zp, 0, f, t);
                    double a[12];
                    gn3_table11_amplitudes(rho, zz, zp, a);
                    for (int q = 1; q <= 12; ++q)
                        v[value_at(i, j, irh, izz, izp, q) - 1] = t[q - 1] / a[q - 1];
                } else {
                    seheval(rho, zz, -zp, 0, f);
                    sehconvitos(rho, zz, zp, 0, f, t);
                    const gn3_factors x = gn3_restoring_factors(rho, zz, zp);
                    for (int q = 1; q <= 12; ++q)
                        v[value_at(i, j, irh, izz, izp, q) - 1] = t[q - 1] / (x.d1 * x.f[q - 1]);
                }
            }
        }
    }
    sehwritetable(i, j);
}

void sehtabletbc(int i, int j) {
    lay_grids(i, j);
    M& e = ehground_tables;
    complex* v = gn3_table_values(i, j).data();
    array4<std::int8_t>& index = *gn3_table_index(i, j);
    // Zero marks a quantity as undecided, which sehnterptbcindx looks for afterwards.
    std::fill(index.data(), index.data() + index.size(), std::int8_t{0});
    const int nrh = e.nrha(i, j);
    for (int izp = 1; izp <= e.nzpa(i, j); ++izp) {
        const double zp = e.zppta(i, j, izp);
        for (int izz = 1; izz <= e.nzza(i, j); ++izz) {
            const double zz = e.zzpta(i, j, izz);
            poll_stop_request();
            for (int irh = 1; irh <= nrh; ++irh) {
                const double grid_rho = e.rhpta(i, j, irh);
                const double rho = evaluation_radius(grid_rho, zz, zp);
                complex a[10], b[10], s[10];
                sehevalbc(rho, zz, -zp, 0, a, b);
                // The single form is the sum of both parts, formed before conversion; the parts
                // are also converted separately for the split form.
                for (int q = 0; q < 10; ++q) s[q] = a[q] + b[q];
                complex ts[12], ta[12], tb[12];
                sehconvitos(rho, zz, zp, 0, s, ts);
                sehconvitos(rho, zz, zp, 0, a, ta);
                sehconvitos(rho, zz, zp, 0, b, tb);
                const gn3_factors x = gn3_restoring_factors(rho, zz, zp);
                for (int q = 1; q <= 12; ++q) {
                    v[value_at(i, j, irh, izz, izp, q) - 1] = ts[q - 1] / (x.d1 * x.f[q - 1]);
                    v[value_at(i, j, irh, izz, izp, 12 + q) - 1] = ta[q - 1] / (x.d1 * x.f[q - 1]);
                    // The second part has its own phase and powers, so it is divided by d2 and g.
                    // branch_cut_value must multiply by the same pair.
                    v[value_at(i, j, irh, izz, izp, 24 + q) - 1] = tb[q - 1] / (x.d2 * x.g[q - 1]);
                }
                // Where the second part is negligible the single form serves without a test.
                if (irh < nrh && grid_rho > zz + zp) {
                    // The byte belongs to the cell whose lower corner is this point, hence no
                    // entry at the last radius. With |tb| = 1e-6 and |ta| = 0.1 the ratio is 1e-5
                    // and the byte becomes 1. Two zeros give a NaN, which fails the comparison and
                    // leaves the cell to the later test.
                    for (int q = 1; q <= 12; ++q)
                        if (std::abs(tb[q - 1]) / std::abs(ta[q - 1]) < sp(1e-4f))
                            index(irh, izz, izp, q) = 1;
                }
            }
        }
    }
    // The index is chosen by interpolating the values just stored, so all three sets must be
    // complete by now.
    sehnterptbcindx(i, j);
    sehwritetable(i, j);
}

void sehnterptbcindx(int i, int j) {
    M& e = ehground_tables;
    const array1<complex>& values = gn3_table_values(i, j);
    array4<std::int8_t>& index = *gn3_table_index(i, j);
    for (int czp = 1; czp < e.nzpa(i, j); ++czp) {
        // The cell centre lies away from the grid points, where both forms would reproduce the
        // stored values and show no difference.
        const double zp = 0.5 * (e.zppta(i, j, czp) + e.zppta(i, j, czp + 1));
        for (int czz = 1; czz < e.nzza(i, j); ++czz) {
            const double zz = 0.5 * (e.zzpta(i, j, czz) + e.zzpta(i, j, czz + 1));
            for (int crh = 1; crh < e.nrha(i, j); ++crh) {
                bool decided = true;
                // A cell is skipped when all twelve bytes are set. If one is missing, all twelve
                // are decided again below, including those already set to 1.
                for (int q = 1; q <= 12 && decided; ++q) decided = index(crh, czz, czp, q) != 0;
                if (decided) continue;
                const double rho = 0.5 * (e.rhpta(i, j, crh) + e.rhpta(i, j, crh + 1));
                complex single[12], split[12], f[10], exact[12];
                xinterptbccomp(rho, zz, zp, i, j, values, single, split);
                seheval(rho, zz, -zp, 0, f);
                sehconvitos(rho, zz, zp, 0, f, exact);
                for (int q = 1; q <= 12; ++q) {
                    const double es = std::abs((single[q - 1] - exact[q - 1]) / exact[q - 1]);
                    const double ep = std::abs((split[q - 1] - exact[q - 1]) / exact[q - 1]);
                    // The floor of -20 avoids the logarithm of zero when the single form is exact.
                    const double ls = es < sp(1e-20f) ? -20.0 : std::log10(es);
                    int byte = 1;
                    if (ep < sp(1e-20f)) {
                        byte = ls > -3 ? 2 : 1;
                    } else if (ls > -3) {
                        // The single form stays when its error is at most 1e-3. Beyond that the
                        // split form must win by 0.05 decades, about 11 percent. With es = 0.01
                        // the limit is -2.05: ep = 0.0085 gives -2.07 and chooses 2, while ep =
                        // 0.0095 gives -2.02 and keeps 1.
                        byte = std::log10(ep) < ls - sp(0.05f) ? 2 : 1;
                    }
                    index(crh, czz, czp, q) = static_cast<std::int8_t>(byte);
                }
            }
        }
    }
}

// Splits the field into two parts with a + b equal to the whole. z is the signed coordinate,
// negative in the ground. The point is handed to the integrals through shared blocks, so calls
// must not overlap.
void sehevalbc(double rho, double zz, double z, int iqax, complex* a, complex* b) {
    auto set_point = [&] {
        bctrcom.bc_state = 0;
        sicoord.sirho = rho;
        sicoord.sizz = zz;
        sicoord.sizp = z;
        sicoord.siaz = std::abs(zz);
        sicoord.siap = std::abs(z);
        sicoord.sinc = 10;
        sicoord.siqs = iqax;
        sicoord.sijac = 1;
    };
    set_point();
    for (int q = 0; q < 10; ++q) a[q] = b[q] = 0.0;
    // Far out compared with both heights the two parts are integrated separately and the whole
    // field is not needed. The point is set again in between because the first integral works on
    // the same shared blocks.
    if (rho > 4.0 * std::max(std::abs(zz), std::abs(z))) {
        sehevalbc1(a);
        set_point();
        sehevalbc2(b);
        return;
    }
    complex s[10];
    seheval(rho, zz, z, 0, s);
    double a1 = 0.0, a2 = 0.0;
    mray12(rho, zz, z, a1, a2);
    // Dividing by ln 10 turns the difference of the exponents into powers of ten. With a1 = -1 and
    // a2 = -21 it is -8.7, so the second part is below 1e-8 of the first; the whole field goes to
    // a, and b keeps its zeros.
    if ((a2 - a1) / sp(2.30259f) < -8.0) {
        for (int q = 0; q < 10; ++q) a[q] = s[q];
        return;
    }
    // seheval leaves its own switches in the integrands' block: the cut integrals start
    // from the point as given.
    set_point();
    // One part is integrated and the other is the difference from the whole, so the sum still
    // reproduces seheval. The heights decide which of the two is integrated.
    if (std::abs(zz) < std::abs(z)) {
        sehevalbc1(a);
        for (int q = 0; q < 10; ++q) b[q] = s[q] - a[q];
    } else {
        sehevalbc2(b);
        for (int q = 0; q < 10; ++q) a[q] = s[q] - b[q];
    }
}

}  // namespace qir42
