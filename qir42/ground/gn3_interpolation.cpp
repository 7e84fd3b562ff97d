// Interpolation of the GN3 tables: four-point Lagrange weights on each axis of a table,
// the 4 x 4 x 4 tensor sum, and the phase and amplitude factors that the tables divide
// out to keep their values smooth; branch-cut tables choose per cell and quantity between
// their single and split forms; table 11 adds back its quasi-static remainder. Every
// partial sum lives in a fixed local array: these routines run for every matrix element
// near the interface and allocate nothing.
#include <cmath>
#include <cstdint>

#include "qir42/data/ehground_tables.hpp"
#include "qir42/data/gn3_blocks.hpp"
#include "qir42/ground/gn3_table_records.hpp"
#include "qir42/ground/gn3_tables.hpp"

namespace qir42 {
namespace {

constexpr complex kJ(0.0, 1.0);

// The grid of one table: its counts and its points copied out of the strided storage.
struct table_grid {
    // The counts never exceed 31, the length of the point arrays, because sehtableset clamps them
    // to 4 ... 31 before it allocates a table.
    int nrh, nzz, nzp;
    double rh[31], zz[31], zp[31];
};

// The stencil and cell searches walk a plain pointer, so the 1-based points (i, j, k) are laid out
// here as contiguous 0-based arrays. Zero counts copy nothing, and usable then turns the grid
// away.
table_grid grid_of(int i, int j) {
    const ehground_tables_module& e = ehground_tables;
    table_grid g{};
    g.nrh = e.nrha(i, j);
    g.nzz = e.nzza(i, j);
    g.nzp = e.nzpa(i, j);
    for (int k = 1; k <= g.nrh; ++k) g.rh[k - 1] = e.rhpta(i, j, k);
    for (int k = 1; k <= g.nzz; ++k) g.zz[k - 1] = e.zzpta(i, j, k);
    for (int k = 1; k <= g.nzp; ++k) g.zp[k - 1] = e.zppta(i, j, k);
    return g;
}

// Stencil start and weights of x on ascending points p(1 ... n).
void axis_weights(const double* p, int n, double x, int& m, double w[4]) {
    // m is 1-based, so p[m - 1] is the first stencil point. The weights are formed from distances
    // to that point, which is the form interpcoefv expects.
    m = gn3_stencil(p, n, x);
    const double p0 = p[m - 1];
    interpcoefv(x - p0, p[m] - p0, p[m + 1] - p0, p[m + 2] - p0, w);
}

// The stencils and weights of a point in one table.
struct stencil3 {
    int mrh, mzz, mzp;
    double wrh[4], wzz[4], wzp[4];
};

// Call this only after usable has accepted the grid: with fewer than four points on an axis the
// stencil start would fall below 1 and the weights would read before the array.
stencil3 stencil_of(const table_grid& g, double rho, double zz, double zp) {
    stencil3 s{};
    axis_weights(g.zp, g.nzp, zp, s.mzp, s.wzp);
    axis_weights(g.zz, g.nzz, zz, s.mzz, s.wzz);
    axis_weights(g.rh, g.nrh, rho, s.mrh, s.wrh);
    return s;
}

// Tensor sum of quantity q (1-based, 1 ... 36) of a value array dimensioned
// (nzp, nzz, nrh, K): zp weights first, then zz, then rho.
complex tensor_sum(const complex* v, const table_grid& g, const stencil3& s, int q) {
    // The counts are widened before they are multiplied, so the position is computed in 64 bits.
    const std::int64_t nzp = g.nzp, nzz = g.nzz, nrh = g.nrh;
    complex by_rho[4];
    for (int r = 0; r < 4; ++r) {
        complex by_zz[4];
        for (int z = 0; z < 4; ++z) {
            // zp runs fastest, so the four zp values are neighbours at base ... base + 3. With nzp
            // = 10, nzz = 10 and nrh = 12, quantity 2 starts at offset 10 * 10 * 12 = 1200.
            // value_at in the table builder must keep the same layout; it returns 1201 for that
            // entry because it counts from 1.
            const std::int64_t base =
                (s.mzp - 1) + nzp * ((s.mzz - 1 + z) + nzz * ((s.mrh - 1 + r) + nrh * (q - 1)));
            by_zz[z] =
                s.wzp[0] * v[base] + s.wzp[1] * v[base + 1] + s.wzp[2] * v[base + 2] + s.wzp[3] * v[base + 3];
        }
        by_rho[r] = s.wzz[0] * by_zz[0] + s.wzz[1] * by_zz[1] + s.wzz[2] * by_zz[2] + s.wzz[3] * by_zz[3];
    }
    return s.wrh[0] * by_rho[0] + s.wrh[1] * by_rho[1] + s.wrh[2] * by_rho[2] + s.wrh[3] * by_rho[3];
}

// A value array large enough for the table's grid and type (a table that was never
// allocated has none).
bool usable(const array1<complex>& values, const table_grid& g, int sets) {
    // A false result makes the interpolators return with their output untouched, so a caller has
    // to clear the output first, as geeval and gheval do. sets is 1 for the single form and 3 when
    // the two split sets are needed as well.
    if (g.nrh < 4 || g.nzz < 4 || g.nzp < 4) return false;
    return values.size() >= static_cast<std::int64_t>(g.nrh) * g.nzz * g.nzp * 12 * sets;
}

// The tabulated quantities 7 ... 9 of selector 0, else 10 ... 12.
int magnetic_quantity(int k, int selector) { return selector == 0 ? 6 + k : 9 + k; }

// Table 11's quasi-static remainder in the tabulated form (quantities 1 ... 12 at [q - 1]).
void table11_remainder(double rho, double zz, double zp, int mode, complex out[12]) {
    // The builder subtracts the sehqsrem values before it stores table 11, so the same values must
    // come back at lookup. Mode 1 serves the electric quantities 1 ... 5 and mode 2 the magnetic
    // ones from 6 on; out is read just for the range that fits the mode.
    complex work[12] = {};
    sehqsrem(rho, zz, zp, work);
    if (mode == 1) {
        // The electric lookup also gains the direct term exp(-j k1 R)/R, with R taken over the
        // total height zz + zp. geeval relies on this and subtracts the same term again when iqs
        // is 0 or 1.
        const double r = std::sqrt(rho * rho + (zz + zp) * (zz + zp));
        work[1] += std::exp(-kJ * gndceh.k1 * r) / r;
    }
    sehconvitos(rho, zz, zp, mode, work, out);
}

}  // namespace

// The builder divides by these factors and the lookups multiply by them, so a change here makes
// tables that are already stored wrong. d1 and f belong to the single form and to the first split
// part, d2 and g to the second split part.
gn3_factors gn3_restoring_factors(double rho, double zz, double zp) {
    gn3_factors x{};
    const double h = zz + zp;
    const double r = std::sqrt(rho * rho + h * h);
    const double r1 = std::sqrt(rho * rho + zz * zz);
    const double r2 = std::sqrt(rho * rho + zp * zp);
    const complex k1 = gndceh.k1, k2 = gndceh.k2;
    // The phase follows a path r1 through the upper medium down to the interface and then the
    // depth zp straight down in the ground.
    x.d1 = std::exp(-kJ * (k1 * r1 + k2 * zp));
    // s is the horizontal wave number of a ray that runs along r2 in the ground, and kz the
    // matching vertical one above it. At r2 = 0 the ratio would be 0/0, so s is set to 0 there.
    const complex s = r2 > 0.0 ? k2 * rho / r2 : complex(0.0);
    const complex kz = std::sqrt(k1 * k1 - s * s);
    x.d2 = std::exp(-kJ * k2 * r2 - zz * kz.imag());
    // The early return leaves f and g at zero from the initialisation, so the restored quantities
    // are zero and 1/r is never formed.
    if (!(r > 0.0)) return x;  // both points at the origin: no field to restore
    const double r2i = 1.0 / (r * r), r3i = r2i / r, r4i = r2i * r2i;
    // For rho = 3 and zz + zp = 4, r is 5, so the entries are 1/r^3 = 0.008, rho/r^4 = 0.0048,
    // rho/r^3 = 0.024 and 1/r^2 = 0.04. Entries with rho vanish on the axis, which is why the
    // builder moves its evaluation radius slightly off it before dividing.
    const double f[12] = {r3i,       rho * r4i, rho * r4i, r3i,       r3i, rho * r3i,
                          rho * r3i, r3i,       r2i,       rho * r3i, r3i, r2i};
    for (int q = 0; q < 12; ++q) x.f[q] = x.g[q] = f[q];
    // Quantities 8 and 11 fall off as 1/r^2 in the second split part, against 1/r^3 in the first.
    x.g[7] = x.g[10] = r2i;
    return x;
}

// Table 11 is stored after its quasi-static remainder is removed, so lower powers of 1/r suffice
// than in gn3_restoring_factors, and no phase is divided out. For rho = 3 and zz + zp = 4 the two
// amplitudes are 1/r = 0.2 and rho/r^2 = 0.12. At r = 0 they are all zero.
void gn3_table11_amplitudes(double rho, double zz, double zp, double a[12]) {
    const double h = zz + zp;
    const double r = std::sqrt(rho * rho + h * h);
    const double ri = r > 0.0 ? 1.0 / r : 0.0;
    const double rr = rho * ri * ri;
    const double amplitude[12] = {ri, rr, rr, ri, ri, rr, rr, ri, ri, rr, ri, ri};
    for (int q = 0; q < 12; ++q) a[q] = amplitude[q];
}

// f is the distance of the point from the first node and a, b, c are the distances of the other
// three, which must be distinct and nonzero. For a, b, c = 1, 2, 3 and f = 1.5 the weights are
// -0.0625, 0.5625, 0.5625 and -0.0625, with sum 1. At a node its own weight is 1 and the others
// are 0.
void interpcoefv(double f, double a, double b, double c, double w[4]) {
    w[0] = (f - a) * (f - b) * (f - c) / (-(a * b * c));
    w[1] = f * (f - b) * (f - c) / ((a - b) * a * (a - c));
    w[2] = f * (f - a) * (f - c) / ((b - a) * b * (b - c));
    w[3] = f * (f - a) * (f - b) / ((c - a) * c * (c - b));
}

// The same weights for nodes at 0, h, 2h and 3h; h must not be zero.
void interpcoeff(double f, double h, double w[4]) {
    constexpr double kSixth = 0.166666666667;
    const double h3 = h * h * h;
    w[0] = -(f - h) * (f - 2 * h) * (f - 3 * h) * kSixth / h3;
    w[1] = f * (f - 2 * h) * (f - 3 * h) / (2 * h3);
    w[2] = -f * (f - h) * (f - 3 * h) / (2 * h3);
    w[3] = f * (f - h) * (f - 2 * h) * kSixth / h3;
}

// The start is chosen so that x lies in the middle interval of its four points where the grid
// allows it. With n = 10, an x between points 5 and 6 gives start 4, hence points 4 ... 7. Near
// the ends the start stays at 1 or n - 3, and an x outside the grid is extrapolated from the end
// stencil.
int gn3_stencil(const double* p, int n, double x) {
    for (int k = 3; k <= n - 1; ++k)
        if (x < p[k - 1]) return k - 2;
    return n - 3;
}

// Gives the interval that holds x, from 1 to n - 1, where gn3_stencil gives the first of four
// points. The branch-cut index is kept per interval, so the two results must not be interchanged.
// An x outside the grid takes the end interval.
int gn3_cell(const double* p, int n, double x) {
    for (int k = 2; k <= n - 1; ++k)
        if (x < p[k - 1]) return k - 1;
    return n - 1;
}

void interpindx(double x, const double* points, double start, double step, int transform, int n, int& m,
                int& cell, double w[4]) {
    // The points are equally spaced in the transformed variable, so one division finds the
    // interval without a search. With start 0, step 1, n = 10 and u = 4.3, m0 is 4, the cell is 5
    // and the stencil starts at 4, so u sits between its second and third points.
    const double u = transform == 1 ? std::sqrt(x) : transform == 2 ? std::log(x) : x;
    const double s = (u - start) / step;
    const double floor_s = std::floor(s);
    // Far outside the line the end stencils serve (and the integer stays in range).
    const int m0 = floor_s < -1.0 ? -1 : floor_s > n ? n : static_cast<int>(floor_s);
    cell = std::min(std::max(m0 + 1, 1), n - 1);
    m = std::min(std::max(m0, 1), n - 3);
    if (transform <= 0) {
        interpcoeff(u - (start + (m - 1) * step), step, w);
    } else {
        // Transformed axes are still interpolated in x itself, where the spacing is uneven, so the
        // weights come from the physical points and not from step.
        const double p0 = points[m - 1];
        interpcoefv(x - p0, points[m] - p0, points[m + 1] - p0, points[m + 2] - p0, w);
    }
}

void einterpt(const array1<complex>& values, int i, int j, double rho, double zz, double zp, complex* e) {
    const table_grid g = grid_of(i, j);
    // This test must come before the stencils are formed, and leaving here keeps e as the caller
    // set it.
    if (!usable(values, g, 1)) return;
    const stencil3 s = stencil_of(g, rho, zz, zp);
    const complex* v = values.data();
    if (i == 1 && j == 1) {
        complex rem[12];
        table11_remainder(rho, zz, zp, 1, rem);
        double a[12];
        gn3_table11_amplitudes(rho, zz, zp, a);
        // Reverses the storage step of sehtablect: multiply by the amplitude, then add the
        // remainder. No d1 appears because none was divided out.
        for (int q = 1; q <= 5; ++q) e[q - 1] = rem[q - 1] + a[q - 1] * tensor_sum(v, g, s, q);
        return;
    }
    const gn3_factors x = gn3_restoring_factors(rho, zz, zp);
    for (int q = 1; q <= 5; ++q) e[q - 1] = x.d1 * x.f[q - 1] * tensor_sum(v, g, s, q);
}

void hinterpt(const array1<complex>& values, int i, int j, double rho, double zz, double zp, int selector,
              complex* h) {
    const table_grid g = grid_of(i, j);
    if (!usable(values, g, 1)) return;
    const stencil3 s = stencil_of(g, rho, zz, zp);
    const complex* v = values.data();
    // Quantity 6 is common to both selectors. Selector 0 reads 6, 7, 8, 9 and any other value
    // reads 6, 10, 11, 12; they land in h[5] ... h[8], behind the five electric slots.
    const int q[4] = {6, magnetic_quantity(1, selector), magnetic_quantity(2, selector),
                      magnetic_quantity(3, selector)};
    if (i == 1 && j == 1) {
        complex rem[12];
        table11_remainder(rho, zz, zp, 2, rem);
        double a[12];
        gn3_table11_amplitudes(rho, zz, zp, a);
        for (int k = 0; k < 4; ++k) h[5 + k] = rem[q[k] - 1] + a[q[k] - 1] * tensor_sum(v, g, s, q[k]);
        return;
    }
    const gn3_factors x = gn3_restoring_factors(rho, zz, zp);
    for (int k = 0; k < 4; ++k) h[5 + k] = x.d1 * x.f[q[k] - 1] * tensor_sum(v, g, s, q[k]);
}

namespace {

// Quantity q of a branch-cut table in the form its index byte chooses.
complex branch_cut_value(const complex* v, const table_grid& g, const stencil3& s, const gn3_factors& x,
                         int byte, int q) {
    // The split form adds two parts with separate phases, stored as quantities 13 ... 24 and 25
    // ... 36. Any byte other than 2, including 0 for undecided, takes the single form in
    // quantities 1 ... 12.
    if (byte == 2)
        return x.d1 * x.f[q - 1] * tensor_sum(v, g, s, 12 + q) +
               x.d2 * x.g[q - 1] * tensor_sum(v, g, s, 24 + q);
    return x.d1 * x.f[q - 1] * tensor_sum(v, g, s, q);
}

bool index_fits(const array4<std::int8_t>& index, const table_grid& g) {
    return index.size() >= static_cast<std::int64_t>(g.nrh) * g.nzz * g.nzp * 12;
}

// The byte of quantity q in cell (crh, czz, czp).
int cell_byte(const array4<std::int8_t>& index, int crh, int czz, int czp, int q) {
    return index(crh, czz, czp, q);
}

}  // namespace

void einterptbc(const array1<complex>& values, int i, int j, const array4<std::int8_t>& index, double rho,
                double zz, double zp, complex* e) {
    const table_grid g = grid_of(i, j);
    // Three sets are required because any quantity may choose the split form.
    if (!usable(values, g, 3) || !index_fits(index, g)) return;
    const stencil3 s = stencil_of(g, rho, zz, zp);
    // The four-point stencil and the cell are separate: the values come from up to four points
    // around x, while the choice of form comes from the one cell that holds it.
    const int crh = gn3_cell(g.rh, g.nrh, rho), czz = gn3_cell(g.zz, g.nzz, zz),
              czp = gn3_cell(g.zp, g.nzp, zp);
    const gn3_factors x = gn3_restoring_factors(rho, zz, zp);
    for (int q = 1; q <= 5; ++q)
        e[q - 1] = branch_cut_value(values.data(), g, s, x, cell_byte(index, crh, czz, czp, q), q);
}

void hinterptbc(const array1<complex>& values, int i, int j, const array4<std::int8_t>& index, double rho,
                double zz, double zp, int selector, complex* h) {
    const table_grid g = grid_of(i, j);
    if (!usable(values, g, 3) || !index_fits(index, g)) return;
    const stencil3 s = stencil_of(g, rho, zz, zp);
    const int crh = gn3_cell(g.rh, g.nrh, rho), czz = gn3_cell(g.zz, g.nzz, zz),
              czp = gn3_cell(g.zp, g.nzp, zp);
    const gn3_factors x = gn3_restoring_factors(rho, zz, zp);
    const int q[4] = {6, magnetic_quantity(1, selector), magnetic_quantity(2, selector),
                      magnetic_quantity(3, selector)};
    for (int k = 0; k < 4; ++k)
        h[5 + k] = branch_cut_value(values.data(), g, s, x, cell_byte(index, crh, czz, czp, q[k]), q[k]);
}

void einterp(int i, int j, double rho, double zz, double zp, complex* e) {
    const array1<complex>& values = gn3_table_values(i, j);
    if (ehground_tables.itabtype(i, j) == 3) {
        // sehtableset builds band 1 in the single form whatever its type, so there is no index to
        // read here and e stays as given.
        if (i == 1) return;
        einterptbc(values, i, j, *gn3_table_index(i, j), rho, zz, zp, e);
    } else {
        einterpt(values, i, j, rho, zz, zp, e);
    }
}

void hinterp(int i, int j, double rho, double zz, double zp, int selector, complex* h) {
    const array1<complex>& values = gn3_table_values(i, j);
    if (ehground_tables.itabtype(i, j) == 3) {
        if (i == 1) return;
        hinterptbc(values, i, j, *gn3_table_index(i, j), rho, zz, zp, selector, h);
    } else {
        hinterpt(values, i, j, rho, zz, zp, selector, h);
    }
}

namespace {

// The order of the tests matters: a low point too deep for table 1 falls to table 3 before table 2
// is considered. The zz2a limits are written by sehtableset, so the family has to be built before
// this is called.
int family_a_table(double zz, double zp) {
    const ehground_tables_module& e = ehground_tables;
    if (zz <= e.zz2a(1, 1) && zp <= e.zptabmax(1, 1)) return 1;
    if (zz <= e.zz2a(1, 3)) return 3;
    if (zz > e.zz2a(1, 2)) return 4;
    if (zp > e.zptabmax(1, 2)) return 5;
    return 2;
}

// Families b ... d: the half-family by depth, built on first use, then the table by height.
int family_table(int i, double zz, double zp) {
    ehground_tables_module& e = ehground_tables;
    struct half {
        int* flag;
        void (*build)();
    };
    const half first[3] = {
        {&e.ialocb1, sehtablesetb1}, {&e.ialocc1, sehtablesetc1}, {&e.ialocd1, sehtablesetd1}};
    const half second[3] = {
        {&e.ialocb2, sehtablesetb2}, {&e.ialocc2, sehtablesetc2}, {&e.ialocd2, sehtablesetd2}};
    // The depth picks the half and a depth equal to the limit goes to the second one. The build
    // must run before zz2a is read, because it can move the height limit that separates the two
    // tables of the half.
    if (zp < e.zptabmax(i, 1)) {
        if (*first[i - 2].flag == 0) first[i - 2].build();
        return zz < e.zz2a(i, 1) ? 1 : 3;
    }
    if (*second[i - 2].flag == 0) second[i - 2].build();
    return zz < e.zz2a(i, 2) ? 2 : 4;
}

}  // namespace

// Unlike the wrappers of the other bands this one builds nothing; geeval and gheval call
// ensure_family_a first. j returns the table used, and callers test it for 1 because table 11
// treats its quasi-static part differently.
void einterpa(double rho, double zz, double zp, int& j, complex* e) {
    j = 0;
    const int t = family_a_table(zz, zp);
    einterp(1, t, rho, zz, zp, e);
    j = t;
}

void hinterpa(double rho, double zz, double zp, int selector, int& j, complex* h) {
    j = 0;
    const int t = family_a_table(zz, zp);
    hinterp(1, t, rho, zz, zp, selector, h);
    j = t;
}

namespace {

// family_table may build two whole tables here, so the first call in a new depth range can take
// far longer than later ones.
void e_family(int family, double rho, double zz, double zp, int& j, complex* e) {
    j = 0;
    const int t = family_table(family, zz, zp);
    einterp(family, t, rho, zz, zp, e);
    j = t;
}

void h_family(int family, double rho, double zz, double zp, int selector, int& j, complex* h) {
    j = 0;
    const int t = family_table(family, zz, zp);
    hinterp(family, t, rho, zz, zp, selector, h);
    j = t;
}

}  // namespace

void einterpb(double rho, double zz, double zp, int& j, complex* e) { e_family(2, rho, zz, zp, j, e); }
void einterpc(double rho, double zz, double zp, int& j, complex* e) { e_family(3, rho, zz, zp, j, e); }
void einterpd(double rho, double zz, double zp, int& j, complex* e) { e_family(4, rho, zz, zp, j, e); }
void hinterpb(double rho, double zz, double zp, int selector, int& j, complex* h) {
    h_family(2, rho, zz, zp, selector, j, h);
}
void hinterpc(double rho, double zz, double zp, int selector, int& j, complex* h) {
    h_family(3, rho, zz, zp, selector, j, h);
}
void hinterpd(double rho, double zz, double zp, int selector, int& j, complex* h) {
    h_family(4, rho, zz, zp, selector, j, h);
}

// Evaluates both forms at one point and ignores the index, so that sehnterptbcindx can compare
// them while the index is still being made.
void xinterptbccomp(double rho, double zz, double zp, int i, int j, const array1<complex>& values,
                    complex* single, complex* split) {
    const table_grid g = grid_of(i, j);
    if (!usable(values, g, 3)) return;
    const stencil3 s = stencil_of(g, rho, zz, zp);
    const gn3_factors x = gn3_restoring_factors(rho, zz, zp);
    for (int q = 1; q <= 12; ++q) {
        single[q - 1] = branch_cut_value(values.data(), g, s, x, 1, q);
        split[q - 1] = branch_cut_value(values.data(), g, s, x, 2, q);
    }
}

namespace {

struct line_stencil {
    int m;
    double w[4];
};

// The stored line must be equally spaced in the transformed variable, since start and step come
// from its two end points alone. Callers make sure that n is at least 4, which also keeps n - 1
// from being zero.
line_stencil sample_line_stencil(double rho, double zz, double zp, int transform, int n) {
    const sierrcom_block& l = sierrcom;
    const double x = l.line_axis == 1 ? rho : l.line_axis == 2 ? zz : zp;
    auto t = [&](double v) { return transform == 1 ? std::sqrt(v) : transform == 2 ? std::log(v) : v; };
    const double start = t(l.line_points(1));
    const double step = (t(l.line_points(n)) - start) / (n - 1);
    line_stencil s{};
    int cell = 0;
    interpindx(x, &l.line_points.v[0], start, step, transform, n, s.m, cell, s.w);
    return s;
}

template <class Set>
complex line_sum(const Set& set, const line_stencil& s, int q) {
    return s.w[0] * set(s.m, q) + s.w[1] * set(s.m + 1, q) + s.w[2] * set(s.m + 2, q) +
           s.w[3] * set(s.m + 3, q);
}

}  // namespace

// Interpolates along line_axis alone; the other two coordinates enter just through the restoring
// factors, so they must be those of the stored line.
void ehinterptx(double rho, double zz, double zp, int transform, int n, complex* out) {
    if (n < 4) return;
    const line_stencil s = sample_line_stencil(rho, zz, zp, transform, n);
    const gn3_factors x = gn3_restoring_factors(rho, zz, zp);
    for (int q = 1; q <= 12; ++q) out[q - 1] = x.d1 * x.f[q - 1] * line_sum(sierrcom.line_set1, s, q);
}

void ehinterptbc(double rho, double zz, double zp, int transform, int n, complex* single, complex* split) {
    if (n < 4) return;
    const line_stencil s = sample_line_stencil(rho, zz, zp, transform, n);
    const gn3_factors x = gn3_restoring_factors(rho, zz, zp);
    for (int q = 1; q <= 12; ++q) {
        single[q - 1] = x.d1 * x.f[q - 1] * line_sum(sierrcom.line_set1, s, q);
        // Sets 2 and 3 are combined as branch_cut_value combines its two split sets, so errors
        // found on a line apply to the finished table.
        split[q - 1] = x.d1 * x.f[q - 1] * line_sum(sierrcom.line_set2, s, q) +
                       x.d2 * x.g[q - 1] * line_sum(sierrcom.line_set3, s, q);
    }
}

}  // namespace qir42
