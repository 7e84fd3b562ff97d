// Segment electric field: see segment_efield.hpp.
#include "qir42/ground/segment_efield.hpp"

#include <cmath>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/segment_field_blocks.hpp"
#include "qir42/ground/sommerfeld_efield.hpp"
#include "qir42/kernels/reflection.hpp"
#include "qir42/kernels/wire_kernel.hpp"

namespace qir42 {
namespace {

// Computes the electric field of one wire segment as nine numbers, three Cartesian components for
// each of three current parts. efld takes the source from dataj, lets efldsg write the direct
// field, and over a ground subtracts the field of a mirrored segment, which rctran first weights
// when the ground is finite. The results are written as one array starting at dataj.exk, so the
// nine fields must stay adjacent and in that order.
complex* results() { return &dataj.exk; }

}  // namespace

void efldsg(double dx, double dy, double dz, double cab, double sab, double salp, double s, double b,
            complex zload, complex k, complex eta, complex kj, int end1, int end2, complex out[9]) {
    const double zp = dx * cab + dy * sab + dz * salp;
    // Removing the axial part zp leaves the perpendicular from the axis to the field point, whose
    // length is rho.
    double rx = dx - zp * cab, ry = dy - zp * sab, rz = dz - zp * salp;
    const double rho = std::sqrt(rx * rx + ry * ry + rz * rz);
    if (rho > sp(1e-12f)) {
        rx /= rho;
        ry /= rho;
        rz /= rho;
    } else {
        // On the axis the radial direction is undefined; a zero vector drops the radial field and
        // avoids dividing by zero.
        rx = ry = rz = 0.0;
    }
    const WireFields f = ekscsz(rho, zp, s, b, zload, k, eta, kj, end1, end2, vlcapc.capmodel);
    const complex ez[3] = {f.ezk, f.ezs, f.ezc};
    const complex er[3] = {f.erk, f.ers, f.erc};
    for (int p = 0; p < 3; ++p) {
        out[3 * p] = cab * ez[p] + rx * er[p];
        out[3 * p + 1] = sab * ez[p] + ry * er[p];
        out[3 * p + 2] = salp * ez[p] + rz * er[p];
    }
}

void rctran(double xi, double yi, double zi, double xj, double yj, double zj, complex zrat, complex eta,
            complex e[9]) {
    const Reflection r = reflection_coefficients(xi, yi, zi, xj, yj, zj, zrat, eta, true);
    for (int part = 0; part < 3; ++part) {
        complex* v = e + 3 * part;
        // eu must be taken before v[0] and v[1] are overwritten. For a unit vector u the
        // horizontal part along it ends up scaled by -rh and the rest by rv: rv = 0.6 and rh = 0.4
        // turn a field of 1 along u into -0.4.
        const complex eu = r.ux * v[0] + r.uy * v[1];
        v[0] = r.rv * v[0] - (r.rv + r.rh) * eu * r.ux;
        v[1] = r.rv * v[1] - (r.rv + r.rh) * eu * r.uy;
        v[2] = r.rv * v[2];
    }
}

void efld(double xi, double yi, double zi) {
    // Over a Sommerfeld ground (GN 2, GN 3) the segment field carries the ground's share.
    if (gnd.ground_flag == 2 && (gnd.ground_type == 2 || gnd.ground_type == 3))
        return efld_sommerfeld(xi, yi, zi);
    const double dx = xi - dataj.xj, dy = yi - dataj.yj, dz = zi - dataj.zj;
    const bool ground = gnd.ground_flag == 2;
    if (ground && zi * dataj.zj < 0.0) {
        write_line(unit_numbers::listing, " EFLD: ERROR - MUST USE SOMMERFELD FOR INTERACTION");
        write_line(unit_numbers::listing, " ACROSS THE INTERFACE");
        write(unit_numbers::listing, "(1P6E12.5)", dataj.xj, dataj.yj, dataj.zj, xi, yi, zi);
        stop();
    }
    const bool upper = dataj.zj > 0.0;
    const complex k = upper ? gnd.k_upper : gnd.k_ground;
    const complex eta = upper ? gnd.eta_upper : gnd.eta_ground;
    complex* out = results();
    efldsg(dx, dy, dz, dataj.cabj, dataj.sabj, dataj.salpj, dataj.s, dataj.b, dataj.zload, k, eta, dataj.kj,
           dataj.end1, dataj.end2, out);
    if (!ground) return;
    complex image[9];
    // The mirrored segment lies at -zj with its vertical direction reversed: zi = 3 and zj = 2
    // give a height difference of 5 against 1 for the direct field.
    efldsg(dx, dy, zi + dataj.zj, dataj.cabj, dataj.sabj, -dataj.salpj, dataj.s, dataj.b, dataj.zload, k, eta,
           dataj.kj, dataj.end1, dataj.end2, image);
    // The ratio of the wave numbers only where a finite ground reflects the image.
    if (gnd.ground_type != 1) {
        const complex zrat = upper ? gnd.k_upper / gnd.k_ground : gnd.k_ground / gnd.k_upper;
        rctran(xi, yi, zi, dataj.xj, dataj.yj, dataj.zj, zrat, eta, image);
    }
    // Subtracting reverses the mirrored current, so over a perfect ground the horizontal field
    // cancels at z = 0.
    for (int i = 0; i < 9; ++i) out[i] -= image[i];
}

}  // namespace qir42
