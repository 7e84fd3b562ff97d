// Asymptotic two-media ground field: see asymptotic_field.hpp.
#include "qir42/ground/asymptotic_field.hpp"

#include <cmath>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/gn2_blocks.hpp"
#include "qir42/numerics/special_functions.hpp"

namespace qir42 {

namespace {

bool changed(complex a, complex b, double tol) {
    return std::abs(a.real() - b.real()) > tol || std::abs(a.imag() - b.imag()) > tol;
}

}  // namespace

bool gasav_block::derived_for::renew() {
    const complex g1 = gparm.ground_k, g2 = gparm.upper_k;
    const double tol = sp(1e-8f) * g2.real();
    if (valid && !changed(g1, k1, tol) && !changed(g2, k2, tol)) return false;
    valid = true;
    k1 = g1;
    k2 = g2;
    return true;
}

namespace {

const complex kJ(0.0, 1.0);

complex vertical_k(complex lam, complex k) {
    complex g = std::sqrt(lam + k) * std::sqrt(lam - k);
    if ((lam - k).imag() < 0.0) g = -g;
    return g;
}

complex& table(int i, int j) { return gparm.saddle_table[21 * (j - 1) + i - 1]; }

// The constants of gasy2, made again when the wave numbers have changed.
const std::array<complex, 13>& gasy2_constants() {
    const complex k1 = gparm.ground_k, k2 = gparm.upper_k;
    const complex k1sq = gparm.ground_k_sq, k2sq = gparm.upper_k_sq;
    auto& c = gasav.c;
    if (gasav.gasy2.renew()) {
        const complex sum = k1sq + k2sq;
        c[0] = std::sqrt(sum);
        const complex k12 = k1 * k2;
        c[1] = kJ * std::sqrt(k12 * k12 * k12) / ((k2sq * k2sq - k1sq * k1sq) * std::sqrt(std::sqrt(sum)));
        c[2] = k12 / c[0];
        c[3] = std::sqrt(c[2] * c[2] - k1sq);
        c[4] = std::sqrt(c[2] * c[2] - k2sq);
        if (c[4].imag() < 0.0) c[4] = -c[4];
    }
    return c;
}

// The constants of gasy3, likewise.
const std::array<complex, 13>& gasy3_constants() {
    const complex k1 = gparm.ground_k, k2 = gparm.upper_k;
    auto& c = gasav.c;
    if (gasav.gasy3.renew()) {
        const complex sum = k1 + k2;
        c[5] = -kJ / (k1 * k2 * sum);
        c[6] = -kJ * (1.0 / (k1 * k1 * k1) + 1.0 / (k2 * k2 * k2)) / (sum * sum);
        c[7] = -kJ / sum;
        c[8] = -kJ * (1.0 / k1 + 1.0 / k2) / (sum * sum);
        c[9] = -kJ / k2;
        c[10] = kJ / k1;
        c[11] = -3.0 * kJ / (k2 * k2 * k2);
        c[12] = 3.0 * kJ / (k1 * k1 * k1);
    }
    return c;
}

// A point's place in the saddle-point table: the ratio rho / R and the fraction of the
// path in the upper medium.
struct SaddleCoordinates {
    double radial_ratio = 0, upper_fraction = 0;
};

// Newton refinement of lam for the point at `at`.
void refine_saddle(complex& lam, int& flag, const SaddleCoordinates& at) {
    const complex k1 = gparm.ground_k, k2 = gparm.upper_k;
    const complex k1sq = gparm.ground_k_sq, k2sq = gparm.upper_k_sq;
    const double s = at.radial_ratio, f = at.upper_fraction;
    const double c = std::sqrt(std::max(0.0, 1.0 - s * s));
    const double t = f * c, e = (f - 1.0) * c;
    for (int step = 0; step < 100; ++step) {
        const complex g1 = vertical_k(lam, k1), g2 = vertical_k(lam, k2);
        const complex g = lam * (t * g1 - e * g2) + kJ * s * g1 * g2;
        const complex l2 = 2.0 * lam * lam;
        const complex delta =
            g1 * g2 * g / (t * g2 * (l2 - k1sq) - e * g1 * (l2 - k2sq) + kJ * s * lam * (l2 - k1sq - k2sq));
        lam -= delta;
        const double size = std::abs(delta);
        if (size < sp(1e-5f)) {
            flag = lam.real() > k2.real() ? 3 : 0;
            return;
        }
        if (size > 1000.0) {
            flag = 2;
            return;
        }
    }
    flag = 1;
}

// The saddle-point table of the current ground, made when the ground changes.
void make_saddle_table() {
    if (!saddle_table_built.valid || saddle_table_built.k1 != gparm.ground_k) {
        strac(21, 21);
        saddle_table_built.valid = true;
        saddle_table_built.k1 = gparm.ground_k;
    }
}

// The interpolated saddle point of a point, and its coordinates.
complex saddle_start(double rho, double zup, double zlo, SaddleCoordinates& c) {
    make_saddle_table();
    const double step = sp(0.05f);
    if (zup < 0.0 || zlo > 0.0) {
        write(unit_numbers::listing, "(' SADPT: ERROR - RHO,ZZ,ZP=',1P3E12.5)", rho, zup, zlo);
        stop();
    }
    const double h = zup - zlo;
    const double r = std::sqrt(rho * rho + h * h);
    const double f = h <= 1e-20 ? 0.0 : zup / h;
    const double s = r <= 1e-20 ? 0.0 : rho / r;
    c.upper_fraction = f;
    c.radial_ratio = s;
    int i = static_cast<int>(std::floor(s / step + 1.0));
    int j = static_cast<int>(std::floor(f / step + 1.0));
    i = std::min(i, 20);
    j = std::min(j, 20);
    const double a = s - step * (i - 1), b = f - step * (j - 1);
    return ((step - b) * ((step - a) * table(i, j) + a * table(i + 1, j)) +
            b * ((step - a) * table(i, j + 1) + a * table(i + 1, j + 1))) /
           (step * step);
}

// The saddle point of a point, interpolated and refined.
complex saddle_point(double rho, double zup, double zlo, int& flag) {
    SaddleCoordinates c;
    complex lam = saddle_start(rho, zup, zlo, c);
    refine_saddle(lam, flag, c);
    return lam;
}

}  // namespace

void sadpt_reset() { saddle_table_built.valid = false; }

void prepare_geasy() {
    make_saddle_table();
    gasy2_constants();
    gasy3_constants();
}

void sdlpt(complex& lam, int& flag) { refine_saddle(lam, flag, {gparm.radial_ratio, gparm.upper_fraction}); }

void strac(int nf, int ns) {
    const complex k1 = gparm.ground_k, k2 = gparm.upper_k;
    const double df = sp(1.0f / static_cast<float>(nf - 1));
    const double ds = sp(1.0f / static_cast<float>(ns - 1));
    double f = 0.0;
    for (int j = 1; j <= nf; ++j, f += df) {
        gparm.upper_fraction = f;
        table(1, j) = 0.0;
        table(ns, j) = k2;
        double s = 0.0;
        for (int i = 2; i <= ns - 1; ++i) {
            const double previous_s = s;
            s += ds;
            if (j == 1) {
                complex lam = k1 * s;
                if (k2.real() < lam.real()) lam = k2;
                table(i, j) = lam;
                continue;
            }
            if (j == nf) {
                table(i, j) = k2 * s;
                continue;
            }
            int flag = 0;
            bool done = false;
            int substeps = 1;
            for (int attempt = 0; attempt < 9 && !done; ++attempt, substeps *= 2) {
                complex lam = i == 2 ? complex(0.0) : table(i - 1, j);
                const double h = ds / substeps;
                bool failed = false;
                for (int m = 1; m <= substeps; ++m) {
                    gparm.radial_ratio = previous_s + m * h;
                    sdlpt(lam, flag);
                    if (flag != 0) {
                        failed = true;
                        break;
                    }
                }
                if (!failed) {
                    table(i, j) = lam;
                    done = true;
                }
            }
            if (done) continue;
            if (flag == 3) {
                for (int ii = i; ii <= ns - 1; ++ii) table(ii, j) = k2;
                break;
            }
            write(unit_numbers::listing,
                  "(' STRAC: AN ERROR OCCURRED IN FILLING THE INTERPOLATION', ' TABLES,  IR,IZ=',2I7)", i, j);
            stop();
        }
    }
}

complex sadpt(double rho, double zup, double zlo) {
    SaddleCoordinates c;
    const complex lam = saddle_start(rho, zup, zlo, c);
    gparm.upper_fraction = c.upper_fraction;
    gparm.radial_ratio = c.radial_ratio;
    return lam;
}

complex fbars(complex z) {
    if (std::abs(z) <= 3.0) {
        const complex z2 = z * z;
        complex term = z;
        complex sum = z;
        for (int n = 1; n < 100; ++n) {
            term *= -z2 / static_cast<double>(n);
            const complex add = term / (2.0 * n + 1.0);
            sum += add;
            // Summed to full precision: near the positive real axis 1 - 2 S / sqrt(pi)
            // is erfc(z), far smaller than S, and exp(z^2) magnifies what is left of a
            // series stopped early (a relative term of 1e-6 costs 10% of F at |z| = 3).
            if (std::norm(add) <= 1e-34 * std::norm(sum)) break;
        }
        return 1.0 - 1.772453851 * z * std::exp(z2) * (1.0 - 1.128379167 * sum);
    }
    const bool left = z.real() < 0.0;
    const complex w = left ? -z : z;
    const complex x = 1.0 / (2.0 * w * w);
    complex power = 1.0, result = 0.0;
    double odd = 1.0;
    for (int i = 1; i <= 6; ++i) {
        power *= x;
        result += (i % 2 == 1 ? 1.0 : -1.0) * odd * power;
        odd *= 2.0 * i + 1.0;
    }
    if (left) result += 3.544907702 * w * std::exp(w * w);
    return result;
}

GroundField gasy1(double rho, double zup, double zlo, complex lam, int flag, complex& e) {
    const complex k1 = gparm.ground_k, k2 = gparm.upper_k;
    const complex k1sq = gparm.ground_k_sq, k2sq = gparm.upper_k_sq;
    const complex g1 = std::sqrt(lam * lam - k1sq);
    complex g2 = std::sqrt(lam * lam - k2sq);
    if (lam.real() <= k2.real() && g2.imag() < 0.0) g2 = -g2;
    const double small = sp(0.01f);
    const complex p = std::abs(lam / k2) > small ? rho / lam : zup / k2 - zlo / k1;
    const complex t1 = std::abs(g1 / k1) > small ? zlo / g1 : zup / g2 + kJ * p;
    const complex t2 = std::abs(g2 / k2) > small ? zup / g2 : zlo / g1 - kJ * p;
    const complex sq = std::sqrt(g2 * g2 * k1sq * t1 - g1 * g1 * k2sq * t2);
    complex f = g1 * g2 / sq;
    if (f.imag() < 0.0) f = -f;
    const complex a = f / std::sqrt(p);
    e = zzexp(g1 * zlo - g2 * zup - kJ * lam * rho);
    complex kappa = 42.398 * complex(1.0, -1.0) * k2;
    if (flag != 0) kappa *= e;
    const complex w = a / (g2 * k1sq + g1 * k2sq), v = a / (g1 + g2);
    GroundField out;
    out[0] = kJ * kappa * g2 * lam * w;
    out[1] = kappa * lam * lam * w;
    out[2] = kappa * (v - lam * lam * w);
    out[3] = kJ * kappa * w / p - kappa * v;
    out[4] = kJ * kappa * g1 * lam * w;
    return out;
}

GroundField gasy3(double zup, double zlo, int flag) {
    const complex k1 = gparm.ground_k, k2 = gparm.upper_k;
    const auto& c = gasy3_constants();
    const complex cc = c[5], cd = c[6], ce = c[7], cf = c[8];
    const complex d1 = zup * c[9] + zlo * c[10];
    const complex d3 = zup * c[11] + zlo * c[12];
    const complex t1 = 2.0 / d1;
    const complex q = -sp(29.98f) * kJ * k2;
    const complex t2 = q * t1;
    const complex n1 = 2.0 * cd * d1 - cc * d3;
    const complex n2 = cf * d1 - ce * d3 / 3.0;
    GroundField out{};
    complex ezv = q * t1 * t1 * (n1 / (d1 * d1) + cc);
    const complex u = t2 * n2 / (d1 * d1);
    complex erh, eph;
    if (flag == 0) {
        erh = u - ezv / 2.0;
        eph = -erh - (t1 * t2 / 2.0) * cc;
    } else {
        const complex e3 = std::exp(-kJ * (k2 * zup - k1 * zlo));
        ezv = e3 * ezv;
        erh = e3 * (u + t2 * ce) - ezv / 2.0;
        eph = -erh;
    }
    out[1] = ezv;
    out[2] = erh;
    out[3] = eph;
    return out;
}

GroundField gasy2(double rho, double zup, double zlo, complex lam, int flag) {
    const complex k2 = gparm.upper_k;
    const complex k1sq = gparm.ground_k_sq, k2sq = gparm.upper_k_sq;
    const auto& c = gasy2_constants();
    const complex gg1 = c[0], gg2 = c[1], lamp = c[2], gg4 = c[3], gg5 = c[4];

    const complex g1 = std::sqrt(lam * lam - k1sq);
    const complex g = lam / (lam * zlo / g1 - kJ * rho);
    const complex g3 = g * g * g, g1_3 = g1 * g1 * g1;
    const complex x = zlo * zup * zup * g3 * k1sq - g1_3 * k2sq;
    complex m = std::sqrt(g3 * g1_3 / x);
    if (m.imag() < 0.0) m = -m;
    const complex c0 = g1 * g * m / (24.0 * x);
    const double zup2 = zup * zup, zup4 = zup2 * zup2;
    const complex g2p = g * g, g4 = g2p * g2p, g1_2 = g1 * g1, g1_4 = g1_2 * g1_2;
    const complex lam2 = lam * lam;
    const complex y =
        g1_4 * g1_4 * k2sq * k2sq + zlo * zlo * zup4 * zup2 * g4 * g4 * k1sq * k1sq -
        zlo * g1 * g * k1sq * k2sq *
            (10.0 * zup2 * g2p * lam2 * g1_2 - zup4 * g4 * (4.0 * lam2 + k1sq) - g1_4 * (4.0 * lam2 + k2sq));
    const complex ft1 = zup * m + 9.0 * zup * c0 * y / (x * x);
    const complex ft2 = 36.0 * lam * c0 * (g1_4 * g1 * k2sq - zlo * zup4 * g4 * g * k1sq) / x;
    const complex ft3 = 12.0 * g2p * g1_2 * c0;

    complex exx = sp(42.398f) * complex(1.0, -1.0) * k2 / std::sqrt(rho);
    if (flag != 0) exx *= zzexp(g1 * zlo - g * zup2 - kJ * lam * rho);
    const complex phi = kJ * 0.125 / rho;

    const complex sl = std::sqrt(lam);
    const complex lam1 = (lam - phi) / sl;
    const complex lam2f = (1.0 + phi / lam) / sl;
    const complex l3 = (lam - 3.0 * phi) * sl;
    const complex l7 = lam * (lam - 7.0 * phi) * sl;
    const complex psi = g1 + zup * g;
    const complex omega = lam / (psi * g1 * g);
    const complex d = zup * g * k1sq + g1 * k2sq;
    const complex z1 = -lam * (zup * k2sq / g1 + k1sq / g) / (d * d);
    const complex zg = zup / g1;
    const complex z2 = k1sq * k2sq * (zg * zg * zg + 1.0 / g3) / (d * d) + 2.0 * zup * z1 * z1 * d;
    const complex z3 = zup * (4.0 * lam - 6.0 * phi) * sl / d + 2.0 * lam * l3 * z1;
    const complex z4 = zup2 * (0.75 * zup * lam2f / d + 3.0 * z1 * lam1) + l3 * z2;
    auto comb = [&](complex a1, complex a2, complex a3) { return a1 * ft1 - a2 * ft2 + a3 * ft3; };
    const complex lam3 = lam2 * lam;

    const complex vt =
        exx * comb(lam * lam2f / psi, 0.5 * zup * lam1 / (psi * lam) - lam * lam2f * omega,
                   ((zup2 * zup * k1sq / g1_3 + k2sq / g3) / (psi * psi) + 2.0 * zup * omega * omega * psi) *
                           lam * lam2f -
                       zup2 * (lam1 * omega + 0.25 * zup * l3 / (psi * lam2)) / lam);
    GroundField out;
    out[0] = kJ * exx *
             comb(zup * g * l3 / d, (1.5 * zup2 * g * lam1 + lam * l3 / g) / d + zup * g * l3 * z1,
                  zup * g * z4 + (zup * z3 - lam2 * l3 / (d * g2p)) / g);
    const complex a25p = (2.5 * lam + 1.5 * phi) * sl;
    out[1] =
        exx * comb(lam3 * lam2f / d, zup * a25p / d + lam3 * lam2f * z1,
                   zup2 * (zup * (3.75 * lam + 0.75 * phi) / (sl * d) + 2.0 * z1 * a25p) + lam3 * lam2f * z2);
    const complex a25m = (2.5 * lam - 10.5 * phi) * sl;
    out[2] = vt - exx * comb(l7 / d, zup * a25m / d + l7 * z1,
                             zup2 * (zup * (3.75 * lam - 5.25 * phi) / (sl * d) + 2.0 * z1 * a25m) + l7 * z2);
    out[3] = kJ * exx * comb(l3 / d, 1.5 * zup * lam1 / d + l3 * z1, z4) / rho - vt;
    out[4] =
        kJ * exx *
        comb(g1 * l3 / d, zup * (1.5 * g1 * lam1 + lam * l3 / g1) / d + g1 * l3 * z1,
             g1 * z4 +
                 zup2 * (2.0 * lam * l3 * z1 + zup * ((4.0 * lam - 6.0 * phi) * sl - lam2 * l3 / g1_2) / d) /
                     g1);

    const complex bb =
        std::sqrt(g1 * zlo - g * zup2 - kJ * lam * rho - (gg4 * zlo + gg5 * zup - kJ * lamp * rho));
    const complex fp = fbars(kJ * bb) + 1.0 / (2.0 * bb * bb);
    const complex pt = exx * gg2 * fp * sp(0.70710677f) / bb;
    out[0] += pt * (lamp - 3.0 * phi) * k2sq / gg1;
    out[1] += pt * lamp * (lamp + phi);
    out[2] -= pt * lamp * (lamp - 7.0 * phi);
    out[3] += kJ * pt * (lamp - 3.0 * phi) / rho;
    out[4] -= pt * (lamp - 3.0 * phi) * k1sq / gg1;
    return out;
}

GroundField geasy(double rho, double zup, double zlo) {
    // The saddle points by their own coordinates, not those of gparm: points may be
    // evaluated side by side.
    int flag = 0;
    complex lams = saddle_point(rho, zup, zlo, flag);
    const complex k1 = gparm.ground_k, k2 = gparm.upper_k;
    const double h = zup - zlo, depth = -zlo;
    const complex lamg = k1 * rho / std::sqrt(rho * rho + zlo * zlo);
    complex e;
    if (zup <= sp(0.05f) * h) {
        const double r = std::abs(k2 / k1);
        const double u = r / std::sqrt(1.0 - r * r);
        if (depth * u > rho) {
            // Inside the critical angle the leading term alone misses a part of the
            // field that stays finite on the axis: in ezv (and erh, eph) the terms that
            // carry the square of the saddle point vanish toward the vertical while the
            // true field does not, so at a fixed horizontal distance its error tends to
            // 100% however deep the point. The on-axis form supplies that part, as it
            // does in the axial cone above; with it the error falls with depth at every
            // angle inside the cone. That form expands the spectrum about the vertical
            // to second order, which holds while the spectrum the path admits, of width
            // about 1/sqrt(|D1|) with D1 = zup/k2 - zlo/k1, stays well inside the branch
            // point k2; near a shallow or very conductive ground it reaches the branch
            // point and the correction makes ezv worse than the leading term alone (the
            // two cross where |k2|^2 |D1| is about 1.7). Toward the rim of the cone the
            // saddle point itself nears the branch point, where neither form holds. The
            // correction is faded out toward both limits, so that the field stays
            // continuous in depth and joins the form used beyond the rim.
            const GroundField b = gasy1(rho, zup, zlo, lams, 0, e);
            const GroundField c = gasy3(zup, zlo, 0);
            const double pi = 3.141592653589793;
            auto fade = [pi](double x, double start, double end) {
                if (x <= start) return 1.0;
                if (x >= end) return 0.0;
                return 0.5 * (1.0 + std::cos(pi * (x - start) / (end - start)));
            };
            const double spread = 1.0 / (std::norm(k2) * std::abs(zup / k2 - zlo / k1));
            const double w = fade(rho / (depth * u), 0.7, 1.0) * fade(spread, 0.3, 0.6);
            GroundField out;
            for (int i = 0; i < 5; ++i) out[i] = e * (b[i] + w * c[i]);
            return out;
        }
        if (depth * (u + 0.1) / (1.0 - 0.1 * u) > rho) return gasy1(rho, zup, zlo, lamg, 1, e);
    }
    if (0.2 * h > rho) {
        if (rho < sp(0.0002f)) return gasy3(zup, zlo, 1);
        // Inside the cone the leading term holds at every angle and the on-axis form
        // gives its correction on the axis. The higher-order form expands in 1/(lambda
        // rho) with lambda of order k2 rho / R, so toward the axis it grows like rho^-4
        // while the true field stays finite. Its correction to the leading term is
        // therefore taken where it holds, at the rim of the cone, and carried inwards
        // with the parity of each component: odd in rho for erv and ezh (they vanish on
        // the axis), even for the other three. At the rim this is the full form, so the
        // join with the outer region stays continuous.
        const double rim = 0.2 * h;
        const complex lam_rim = saddle_point(rim, zup, zlo, flag);
        complex e_rim;
        const GroundField a = gasy2(rim, zup, zlo, lam_rim, 0);
        const GroundField b_rim = gasy1(rim, zup, zlo, lam_rim, 0, e_rim);
        lams = saddle_point(rho, zup, zlo, flag);
        const GroundField b = gasy1(rho, zup, zlo, lams, 0, e);
        const GroundField c = gasy3(zup, zlo, 0);
        const double sigma = rho / rim;
        GroundField out;
        out[0] = e * (b[0] + sigma * (a[0] - b_rim[0]));
        out[4] = e * (b[4] + sigma * (a[4] - b_rim[4]));
        for (int i = 1; i <= 3; ++i)
            out[i] = e * (b[i] + sigma * sigma * (a[i] - b_rim[i]) - (sigma * sigma - 1.0) * c[i]);
        return out;
    }
    if (zup * k2.real() > 100.0) return gasy1(rho, zup, zlo, lams, 1, e);
    const GroundField a = gasy2(rho, zup, zlo, lams, 1);
    const GroundField b = gasy1(rho, zup, zlo, lamg, 1, e);
    GroundField out;
    for (int i = 0; i < 5; ++i) out[i] = a[i] + b[i];
    return out;
}

}  // namespace qir42
