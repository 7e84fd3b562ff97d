// GN2 ground field evaluation: see ground_field.hpp.
#include "qir42/ground/ground_field.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/gn2_blocks.hpp"
#include "qir42/ground/asymptotic_field.hpp"
#include "qir42/ground/gn3_tables.hpp"
#include "qir42/ground/least_squares_fit.hpp"
#include "qir42/ground/sommerfeld_integrals.hpp"

namespace qir42 {
namespace {

const complex kJ(0.0, 1.0);

void exchange(GroundField& e) {
    const complex erv = e[0];
    e[0] = -e[4];
    e[4] = -erv;
}

// Block A: the transmitted near-interface terms.
void block_a(GroundField& e) {
    const auto& g = gnrzz;
    const double s = g.zup + g.depth;
    const double r = std::sqrt(g.rho * g.rho + s * s);
    const complex e2 = std::exp(-kJ * g.ck2 * r);
    const complex q = 2.0 * g.cjeta * e2 / (r * r * r * g.cksum);
    const complex t = 3.0 / (r * r) + 3.0 * g.cjk2 / r - g.ck2sq;
    const complex l = 1.0 + g.cjk2 * r;
    e[0] += g.rho * s * t * q;
    e[4] += g.rho * s * t * q;
    e[2] += (g.rho * g.rho * t - l) * q;
    e[3] += l * q;
    e[1] += (s * s * t - l + r * r * g.ck2sq) * q;
}

void block_b(GroundField& e) {
    const auto& g = gnrzz;
    const double r = std::sqrt(g.rho * g.rho + (g.zup + g.depth) * (g.zup + g.depth));
    const complex s = g.cquasi * std::exp(-kJ * g.ck2 * r) / r;
    const GroundField o = e;
    e[0] = -o[4];
    e[1] = g.epsc * o[1];
    e[2] = o[2] - s;
    e[3] = o[3] + s;
    e[4] = -g.epsc * o[0];
}

void block_c(GroundField& e) {
    const auto& g = gnrzz;
    const GroundField d = gfdir(g.rho, -g.zz, g.zp, g.ck2, g.ck2);
    const GroundField o = e;
    e[0] = (1.0 - g.crefl) * d[0] - o[4];
    e[1] = g.epsc * o[1] - (1.0 + g.crefl) * d[1];
    e[2] = o[2] - (1.0 - g.crefl) * d[2];
    e[3] = o[3] - (1.0 - g.crefl) * d[3];
    e[4] = (1.0 + g.crefl) * d[4] - g.epsc * o[0];
}

void block_d(GroundField& e) {
    const auto& g = gnrzz;
    const double s = g.zz + g.zp;
    const double r = std::sqrt(g.rho * g.rho + (g.zup + g.depth) * (g.zup + g.depth));
    const complex e1 = std::exp(-kJ * g.ck1 * r), e2 = std::exp(-kJ * g.ck2 * r);
    const complex b = 2.0 * g.cjeta / (r * g.cksum);
    const complex w = g.ck1sq * e1 - g.ck2sq * e2;
    complex v_r2;
    if (std::abs(g.ck1 * r) < sp(0.1f)) {
        auto series = [](complex x) {
            return 0.5 + x * (sp(1.0f / 3.0f) + x * (0.125 + sp(0.0333333f) * x));
        };
        v_r2 = b * (g.ck1sq * series(-kJ * g.ck1 * r) - g.ck2sq * series(-kJ * g.ck2 * r));
    } else {
        const complex p1 = e1 * (1.0 + kJ * g.ck1 * r), p2 = e2 * (1.0 + kJ * g.ck2 * r);
        v_r2 = b * (p1 - p2) / (r * r);
    }
    const complex y_r2 = 3.0 * v_r2 / (r * r) - w * b / (r * r);
    e[0] = e[0] + g.rho * s * y_r2;
    e[4] = -e[0];
    e[1] = (e[1] - (s * s * y_r2 - v_r2 + w * b)) / g.epsc;
    e[3] = e[3] - v_r2 + g.ck1sq * b * e1;
    e[2] = e[2] - (g.rho * g.rho * y_r2 - v_r2) - g.ck1sq * b * e1;
}

void block_e(GroundField& e) {
    const auto& g = gnrzz;
    const GroundField d = gfdir(g.rho, -g.zz, g.zp, g.ck2, g.ck1);
    const GroundField o = e;
    e[0] = o[0] + (1.0 + g.crefl) * d[0];
    e[1] = o[1] / g.epsc - (1.0 - g.crefl) * d[1];
    e[2] = o[2] - (1.0 + g.crefl) * d[2];
    e[3] = o[3] - (1.0 + g.crefl) * d[3];
    e[4] = o[4] / g.epsc + (1.0 - g.crefl) * d[4];
}

// Grid 1 holds the field with its quasi-static part and near-interface terms taken out,
// divided by exp(-j ck2 R): put both back for the stored value v at the current point.
GroundField grid1_field(GroundField v) {
    const auto& n = gnrzz;
    const double rho = n.rho, zup = n.zup, depth = n.depth;
    const double s = zup + depth;
    const double r = std::sqrt(rho * rho + s * s);
    const double u = rho / r, w = s / r;
    const complex wc = -(depth / r) * n.crefl;
    double sf1, sf2;
    if (u < sp(0.1f)) {
        const double f = (1.0 - 0.25 * (rho / s) * (rho / s)) * 0.5 / s;
        sf1 = rho * f;
        sf2 = r * f;
    } else {
        sf1 = (1.0 - w) / u;
        sf2 = sf1 / u;
    }
    const complex c2 = n.crefl2;
    GroundField near;
    near[0] = sf1 * c2 - u * wc;
    near[1] = c2 - w * wc;
    near[2] = (sf2 - 1.0) * c2 + (w - sf2) * wc + 1.0;
    near[3] = sf2 * (c2 - wc) - 1.0;
    near[4] = -sf1 * c2 * n.ck1sq / n.ck2sq - u * wc;
    const complex f = std::exp(-kJ * n.ck2 * r) / r;
    for (int c = 0; c < 5; ++c) v[c] = (v[c] + n.cjeta * near[c]) * f;
    return v;
}

// The tabulated value in the current conversion mode; near: grid 1's form, whose
// near-interface terms are analytic.
void convert_tabulated(GroundField& e, bool near) {
    switch (gnrzz.imode) {
        case 3:
        case 4:
            if (near) block_a(e);
            if (gnrzz.imode == 4) exchange(e);
            break;
        case 2:
            if (near)
                block_d(e);
            else
                block_e(e);
            break;
        default:
            if (near)
                block_b(e);
            else
                block_c(e);
            break;
    }
}

// Over a very conductive ground the conversion of a tabulated value cancels most of its
// digits: with both points on one side of the interface, epsc times the tabulated field
// nearly equals the image term. Converted, the fits' errors (1e-3 to 1e-2 of the
// tabulated field) stay at 1 to 2.5 per cent of the ground's share up to |sqrt(epsc)| =
// 12, as over any ordinary ground, but reach 4 per cent at 15, 9 at 20 and the whole share
// at 80, while grid 1 reaches only one ground wavelength. So from |ck1/ck2| = 15 on
// (|epsc| 225, where the deepest grid too stops short of a wavelength) a point within
// grid 1's depths but beyond its reach gets the subtracted integral itself, converted as
// grid 1's values are (good to 1e-4).
constexpr double kConductiveRatio = 15.0;
// The cancellation, and with it what the fits' error does to a structure, falls quickly
// with the distance of the image: with the image half a wavelength or more away the
// impedance of a dipole over sea water moves by less than 1e-5 between fits and integral,
// while the integral costs twenty times a fill. Only closer points take it.
constexpr double kConductiveImageDistance = 0.5;

bool conductive_near_surface() {
    const auto& n = gnrzz;
    return std::abs(n.ck1) > kConductiveRatio * std::abs(n.ck2) && n.depth <= gridy.zpe[0] &&
           n.zup + n.depth < kConductiveImageDistance;
}

// What grid 1 would hold at the current point, had it reached it, converted as its values are.
GroundField direct_grid1() {
    const auto& n = gnrzz;
    evlcom.ek1 = std::conj(n.ck1);
    evlcom.ek2 = std::conj(n.ck2);
    evlcom.eeta = complex(0.0, sp(188.37f));
    GroundField e = evlub(n.rho, n.zup, -n.depth, 1);
    const double s = n.zup + n.depth;
    const complex x = std::exp(-kJ * n.ck2 * std::sqrt(n.rho * n.rho + s * s));
    for (complex& c : e) c /= x;
    e = grid1_field(e);
    convert_tabulated(e, true);
    return e;
}

// The fits, or where they cannot serve, the subtracted integral itself.
GroundField fit_or_direct(int& ireg) { return conductive_near_surface() ? direct_grid1() : fitls(ireg); }

// Within about two cells of grid 1 of the image the remainder the grid holds still bends
// faster than any interpolation over its nodes can follow: the self and neighbour terms
// of a wire low over the ground, which decide its impedance, took errors of one to two
// per cent of the ground's share there (a sloping wire's reactance moved by an ohm). So
// close to the image the subtracted integral answers, blended into the grid over the
// last half cell.
constexpr double kIntegralOnlyCells = 2.0;
constexpr double kIntegralReachCells = 2.5;

GroundField grid_or_integral() {
    const auto& n = gnrzz;
    const double s = n.zup + n.depth;
    const double cells = std::sqrt(n.rho * n.rho + s * s) / gridy.drh[0];
    if (cells >= kIntegralReachCells || n.depth > gridy.zpe[0]) return intreg();
    const GroundField exact = direct_grid1();
    if (cells <= kIntegralOnlyCells) return exact;
    const GroundField grid = intreg();
    const double w = (std::cos(sp(3.1415927f) * (cells - kIntegralOnlyCells) /
                               (kIntegralReachCells - kIntegralOnlyCells)) +
                      1.0) /
                     2.0;
    GroundField out;
    for (int c = 0; c < 5; ++c) out[c] = grid[c] + w * (exact[c] - grid[c]);
    return out;
}

// Grid m's values at a point given in cells from its first node (rho, zz, zp): the
// cubic through the four nodes around the point in each direction (the last four at an
// edge). Grid 1 holds the remainder close to the interface, where it bends within a
// cell: over the same nodes the cubic is five to ten times closer to the integrals
// than a linear blend of the cell's corners.
GroundField cubic_in_cell(int m, const std::array<double, 3>& cells) {
    const auto& g = gridy;
    const int count[3] = {g.nrh[m], g.nzz[m], g.nzp[m]};
    double w[3][4];
    int first[3];
    for (int d = 0; d < 3; ++d) {
        first[d] = std::clamp(static_cast<int>(std::floor(cells[d])) - 1, 0, count[d] - 4);
        const double t = cells[d] - first[d];
        w[d][0] = -(t - 1) * (t - 2) * (t - 3) / 6;
        w[d][1] = t * (t - 2) * (t - 3) / 2;
        w[d][2] = -t * (t - 1) * (t - 3) / 2;
        w[d][3] = t * (t - 1) * (t - 2) / 6;
    }
    GroundField v{};
    for (int c = 0; c < 5; ++c) {
        const auto& a = g.values[c];
        complex sum = 0.0;
        for (int l = 0; l < 4; ++l) {
            for (int j = 0; j < 4; ++j) {
                const int row = g.indx[m] + first[0] + count[0] * ((first[1] + j) + count[1] * (first[2] + l));
                complex line = 0.0;
                for (int i = 0; i < 4; ++i) line += w[0][i] * a[row + i];
                sum += w[1][j] * w[2][l] * line;
            }
        }
        v[c] = sum;
    }
    return v;
}

[[noreturn]] void out_of_grid() {
    write(unit_numbers::listing, "(' INTRPD: ERROR - POINT OUT OF GRID; RHO,ZZ,AZP=',3E12.5)", gnrzz.rho,
          gnrzz.zup, gnrzz.depth);
    stop();
}

void set_transmission(double zup, double zlo) {
    gnrzz.zup = zup;
    gnrzz.zlo = zlo;
    gnrzz.depth = -zlo;
}

}  // namespace

GroundField intrpd(int k) {
    const auto& g = gridy;
    const int m = k - 1;
    const double rho = gnrzz.rho, zup = gnrzz.zup, depth = gnrzz.depth;
    const double dz = zup - g.zz1[m], dd = depth - g.zp1[m];
    if (dz < -sp(1.0e-6f) || dd < -sp(1.0e-6f)) out_of_grid();
    int i = static_cast<int>((rho - g.rh1[m]) / g.drh[m]) + 1;
    int j = static_cast<int>(dz / g.dzz[m]) + 1;
    int l = static_cast<int>(dd / g.dzp[m]) + 1;
    if (i > g.nrh[m] || j > g.nzz[m]) out_of_grid();
    if (l > g.nzp[m] && k != 3) out_of_grid();
    if (i == g.nrh[m]) --i;
    if (j == g.nzz[m]) --j;
    if (l >= g.nzp[m]) l = g.nzp[m] - 1;
    // Distances to the cell faces.
    const double x0 = rho - (g.rh1[m] + (i - 1) * g.drh[m]), x1 = g.drh[m] - x0;
    const double y0 = zup - (g.zz1[m] + (j - 1) * g.dzz[m]), y1 = g.dzz[m] - y0;
    const double z0 = depth - (g.zp1[m] + (l - 1) * g.dzp[m]), z1 = g.dzp[m] - z0;
    const int base = g.indx[m] + i - 1 + g.nrh[m] * ((j - 1) + g.nzz[m] * (l - 1));
    const int sj = g.nrh[m], sl = g.nrh[m] * g.nzz[m];
    GroundField v{};
    if (k == 1) {
        v = cubic_in_cell(m, {(rho - g.rh1[m]) / g.drh[m], dz / g.dzz[m], dd / g.dzp[m]});
        return grid1_field(v);
    }
    for (int c = 0; c < 5; ++c) {
        const auto& a = g.values[c];
        v[c] = (z1 * (y1 * (x1 * a[base] + x0 * a[base + 1]) +
                      y0 * (x1 * a[base + sj] + x0 * a[base + sj + 1])) +
                z0 * (y1 * (x1 * a[base + sl] + x0 * a[base + sl + 1]) +
                      y0 * (x1 * a[base + sl + sj] + x0 * a[base + sl + sj + 1]))) /
               g.dvol[m];
    }
    const auto& n = gnrzz;
    const double s = zup + depth;
    const double r = std::sqrt(rho * rho + s * s);
    if (k == 2) {
        const complex f =
            std::exp(-kJ * (n.ck2 * std::sqrt(rho * rho + zup * zup) + n.ck1 * depth)) / (r * r);
        for (complex& c : v) c *= f;
        return v;
    }
    const complex f = std::exp(-kJ * (n.ck2 * zup + n.ck1 * std::sqrt(rho * rho + depth * depth))) / (r * r);
    for (complex& c : v) c *= f;
    return v;
}

GroundField intrpc(int k) {
    GroundField e{};
    bool near = k == 1;
    if (gnd.ground_type == 3) {
        // GN3 hook: the tables answer whatever the grid; table 11 asks for the near terms.
        int iret = 0;
        geeval(gnrzz.rho, gnrzz.zlo, gnrzz.zup, -1, e.data(), iret);
        near = iret == -11;
    } else if (gnd.ground_type != 2) {
        write_line(unit_numbers::listing, " ERROR IN INTRPC");
        stop();
    } else {
        e = intrpd(k);
    }
    convert_tabulated(e, near);
    return e;
}

GroundField intreg() {
    const auto& g = gridy;
    const double t = gnrzz.depth;
    auto blend = [&](int shallow, double start, double rate) {
        const GroundField a = intrpc(shallow);
        if (t < start) return a;
        const GroundField b = intrpc(shallow + 1);
        const double w = (std::cos((t - start) * rate) + 1.0) / 2.0;
        GroundField out;
        for (int c = 0; c < 5; ++c) out[c] = b[c] + w * (a[c] - b[c]);
        return out;
    };
    if (t <= g.zpe[0]) return blend(1, g.zps[0], g.zblend[0]);
    if (t <= g.zpe[1]) return blend(2, g.zps[1], g.zblend[1]);
    return intrpc(3);
}

GroundField fitls(int& ireg) {
    const auto& n = gnrzz;
    double s = 0.0;
    if (ireg == 3) {
    } else if (ireg == 0 && n.rho >= gregon.reg_rho_min[2] && n.rho >= n.zup) {
        ireg = 3;
    } else {
        s = std::min(n.rho, gregon.reg_zz_min[0]);
        ireg = n.zup < s ? 2 : 1;
    }
    GroundField e = fitx(n.rho, n.zup, n.zlo, ireg);
    if (ireg == 1 && n.zup <= (1.0 + sp(0.05f)) * s) {
        const GroundField f2 = fitx(n.rho, n.zup, n.zlo, 2);
        const double w = (std::cos(sp(3.1415927f) * (n.zup - s) / (sp(0.05f) * s)) + 1.0) / 2.0;
        for (int c = 0; c < 5; ++c) e[c] = e[c] + w * (f2[c] - e[c]);
    }
    switch (n.imode) {
        case 3:
            break;
        case 4:
            exchange(e);
            break;
        case 2:
            block_e(e);
            break;
        default:
            block_c(e);
            break;
    }
    return e;
}

GroundField trxfld(int& ireg) {
    const auto& n = gnrzz;
    const auto& r = gregon;
    if (gnd.ground_type == 3) return intreg();
    if (n.rho > r.grid_rho_max || n.zup > r.grid_rho_max) return fit_or_direct(ireg);
    const GroundField grid = grid_or_integral();
    if ((n.rho < r.grid_blend_start && n.zup < r.grid_blend_start) || n.depth > r.shallow_depth_max)
        return grid;
    const double m = std::max(n.rho, n.zup);
    const double w = (std::cos((m - r.grid_blend_start) * r.grid_blend_rate) + 1.0) / 2.0;
    const GroundField fit = fit_or_direct(ireg);
    GroundField out;
    for (int c = 0; c < 5; ++c) out[c] = fit[c] + w * (grid[c] - fit[c]);
    return out;
}

GroundField rxfld(double rho, double zz, double zp, int iside, int& ireg) {
    gnrzz.rho = rho;
    gnrzz.zz = zz;
    gnrzz.zp = zp;
    const bool above = iside > 0 || (iside == 0 && zz >= 0.0);
    if (above && zp >= 0.0) {
        gnrzz.imode = 1;
        set_transmission(zz + zp, 0.0);
    } else if (above) {
        gnrzz.imode = 4;
        set_transmission(zz, zp);
    } else if (zp < 0.0) {
        gnrzz.imode = 2;
        set_transmission(0.0, zz + zp);
    } else {
        gnrzz.imode = 3;
        set_transmission(zp, zz);
    }
    return trxfld(ireg);
}

namespace {

// Where the two points of gndef lie: kind 3 both above the interface, 4 both below, 1 the
// source below, 2 the field point below; zup, zlo the transmission form's heights.
struct PointPair {
    int kind = 0;
    double zup = 0, zlo = 0;
    complex kmed;
};

PointPair point_pair(double zz, double zp) {
    const bool zz_above = zz >= 0.0, zp_above = zp >= 0.0;
    PointPair p;
    p.kmed = gnrzz.ck2;
    if (zz_above && zp_above) {
        p.kind = 3;
        p.zup = zz + zp, p.zlo = 0.0;
    } else if (!zz_above && !zp_above) {
        p.kind = 4;
        p.zup = 0.0, p.zlo = zz + zp;
        p.kmed = gnrzz.ck1;
    } else if (!zz_above) {
        p.kind = 1;
        p.zup = zp, p.zlo = zz;
    } else {
        p.kind = 2;
        p.zup = zz, p.zlo = zp;
    }
    return p;
}

// The ground's share e of the transmission form converted to the points' own form, with
// the direct and image terms as iflag asks.
GroundField converted(const PointPair& p, GroundField e, double rho, double zz, double zp, int iflag) {
    if (p.kind == 1) return e;
    if (p.kind == 2) {
        exchange(e);
        return e;
    }
    GroundField d;
    const complex c = gnrzz.ck2;
    if (iflag == 2) {
        d = gfdif(rho, zz, zp, c, p.kmed);
        for (complex& v : d) v = -v;
    } else if (iflag == 1) {
        d = gfdir(rho, zz, -zp, c, p.kmed);
    } else {
        const GroundField a = gfdir(rho, zz, -zp, c, p.kmed), b = gfdir(rho, zz, zp, c, p.kmed);
        for (int i = 0; i < 5; ++i) d[i] = a[i] - b[i];
    }
    const GroundField o = e;
    if (p.kind == 3) {
        e[0] = -o[4] - d[0];
        e[1] = gnrzz.epsc * o[1] - d[1];
        e[2] = o[2] - d[2];
        e[3] = o[3] - d[3];
        e[4] = -gnrzz.epsc * o[0] - d[4];
    } else {
        e[0] = o[0] - d[0];
        e[1] = o[1] / gnrzz.epsc - d[1];
        e[2] = o[2] - d[2];
        e[3] = o[3] - d[3];
        e[4] = o[4] / gnrzz.epsc - d[4];
    }
    return e;
}

}  // namespace

GroundField gndef(double rho, double zz, double zp, int iflag) {
    gnrzz.rho = rho;
    gnrzz.zz = zz;
    gnrzz.zp = zp;
    const PointPair pair = point_pair(zz, zp);
    set_transmission(pair.zup, pair.zlo);
    gnrzz.imode = 3;
    GroundField e;
    if (gnd.ground_type == 3) {
        int ireg = 0;
        e = trxfld(ireg);
    } else {
        const auto& n = gnrzz;
        const auto& r = gregon;
        bool asymptotic;
        if (glock.method_lock == 2)
            asymptotic = false;
        else if (glock.method_lock == 3 || iflag == -1)
            asymptotic = true;
        else if (rho > r.table_rho_max || n.zup > r.table_zz_max || n.depth > r.grid_depth_max)
            asymptotic = true;
        else
            asymptotic = n.depth > r.shallow_depth_max && rho > r.grid_rho_max;
        if (asymptotic) {
            e = geasy(rho, n.zup, n.zlo);
            if (glock.method_lock == 1) glock.method_lock = 3;
        } else {
            int ireg = 0;
            e = trxfld(ireg);
            if (glock.method_lock == 1) glock.method_lock = 2;
        }
    }
    return converted(pair, e, rho, zz, zp, iflag);
}

bool gndef_asymptotic_shares_points() { return gnd.ground_type != 3 && glock.method_lock == 0; }

GroundField gndef_asymptotic(double rho, double zz, double zp) {
    const PointPair pair = point_pair(zz, zp);
    return converted(pair, geasy(rho, pair.zup, pair.zlo), rho, zz, zp, -1);
}

}  // namespace qir42
