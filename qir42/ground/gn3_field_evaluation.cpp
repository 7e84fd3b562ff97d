// GN3 fields at run time: the electric field between a point in the upper medium and one
// in the ground (geeval, for the GN2/GN3 field routine), and the magnetic field of a
// whole segment over the GN3 ground (hfld, for the near magnetic field), both from the
// table of the radial band that holds the point, built on first use, and from the
// asymptotic forms beyond the tables.
#include <cmath>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/ehground_tables.hpp"
#include "qir42/data/gn3_blocks.hpp"
#include "qir42/data/segment_field_blocks.hpp"
#include "qir42/ground/gn3_tables.hpp"
#include "qir42/ground/sommerfeld_segment.hpp"
#include "qir42/kernels/segment_hfield.hpp"
#include "qir42/numerics/gauss_rules.hpp"

namespace qir42 {
namespace {

constexpr complex kJ(0.0, 1.0);

// The radial band of rho (1 ... 4), or 0 beyond the last table.
int band_of(double rho) {
    const ehground_tables_module& e = ehground_tables;
    if (rho <= sp(1.0001f) * e.rhtabmax(1)) return 1;
    if (rho <= e.rhtabmax(2)) return 2;
    if (rho <= e.rhtabmax(3)) return 3;
    if (rho <= sp(1.0001f) * e.rhtabmax(4)) return 4;
    return 0;
}

// The band whose tables serve the point, or 0 for the asymptotic form.
int table_band(double rho, double zu, double depth) {
    const int i = band_of(rho);
    if (i == 0) return 0;
    const ehground_tables_module& e = ehground_tables;
    if (zu <= sp(1.001f) * e.zztabmax(i, 4) && depth <= sp(1.001f) * e.zptabmax(i, 4)) return i;
    return 0;
}

void ensure_family_a() {
    if (ehground_tables.ialoca == 0) sehtableseta();
}

// Adds (sign +1) or subtracts (-1) the quasi-static part by the rule shared by both
// fields: table 11 holds the field without it, every other source holds it.
int quasi_static_sign(int band, int j, int iqs) {
    if (band == 1 && j == 1) return iqs == 0 ? 1 : 0;
    return iqs == 1 ? -1 : 0;
}

}  // namespace

void geeval(double rho, double zz, double zp, int iqs, complex* e, int& jtab) {
    if (zz * zp > 0.0) {
        write_line(unit_numbers::listing, " ERROR in GEEVAL: ZZ AND ZP on same side");
        stop();
    }
    const bool direct = zz > 0.0 || zp < 0.0;
    const double zu = direct ? zz : zp, zg = direct ? zp : zz;
    const double depth = std::abs(zg);
    const int band = table_band(rho, zu, depth);
    int j = 0;
    complex c[9] = {};
    if (band != 0) {
        if (band == 1) ensure_family_a();
        complex t[9] = {};
        void (*const wrappers[4])(double, double, double, int&, complex*) = {einterpa, einterpb, einterpc,
                                                                             einterpd};
        wrappers[band - 1](rho, zu, depth, j, t);
        sehconvstoc(rho, zu, depth, 1, t, c);
        jtab = -(10 * band + j);
    } else {
        complex f[10] = {};
        gasyeh(rho, zu, -depth, 1, f);
        sehconvitoc(rho, 1, f, c);
    }
    const int sign = quasi_static_sign(band, j, iqs);
    if (sign != 0) {
        complex qs[10] = {}, q[9] = {};
        sehqstati(rho, zu, zg, qs);
        sehconvitoc(rho, 1, qs, q);
        for (int k = 0; k < 5; ++k) c[k] += double(sign) * q[k];
    }
    if (band == 1 && j == 1 && (iqs == 0 || iqs == 1)) {
        // Table 11 holds the direct term exp(-j k1 R)/R of the quasi-static part already
        // (the near-interface terms that the GN2/GN3 field routine adds leave it out): the
        // full field and the field without its quasi-static part must not count it twice.
        complex direct[10] = {}, d[9] = {};
        const double r = std::sqrt(rho * rho + (zu + depth) * (zu + depth));
        if (r > 0.0) direct[1] = std::exp(-kJ * gndceh.k1 * r) / r;
        sehconvitoc(rho, 1, direct, d);
        for (int k = 0; k < 5; ++k) c[k] -= d[k];
    }
    const complex scale = -(kJ * gndceh.k1 * gndceh.eta1) / (4.0 * constn.pi);
    for (int k = 0; k < 5; ++k) e[k] = scale * c[k];
    if (direct) {
        const complex first = e[0];
        e[0] = -e[4];
        e[4] = -first;
    }
}

void gheval(double rho, double zz, double zp, int isel, int iqs, complex* h, int& jtab) {
    if (zz * zp > 0.0) {
        write_line(unit_numbers::standard_output, " GHEVAL - ERROR: ZSORC AND ZEVAL ON SAME SIDE");
        stop();
    }
    const double zu = isel != 0 ? zz : zp, zg = isel != 0 ? zp : zz;
    if (zu < 0.0 || zg > 0.0) {
        write(unit_numbers::standard_output, "('ERROR - GHEVAL:',I5,1P2E13.5)", isel, zz, zp);
        stop();
    }
    const double depth = std::abs(zg);
    const int band = table_band(rho, zu, depth);
    int j = 0;
    for (int k = 5; k < 9; ++k) h[k] = 0.0;
    if (band != 0) {
        if (band == 1) ensure_family_a();
        void (*const wrappers[4])(double, double, double, int, int&, complex*) = {hinterpa, hinterpb,
                                                                                  hinterpc, hinterpd};
        wrappers[band - 1](rho, zu, depth, isel, j, h);
        sehconvstoc(rho, zu, depth, 2, h, h);
        if (isel != 0) h[8] = -h[8];
        jtab = -(10 * band + j);
    } else {
        complex f[10] = {};
        gasyeh(rho, zu, -depth, 1, f);
        if (isel != 0) f[2] = f[3];
        sehconvitoc(rho, 2, f, h);
    }
    const int sign = quasi_static_sign(band, j, iqs);
    if (sign != 0) {
        complex qs[10] = {}, q[9] = {};
        sehqstati(rho, zu, depth, qs);
        if (isel != 0) qs[2] = qs[3];
        sehconvitoc(rho, 2, qs, q);
        for (int k = 5; k < 9; ++k) h[k] += double(sign) * q[k];
    }
    const double four_pi = 4.0 * constn.pi;
    const complex k = isel != 0 ? gndceh.k2 : gndceh.k1;
    h[5] = -k * k * h[5] / four_pi;
    for (int m = 6; m < 9; ++m) h[m] /= four_pi;
}

void sfldsh(double t, complex* h) {
    const incom_block& c = incom;
    const double x = c.xs + t * c.dir_x, y = c.ys + t * c.dir_y, z = c.zs + t * c.dir_z;
    const double rx = c.xo - x, ry = c.yo - y;
    const double rho = std::sqrt(rx * rx + ry * ry);
    // An element that t moves across the interface stands on it.
    const double ze = z * c.zs >= 0.0 ? z : 0.0;
    double cphi = 1.0, sphi = 0.0;
    if (rho > 0.0) {
        cphi = rx / rho;
        sphi = ry / rho;
    }
    double ca = c.hx * cphi + c.hy * sphi, sa = c.hx * sphi - c.hy * cphi;
    if (std::abs(ca) < sp(1e-10f)) ca = 0.0;
    if (std::abs(sa) < sp(1e-10f)) sa = 0.0;
    const double f = evlceh.f_over_c;
    complex g[9] = {};
    int jtab = 0;
    gheval(rho * f, ze * f, c.zo * f, hevalg.hsrc, hevalg.hqs, g, jtab);
    const double f2 = f * f, l = c.horizontal_length;
    const complex h_rho = f2 * sa * l * g[6];
    const complex h_phi = f2 * (ca * l * g[7] + c.dir_z * g[5]);
    const complex h_z = f2 * sa * l * g[8];
    h[0] = cphi * h_rho - sphi * h_phi;
    h[1] = sphi * h_rho + cphi * h_phi;
    h[2] = h_z;
    const complex sn = std::sin(c.wave_number * t), cs = std::cos(c.wave_number * t) - 1.0;
    for (int k = 0; k < 3; ++k) {
        h[3 + k] = h[k] * sn;
        h[6 + k] = h[k] * cs;
    }
}

void somfldh(double xo, double yo, double zo, double xs, double ys, double zs, double cab, double sab,
             double salp, double s, double b, complex ck, int& iside, complex* h) {
    incom_block& c = incom;
    c.xo = xo;
    c.yo = yo;
    c.zo = zo;
    c.dir_x = cab;
    c.dir_y = sab;
    c.dir_z = salp;
    c.moment_length = s;
    c.wave_number = ck;
    iside = 0;
    hevalg.hsrc = zs >= 0.0 ? 1 : 0;
    if (zs >= 0.0 && zo >= 0.0) iside = 1;
    if (zs < 0.0 && zo < 0.0) iside = 2;
    const double l = std::sqrt(cab * cab + sab * sab);
    if (l > sp(1e-6f)) {
        c.horizontal_length = l;
        c.hx = cab / l;
        c.hy = sab / l;
    } else {
        c.horizontal_length = 0.0;
        c.hx = 1.0;
        c.hy = 0.0;
    }
    // Both points on one side: the ground term is that of the image, a path across the
    // interface of total height zs + zo.
    const bool one_side = iside != 0;
    const double zline = one_side ? -zs : zs, uz = one_side ? -salp : salp;
    const double dx = xo - xs, dy = yo - ys, dz = zo - zline;
    const double nx = sab * dz - uz * dy, ny = uz * dx - cab * dz, nz = cab * dy - sab * dx;
    const double n = std::sqrt(nx * nx + ny * ny + nz * nz);
    double cx = xs, cy = ys, cz = zline;
    if (n <= sp(1e-10f)) {
        cx = xs - b * c.hy;
        cy = ys + b * c.hx;
        c.xs = cx;
        c.ys = cy;
        if (one_side) {
            c.zs = zs + zo;
            c.zo = 0.0;
        } else {
            c.zs = zs;
        }
    } else {
        double t = b / n;
        if (nz < 0.0) t = -t;
        if (zline < 0.0) t = -t;
        cx = xs + t * nx;
        cy = ys + t * ny;
        cz = zline + t * nz;
        c.xs = cx;
        c.ys = cy;
        if (one_side) {
            c.zs = zo - cz;
            c.zo = 0.0;
        } else {
            c.zs = cz;
        }
    }
    hevalg.hqs = 0;
    const double rx = xo - cx, ry = yo - cy, rz = zo - cz;
    const double r = std::sqrt(rx * rx + ry * ry + rz * rz);
    if (r > 3.0 * s) {
        gaussint(-s / 2, s / 2, 3, 9, sfldsh, h);
    } else if (r <= s) {
        const double along = cab * rx + sab * ry + uz * rz;
        const double px = sab * rz - uz * ry, py = uz * rx - cab * rz, pz = cab * ry - sab * rx;
        gaussintsub(-s / 2, s / 2, std::sqrt(px * px + py * py + pz * pz), along, 9, sfldsh, h);
    } else {
        gaussint(-s / 2, s / 2, 7, 9, sfldsh, h);
    }
}

void hfld(double xo, double yo, double zo) {
    dataj_block& d = dataj;
    complex h[9] = {};
    int iside = 0;
    somfldh(xo, yo, zo, d.xj, d.yj, d.zj, d.cabj, d.sabj, d.salpj, d.s, d.b, d.kj, iside, h);
    complex* out = &d.exk;
    for (int k = 0; k < 9; ++k) out[k] = h[k];
    if (iside == 0) return;
    const complex k = iside == 1 ? gnd.k_upper : gnd.k_ground;
    // Direct and image fields of the segment in the medium of both points.
    for (int pass = 0; pass < 2; ++pass) {
        const double ux = d.cabj, uy = d.sabj, uz = pass == 0 ? d.salpj : -d.salpj;
        const double rx = xo - d.xj, ry = yo - d.yj, rz = pass == 0 ? zo - d.zj : zo + d.zj;
        const double nx = uy * rz - uz * ry, ny = uz * rx - ux * rz, nz = ux * ry - uy * rx;
        const double n = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (n <= d.b) continue;
        complex hk, hs, hc;
        hsflx(d.s, n, ux * rx + uy * ry + uz * rz, k, d.kj, hk, hs, hc);
        const double dir[3] = {nx / n, ny / n, pass == 0 ? nz / n : -nz / n};
        for (int a = 0; a < 3; ++a) {
            out[a] += hk * dir[a];
            out[3 + a] += hs * dir[a];
            out[6 + a] += hc * dir[a];
        }
    }
}

}  // namespace qir42
