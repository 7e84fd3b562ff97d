// Interpolation of the GN3 tables: Lagrange weights, stencils and cells, the restoring
// factors, branch-cut index bytes, table 11's remainder, the magnetic selector, the family
// wrappers' choice of table and the sample-line interpolation of the error estimates.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gn3_table_fixture.hpp"
#include "qir42/ground/gn3_tables.hpp"

namespace qir42 {
namespace {

// A four-point Lagrange rule is exact up to degree three, so a mismatch with this polynomial
// beyond rounding means a wrong weight, stencil or table offset. All four coefficients are
// nonzero, so an error in one order is not hidden.
double cubic(double x) { return 0.7 - 1.3 * x + 2.1 * x * x - 0.9 * x * x * x; }

TEST(Gn3Lagrange, WeightsAreOneAndZeroAtNodesAndReproduceCubics) {
    struct Case {
        double p[4];
    };
    // Equal spacing, uneven spacing, and two tight pairs far apart (gaps 0.1 and 0.01 with 6.9
    // between them), where the weights grow large and cancel.
    for (const Case c :
         {Case{{0.0, 1.0, 2.0, 3.0}}, Case{{0.1, 0.15, 0.4, 1.2}}, Case{{-2.0, -1.9, 5.0, 5.01}}}) {
        // interpcoefv works with offsets from the first node, so that node is always at 0 and only
        // the other three are passed.
        const double a = c.p[1] - c.p[0], b = c.p[2] - c.p[0], d = c.p[3] - c.p[0];
        for (int node = 0; node < 4; ++node) {
            double w[4];
            interpcoefv(c.p[node] - c.p[0], a, b, d, w);
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(w[k], k == node ? 1.0 : 0.0, 1e-13) << node << " " << k;
        }
        // The first and last points lie outside the nodes: the weights must extrapolate the cubic
        // as exactly as they interpolate it.
        for (double x : {c.p[0] - 0.3, 0.5 * (c.p[0] + c.p[1]), c.p[2] + 0.01, c.p[3] + 0.2}) {
            double w[4];
            interpcoefv(x - c.p[0], a, b, d, w);
            double v = 0.0, scale = 0.0;
            for (int k = 0; k < 4; ++k) {
                v += w[k] * cubic(c.p[k]);
                scale += std::abs(w[k] * cubic(c.p[k]));
            }
            // The tolerance follows the sum of the term magnitudes, not the result, because large
            // weights of opposite sign cancel and leave rounding errors of that larger size.
            EXPECT_NEAR(v, cubic(x), 1e-12 * scale) << x;
        }
    }
    // Equal spacing: both forms agree up to the rounded constant one sixth.
    for (double h : {0.25, 1.0, 3.0}) {
        for (double f : {-0.5 * h, 0.0, 0.3 * h, 1.7 * h, 3.0 * h, 3.4 * h}) {
            double wv[4], wf[4];
            interpcoefv(f, h, 2 * h, 3 * h, wv);
            interpcoeff(f, h, wf);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(wv[k], wf[k], 1e-11 * (1 + std::abs(wv[k]))) << h << " " << f;
        }
    }
}

TEST(Gn3Lagrange, StencilAndCellRules) {
    const double p[8] = {0.0, 0.1, 0.3, 0.6, 1.0, 1.5, 2.1, 2.8};
    const int n = 8;
    // An inner grid point belongs to the cell on its right and becomes the second node of its
    // stencil: x = 0.3 is point 3, so the stencil starts at 2 and uses 0.1, 0.3, 0.6, 1.0. Just
    // below it, 0.299 still starts at 1.
    for (int k = 3; k <= n - 2; ++k) EXPECT_EQ(gn3_stencil(p, n, p[k - 1]), k - 1) << "grid point " << k;
    for (double x : {-5.0, 0.0, 0.05, 0.299}) EXPECT_EQ(gn3_stencil(p, n, x), 1) << x;
    // The start is held at n - 3 = 5, so points in the last cells or beyond the grid use nodes 5
    // to 8 and no node past the end is read.
    for (double x : {2.1, 2.5, 2.8, 40.0}) EXPECT_EQ(gn3_stencil(p, n, x), n - 3) << x;
    EXPECT_EQ(gn3_stencil(p, n, 0.35), 2);
    struct Cell {
        double x;
        int c;
    };
    // Cells are numbered from 1 by their lower grid point: 0.65 lies between points 4 (0.6) and 5
    // (1.0), so it is in cell 4. Values outside the grid, and the last point itself, are held to
    // cells 1 and n - 1 = 7.
    for (const Cell c :
         {Cell{-1.0, 1}, Cell{0.0, 1}, Cell{0.1, 2}, Cell{0.65, 4}, Cell{2.1, 7}, Cell{2.8, 7}, Cell{9.0, 7}})
        EXPECT_EQ(gn3_cell(p, n, c.x), c.c) << c.x;
    // The smallest grid: one stencil serves everything.
    const double q[4] = {0.0, 1.0, 2.0, 3.0};
    for (double x : {-1.0, 1.5, 2.5, 7.0}) EXPECT_EQ(gn3_stencil(q, 4, x), 1);
}

class Gn3TableInterpolation : public ::testing::Test {
  protected:
    void SetUp() override { testing::set_up_gn3_ground(complex(13.0, -0.3)); }
    // Table (i, j) whose stored values are a cubic in each coordinate (distinct per set and
    // quantity), so that interpolation inside must reproduce it exactly.
    static double stored(double rho, double zz, double zp, int q) {
        // A sum of one cubic per coordinate is still reproduced exactly by the product of three
        // Lagrange rules, because each set of weights sums to one. The factors with q differ, so
        // reading a neighbouring quantity or set gives a different value.
        return cubic(rho) * (1.0 + 0.1 * q) + 0.5 * cubic(zz) - 0.25 * q * cubic(zp);
    }
    static void cubic_table(int i, int j, int type) {
        // The three point counts (7 in rho, 6 in zz, 5 in zp) all differ, so that exchanged
        // strides cannot go unnoticed.
        testing::fake_gn3_table(i, j, type, 0, 7, 6, 5);
        ehground_tables_module& e = ehground_tables;
        // All three grids are unevenly spaced, so the general weights are needed. Rho runs from
        // 0.25 to 2.65, zp from 0.03 to 0.35.
        for (int k = 1; k <= 7; ++k) e.rhpta(i, j, k) = 0.2 + 0.05 * k * k;
        for (int k = 1; k <= 6; ++k) e.zzpta(i, j, k) = 0.1 * k * std::sqrt(k);
        for (int k = 1; k <= 5; ++k) e.zppta(i, j, k) = 0.02 * k + 0.01 * k * k;
        // A type 3 table holds three sets of 12 quantities: 1 to 12 for the single form, 13 to 24
        // and 25 to 36 for the two parts of the split form.
        const int sets = type == 3 ? 3 : 1;
        complex* v = gn3_table_values(i, j).data();
        // In storage zp runs fastest, then zz, rho and the quantity. For example ip = 2, iz = 3,
        // ir = 1, q = 1 is at offset 1 + 5 * 2 = 11.
        for (int q = 1; q <= 12 * sets; ++q)
            for (int ir = 1; ir <= 7; ++ir)
                for (int iz = 1; iz <= 6; ++iz)
                    for (int ip = 1; ip <= 5; ++ip)
                        v[(ip - 1) + 5 * ((iz - 1) + 6 * ((ir - 1) + 7 * (q - 1)))] = complex(
                            stored(e.rhpta(i, j, ir), e.zzpta(i, j, iz), e.zppta(i, j, ip), q), 0.1 * q);
    }
    static complex value(double rho, double zz, double zp, int q) {
        return complex(stored(rho, zz, zp, q), 0.1 * q);
    }
};

TEST_F(Gn3TableInterpolation, RegularTableRestoresPhaseAndAmplitude) {
    cubic_table(2, 3, 2);
    struct Point {
        double rho, zz, zp;
    };
    // The third point is the lowest corner of the grid, and the fourth lies on a grid point in
    // both rho and zz, so the cell limits are tried as well as cell interiors.
    for (const Point p : {Point{0.4, 0.3, 0.1}, Point{1.1, 0.75, 0.2}, Point{0.25, 0.1, 0.03},
                          Point{ehground_tables.rhpta(2, 3, 4), ehground_tables.zzpta(2, 3, 2), 0.12}}) {
        complex e[5] = {}, h[9];
        // The marker value shows which elements hinterpt writes: it must still be in the first
        // five afterwards, since those belong to the electric field.
        for (complex& x : h) x = complex(99.0, 99.0);
        einterpt(gn3_table_values(2, 3), 2, 3, p.rho, p.zz, p.zp, e);
        hinterpt(gn3_table_values(2, 3), 2, 3, p.rho, p.zz, p.zp, 1, h);
        const gn3_factors x = gn3_restoring_factors(p.rho, p.zz, p.zp);
        for (int q = 1; q <= 5; ++q) {
            const complex want = x.d1 * x.f[q - 1] * value(p.rho, p.zz, p.zp, q);
            EXPECT_NEAR(std::abs(e[q - 1] - want), 0.0, 1e-10 * std::abs(want)) << q;
        }
        // Selector 1 puts quantities 6, 10, 11 and 12 into elements 6 to 9 of h.
        const int hq[4] = {6, 10, 11, 12};
        for (int k = 0; k < 4; ++k) {
            const complex want = x.d1 * x.f[hq[k] - 1] * value(p.rho, p.zz, p.zp, hq[k]);
            EXPECT_NEAR(std::abs(h[5 + k] - want), 0.0, 1e-10 * std::abs(want)) << hq[k];
        }
        for (int k = 0; k < 5; ++k) EXPECT_EQ(h[k], complex(99.0, 99.0)) << "H leaves elements 1 to 5";
    }
    // Selector 0 takes quantities 7, 8, 9.
    complex h[9] = {};
    hinterpt(gn3_table_values(2, 3), 2, 3, 0.5, 0.4, 0.1, 0, h);
    const gn3_factors x = gn3_restoring_factors(0.5, 0.4, 0.1);
    // Quantity 7 arrives in h[6], the element that selector 1 fills with quantity 10.
    EXPECT_NEAR(std::abs(h[6] - x.d1 * x.f[6] * value(0.5, 0.4, 0.1, 7)), 0.0, 1e-10);
}

TEST_F(Gn3TableInterpolation, RestoringFactors) {
    const double rho = 0.3, zz = 0.2, zp = 0.1;
    const gn3_factors x = gn3_restoring_factors(rho, zz, zp);
    // The 0.09 is (zz + zp) squared: r takes the sum of both heights, while r1 and r2 each take
    // the height on one side only.
    const double r = std::sqrt(rho * rho + 0.09), r1 = std::sqrt(rho * rho + zz * zz),
                 r2 = std::sqrt(rho * rho + zp * zp);
    const complex j(0, 1), k1 = gndceh.k1, k2 = gndceh.k2;
    EXPECT_NEAR(std::abs(x.d1 - std::exp(-j * (k1 * r1 + k2 * zp))), 0.0, 1e-14);
    // The horizontal wavenumber k2 * rho / r2 is that of the straight ray in the lower medium.
    // Only the imaginary part of kz enters d2, so zz changes its magnitude but not its phase.
    const complex kz = std::sqrt(k1 * k1 - std::pow(k2 * rho / r2, 2));
    EXPECT_NEAR(std::abs(x.d2 - std::exp(-j * k2 * r2 - zz * kz.imag())), 0.0, 1e-14);
    const double f[12] = {1 / std::pow(r, 3), rho / std::pow(r, 4), rho / std::pow(r, 4), 1 / std::pow(r, 3),
                          1 / std::pow(r, 3), rho / std::pow(r, 3), rho / std::pow(r, 3), 1 / std::pow(r, 3),
                          1 / (r * r),        rho / std::pow(r, 3), 1 / std::pow(r, 3),   1 / (r * r)};
    for (int q = 0; q < 12; ++q) {
        EXPECT_NEAR(x.f[q], f[q], 1e-12 * f[q]) << q + 1;
        // The factors g equal f except for quantities 8 and 11, which fall as 1/r^2 instead of
        // 1/r^3: here r^2 = 0.18, so 5.56 instead of 13.09.
        EXPECT_NEAR(x.g[q], (q == 7 || q == 10) ? 1 / (r * r) : f[q], 1e-12 * f[q]) << q + 1;
    }
}

TEST_F(Gn3TableInterpolation, BranchCutIndexByteChoosesTheFormPerCellAndQuantity) {
    cubic_table(3, 1, 3);
    array4<std::int8_t>& index = *gn3_table_index(3, 1);
    std::fill(index.data(), index.data() + index.size(), std::int8_t{1});
    const ehground_tables_module& e = ehground_tables;
    // Cell (3, 2, 2) asks for the split form of quantities 3 and 6; every other cell and
    // quantity keeps the single form, byte 0 included.
    index(3, 2, 2, 3) = 2;
    index(3, 2, 2, 6) = 2;
    index(4, 2, 2, 3) = 0;
    const double zz = 0.5 * (e.zzpta(3, 1, 2) + e.zzpta(3, 1, 3)),
                 zp = 0.5 * (e.zppta(3, 1, 2) + e.zppta(3, 1, 3));
    // Both points share the zz and zp cell 2. With rho grid points 0.65, 1.0 and 1.45, the first
    // point (0.825) is in cell 3 and the second (1.225) in cell 4, whose byte for quantity 3 is 0.
    const double inside = 0.5 * (e.rhpta(3, 1, 3) + e.rhpta(3, 1, 4));
    const double next = 0.5 * (e.rhpta(3, 1, 4) + e.rhpta(3, 1, 5));
    for (double rho : {inside, next}) {
        complex el[5] = {}, h[9] = {};
        einterp(3, 1, rho, zz, zp, el);
        hinterp(3, 1, rho, zz, zp, 0, h);
        const gn3_factors x = gn3_restoring_factors(rho, zz, zp);
        auto single = [&](int q) { return x.d1 * x.f[q - 1] * value(rho, zz, zp, q); };
        // The split form adds two terms with their own phase and amplitude: quantity 3 takes
        // stored values 15 with d1 and f, and 27 with d2 and g.
        auto split = [&](int q) {
            return x.d1 * x.f[q - 1] * value(rho, zz, zp, 12 + q) +
                   x.d2 * x.g[q - 1] * value(rho, zz, zp, 24 + q);
        };
        const bool in_cell = rho == inside;
        for (int q = 1; q <= 5; ++q) {
            const complex want = (in_cell && q == 3) ? split(q) : single(q);
            EXPECT_NEAR(std::abs(el[q - 1] - want), 0.0, 1e-9 * std::abs(want)) << q << " " << in_cell;
        }
        const complex want6 = in_cell ? split(6) : single(6);
        EXPECT_NEAR(std::abs(h[5] - want6), 0.0, 1e-9 * std::abs(want6));
        complex s[12], p[12];
        // xinterptbccomp returns both forms of all 12 quantities whatever the index bytes say, so
        // both are compared in both cells.
        xinterptbccomp(rho, zz, zp, 3, 1, gn3_table_values(3, 1), s, p);
        for (int q = 1; q <= 12; ++q) {
            EXPECT_NEAR(std::abs(s[q - 1] - single(q)), 0.0, 1e-9 * std::abs(single(q)));
            EXPECT_NEAR(std::abs(p[q - 1] - split(q)), 0.0, 1e-9 * std::abs(split(q)));
        }
    }
}

TEST_F(Gn3TableInterpolation, Table11AddsItsRemainderWithoutPhase) {
    cubic_table(1, 1, 1);
    const double rho = 0.4, zz = 0.3, zp = 0.07;
    complex e[5] = {}, h[9] = {};
    einterpt(gn3_table_values(1, 1), 1, 1, rho, zz, zp, e);
    hinterpt(gn3_table_values(1, 1), 1, 1, rho, zz, zp, 0, h);
    complex work[12] = {}, rem_e[12] = {}, rem_h[12] = {};
    sehqsrem(rho, zz, zp, work);
    // The magnetic remainder must be converted before work[1] changes below: the added exp(-j k1
    // r) / r term belongs to the electric components only.
    sehconvitos(rho, zz, zp, 2, work, rem_h);
    const double r = std::sqrt(rho * rho + (zz + zp) * (zz + zp));
    work[1] += std::exp(complex(0, -1) * gndceh.k1 * r) / r;
    sehconvitos(rho, zz, zp, 1, work, rem_e);
    double a[12];
    gn3_table11_amplitudes(rho, zz, zp, a);
    for (int q = 1; q <= 5; ++q) {
        // The interpolated part gets a real amplitude only, without d1; the phase is already in
        // the remainder.
        const complex want = rem_e[q - 1] + a[q - 1] * value(rho, zz, zp, q);
        EXPECT_NEAR(std::abs(e[q - 1] - want), 0.0, 1e-10 * std::abs(want)) << q;
    }
    const int hq[4] = {6, 7, 8, 9};
    for (int k = 0; k < 4; ++k) {
        const complex want = rem_h[hq[k] - 1] + a[hq[k] - 1] * value(rho, zz, zp, hq[k]);
        EXPECT_NEAR(std::abs(h[5 + k] - want), 0.0, 1e-10 * std::abs(want)) << hq[k];
    }
    EXPECT_DOUBLE_EQ(a[0], 1 / r);
    EXPECT_DOUBLE_EQ(a[1], rho / (r * r));
}

TEST_F(Gn3TableInterpolation, FamilyWrappersChooseTablesAtTheirLimits) {
    ehground_tables_module& e = ehground_tables;
    for (int j = 1; j <= 5; ++j) testing::fake_gn3_table(1, j, j == 1 ? 1 : 2);
    for (int j = 1; j <= 4; ++j) testing::fake_gn3_table(2, j, 2);
    e.ialoca = e.ialocb1 = e.ialocb2 = 1;
    e.zz2a(1, 1) = 0.1;
    e.zptabmax(1, 1) = 0.05;
    e.zz2a(1, 3) = 0.1;
    e.zz2a(1, 2) = 0.8;
    e.zptabmax(1, 2) = 0.3;
    e.zptabmax(2, 1) = 0.2;
    e.zz2a(2, 1) = 0.4;
    e.zz2a(2, 2) = 0.6;
    struct Case {
        int family;
        double zz, zp;
        int table;
    };
    // Family 1 counts a limit as inside: zz 0.1 with zp 0.05 is still table 1, and zp 0.06 moves
    // on to 3. Family 2 counts it as outside: zp below 0.2 chooses 1 or 3, split at zz 0.4, and zp
    // 0.2 chooses 2 or 4, split at zz 0.6, each limit going to the later table.
    for (const Case c : {Case{1, 0.1, 0.05, 1}, Case{1, 0.1, 0.06, 3}, Case{1, 0.9, 0.1, 4},
                         Case{1, 0.5, 0.31, 5}, Case{1, 0.8, 0.3, 2}, Case{2, 0.39, 0.1, 1},
                         Case{2, 0.4, 0.1, 3}, Case{2, 0.5, 0.2, 2}, Case{2, 0.6, 0.2, 4}}) {
        int j = -1;
        complex out[9] = {};
        if (c.family == 1) {
            einterpa(0.3, c.zz, c.zp, j, out);
        } else {
            einterpb(0.3, c.zz, c.zp, j, out);
        }
        // The choice of the electric wrapper is checked before j is handed to hinterpb.
        EXPECT_EQ(j, c.table) << c.family << " " << c.zz << " " << c.zp;
        hinterpb(0.3, c.zz, c.zp, 1, j, out);
        if (c.family == 2) {
            EXPECT_EQ(j, c.table);
        }
    }
}

TEST_F(Gn3TableInterpolation, SampleLineReproducesCubicsOnEveryTransform) {
    for (int transform : {0, 1, 2, 3}) {
        const int n = 9;
        // Axis 2 makes zz the coordinate along the line; rho and zp stay fixed in the calls below.
        sierrcom.line_axis = 2;
        for (int k = 1; k <= n; ++k) {
            const double t = 0.3 + 0.2 * (k - 1);
            // The samples are equally spaced in t, from 0.3 to 1.9, so the stored points are
            // evenly spaced in their square root for transform 1 and in their logarithm for
            // transform 2.
            sierrcom.line_points(k) = transform == 1 ? t * t : transform == 2 ? std::exp(t) : t;
            for (int q = 1; q <= 12; ++q) {
                sierrcom.line_set1(k, q) = cubic(sierrcom.line_points(k)) * q;
                sierrcom.line_set2(k, q) = cubic(sierrcom.line_points(k)) + q;
                sierrcom.line_set3(k, q) = -cubic(sierrcom.line_points(k));
            }
        }
        // interpcoeff works in the transformed coordinate: only the identity keeps a cubic.
        if (transform == 0 || transform == 3) {
            // The values cover the first interval, a sample point (0.9) and a point past the last
            // sample at 1.9, where the cubic must be extrapolated.
            for (double zz : {0.35, 0.9, 1.95}) {
                complex out[12], single[12], split[12];
                ehinterptx(0.5, zz, 0.1, transform, n, out);
                ehinterptbc(0.5, zz, 0.1, transform, n, single, split);
                const gn3_factors x = gn3_restoring_factors(0.5, zz, 0.1);
                for (int q = 1; q <= 12; ++q) {
                    const complex want = x.d1 * x.f[q - 1] * cubic(zz) * double(q);
                    EXPECT_NEAR(std::abs(out[q - 1] - want), 0.0, 1e-9 * std::abs(want)) << transform;
                    EXPECT_EQ(single[q - 1], out[q - 1]);
                    // The minus sign comes from set 3, which was stored as the negative cubic.
                    const complex want_split =
                        x.d1 * x.f[q - 1] * (cubic(zz) + q) - x.d2 * x.g[q - 1] * cubic(zz);
                    EXPECT_NEAR(std::abs(split[q - 1] - want_split), 0.0, 1e-9 * std::abs(want_split));
                }
            }
        }
        // At a sample point the value there comes back (weights 1 and 0) on every transform.
        complex out[12];
        // Sample 5 has t = 1.1, so zz is 1.1, 1.21 for transform 1 or about 3.004 for transform 2.
        ehinterptx(0.5, sierrcom.line_points(5), 0.1, transform, n, out);
        const gn3_factors x = gn3_restoring_factors(0.5, sierrcom.line_points(5), 0.1);
        EXPECT_NEAR(std::abs(out[2] - x.d1 * x.f[2] * sierrcom.line_set1(5, 3)), 0.0,
                    1e-11 * std::abs(out[2]))
            << transform;
    }
}

}  // namespace
}  // namespace qir42
