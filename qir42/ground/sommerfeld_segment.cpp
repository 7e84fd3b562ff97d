// Sommerfeld field of a segment: see sommerfeld_segment.hpp.
#include "qir42/ground/sommerfeld_segment.hpp"

#include <cmath>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/ground/ground_field.hpp"
#include "qir42/numerics/gauss_rules.hpp"
#include "qir42/numerics/rombg.hpp"

namespace qir42 {

// Integrates the ground's field over a wire segment and splits it by current shape. somfld loads
// the segment into incom, moves the source line sideways by the radius and picks one of several
// integration rules; these sample sflds, which returns the field of an element at distance t from
// the centre, weighted by 1, sin and cos. sflds can also treat the whole segment as one lumped
// element. It takes its input from incom, so somfld must fill that before integrating.
void sflds(double t, complex* e) {
    const auto& c = incom;
    const double x = c.xs + t * c.dir_x, y = c.ys + t * c.dir_y;
    double z = c.zs + t * c.dir_z;
    // A point that would cross the interface is held at height zero, so the source stays on the
    // side of its centre.
    if (c.zs * z < 0.0) z = 0.0;
    const double rx = c.xo - x, ry = c.yo - y;
    const double rho = std::sqrt(rx * rx + ry * ry);
    // Directly above or below the element the azimuth is undefined, and the x direction stands in
    // for it.
    double cphi = 1.0, sphi = 0.0;
    if (rho > 0.0) {
        cphi = rx / rho;
        sphi = ry / rho;
    }
    double cp = c.hx * cphi + c.hy * sphi, s_p = c.hx * sphi - c.hy * cphi;
    if (std::abs(cp) < sp(1e-10f)) cp = 0.0;
    if (std::abs(s_p) < sp(1e-10f)) s_p = 0.0;
    const double il = gnd.inv_wavelength;
    GroundField f;
    if (c.selector == 1)
        f = rxfld(rho * il, z * il, c.zo * il, c.zs >= 0.0 ? 1 : -1, incom.region);
    else
        f = gndef(rho * il, z * il, c.zo * il, c.request);
    // Lengths enter the field routines in wavelengths, and this factor scales the results back.
    const double il2 = il * il;
    const double h = c.horizontal_length, uz = c.dir_z;
    const complex er = il2 * (cp * h * f[2] + uz * f[0]);
    const complex ephi = il2 * s_p * h * f[3];
    const complex ez = il2 * (cp * h * f[4] + uz * f[1]);
    const complex ex = cphi * er - sphi * ephi, ey = sphi * er + cphi * ephi;
    if (c.selector == 1 || c.request == 2) {
        e[0] = ex;
        e[1] = ey;
        e[2] = ez;
        const complex sn = std::sin(c.wave_number * t), cs = std::cos(c.wave_number * t);
        for (int i = 0; i < 3; ++i) {
            e[3 + i] = e[i] * sn;
            e[6 + i] = e[i] * cs;
        }
        return;
    }
    const double l = c.moment_length;
    e[0] = l * ex;
    e[1] = l * ey;
    e[2] = l * ez;
    // The sine part of a centred element cancels by symmetry, and the cosine part averages to
    // sin(half) / half: half = 0.5 gives 0.959. A zero wave number or length would divide by zero.
    const complex half = c.wave_number * l / 2.0;
    for (int i = 0; i < 3; ++i) {
        e[3 + i] = 0.0;
        e[6 + i] = e[i] * std::sin(half) / half;
    }
}

void somfld(double xo, double yo, double zo, double xs, double ys, double zs, double cab, double sab,
            double salp, double s, double b, complex ck, double rtol, int iflag, complex ek[3], complex es[3],
            complex ec[3]) {
    auto& c = incom;
    c.xo = xo;
    c.yo = yo;
    c.zo = zo;
    c.dir_x = cab;
    c.dir_y = sab;
    c.dir_z = salp;
    c.moment_length = s;
    c.wave_number = ck;
    c.horizontal_length = std::sqrt(cab * cab + sab * sab);
    // A nearly vertical segment has no usable horizontal direction, so x is taken and the
    // horizontal length set to zero, which avoids the division.
    if (c.horizontal_length <= sp(1e-5f)) {
        c.horizontal_length = 0.0;
        c.hx = 1.0;
        c.hy = 0.0;
    } else {
        c.hx = cab / c.horizontal_length;
        c.hy = sab / c.horizontal_length;
    }
    const bool image = iflag > 0;
    const double line_z = image ? -zs : zs;
    const double uz = image ? -salp : salp;
    const double dx = xo - xs, dy = yo - ys, dz = zo - line_z;
    // The normal to the plane through the axis and the field point. Moving the line by b along it
    // turns a distance d from the axis into sqrt(d * d + b * b), so the integrand stays bounded on
    // the axis itself.
    const double nx = sab * dz - uz * dy, ny = uz * dx - cab * dz, nz = cab * dy - sab * dx;
    const double n2 = nx * nx + ny * ny + nz * nz;
    if (n2 > sp(1e-20f)) {
        double t = b / std::sqrt(n2);
        // The two sign changes make the shift lead away from the interface: a line at negative
        // height moves down, any other moves up.
        if (nz < 0.0) t = -t;
        if (line_z < 0.0) t = -t;
        c.xs = xs + t * nx;
        c.ys = ys + t * ny;
        const double moved = line_z + t * nz;
        // The shift was found for the mirrored line, so its height is turned back to that of the
        // real source.
        c.zs = image ? -moved : moved;
    } else {
        c.xs = xs - b * c.hy;
        c.ys = ys + b * c.hx;
        c.zs = zs;
    }
    complex e[9];
    // The request is shared state, so the branches that change it put the old value back.
    const int saved = c.request;
    if (std::abs(iflag) == 2) {
        c.selector = 2;
        c.request = 1;
        sflds(0.0, e);
        c.request = saved;
    } else if (iflag == 3) {
        c.selector = 2;
        c.request = 2;
        gausi3(-s / 2, s / 2, 9, sflds, e);
        c.request = saved;
    } else {
        c.selector = 1;
        c.region = 0;
        if (gnd.ground_type == 3) {
            // GN3 hook: Gauss rules by the distance to the moved (image) centre.
            const double rx = xo - c.xs, ry = yo - c.ys, rz = zo - (image ? -c.zs : c.zs);
            const double r = std::sqrt(rx * rx + ry * ry + rz * rz);
            // For s = 1, a distance of 2 uses the 3-point rule, 1 the 9-point rule, and 0.5 the
            // rule that is given the perpendicular and axial distances.
            if (r > 1.5 * s) {
                gaussint(-s / 2, s / 2, 3, 9, sflds, e);
            } else if (r <= sp(0.6f) * s) {
                const double px = sab * rz - uz * ry, py = uz * rx - cab * rz, pz = cab * ry - sab * rx;
                const double axial = cab * rx + sab * ry + uz * rz;
                gaussintsub(-s / 2, s / 2, std::sqrt(px * px + py * py + pz * pz), axial, 9, sflds, e);
            } else {
                gaussint(-s / 2, s / 2, 9, 9, sflds, e);
            }
        } else if (dx * dx + dy * dy + dz * dz < 2.0 * s * s)
            rombg(-s / 2, s / 2, 9, sflds, e, rtol, 1e-4);
        else
            gausi3(-s / 2, s / 2, 9, sflds, e);
    }
    for (int i = 0; i < 3; ++i) {
        ek[i] = e[i];
        es[i] = e[3 + i];
        // The third current shape is cos(kt) - 1, so the constant part is taken off here for each
        // of the integration rules.
        ec[i] = e[6 + i] - e[i];
    }
}

}  // namespace qir42
