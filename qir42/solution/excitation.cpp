// Excitation vector: see excitation.hpp.
#include "qir42/solution/excitation.hpp"

#include <cmath>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/ground/segment_efield.hpp"
#include "qir42/kernels/wire_kernel.hpp"
#include "qir42/solution/element_sources.hpp"
#include "qir42/solution/plane_wave.hpp"

namespace qir42 {

// Builds the excitation vector by clearing it once in etmns and letting each source in the table
// add its share. An applied-field source enters through sorvt1, which puts the gap field on its
// own segment and, with the cap model on, calls vltcap to add the field of the segment's end caps
// at the other segments as well. vltcap gets that field from efvcap, once for the source and, over
// ground, once more for its mirror image.
void efvcap(double dx, double dy, double dz, double ca, double sa, double sal, double s, double b, complex ck,
            complex& ex, complex& ey, complex& ez) {
    const double zp = dx * ca + dy * sa + dz * sal;
    const double rx = dx - zp * ca, ry = dy - zp * sa, rz = dz - zp * sal;
    const double rho = std::sqrt(rx * rx + ry * ry + rz * rz);
    complex er, e_plus, e_minus;
    // The axial distance is measured from each end in turn: for s = 0.2 and zp = 0.05 the two
    // calls use 0.15 and -0.05. The radial part er is overwritten and dropped, as only the axial
    // difference is kept.
    efcap(b, rho, zp + s / 2.0, ck, er, e_plus);
    efcap(b, rho, zp - s / 2.0, ck, er, e_minus);
    const complex w = (e_minus - e_plus) / s;
    ex = w * ca;
    ey = w * sa;
    ez = w * sal;
}

void vltcap(double xs, double ys, double zs, double cas, double sas, double sals, double ss, double bs,
            complex volt, array1<complex>& rhs) {
    const bool above = zs > 0.0;
    const complex ck = above ? gnd.k_upper : gnd.k_ground;
    const complex ratio = above ? gnd.k_upper / gnd.k_ground : gnd.k_ground / gnd.k_upper;
    const complex eta = above ? gnd.eta_upper : gnd.eta_ground;
    const complex f = above ? gnd.refl_ratio : -gnd.refl_ratio;
    const auto& md = model_data;
    for (int i = 1; i <= md.n; ++i) {
        const double xi = md.x(i), yi = md.y(i), zi = md.z(i);
        const double u[3] = {md.cab(i), md.sab(i), md.salp(i)};
        complex e[3];
        efvcap(xi - xs, yi - ys, zi - zs, cas, sas, sals, ss, bs, ck, e[0], e[1], e[2]);
        if (gnd.ground_flag == 2) {
            // Leaves the row untouched when source and observer lie on opposite sides of the
            // interface; even the direct field is dropped.
            if (zs * zi < 0.0) continue;
            complex m[9] = {};
            // The image has its height and the vertical part of its direction reversed. It is
            // subtracted below because image charges have opposite sign, so a vertical source gets
            // an image that acts upright.
            efvcap(xi - xs, yi - ys, zi + zs, cas, sas, -sals, ss, bs, ck, m[0], m[1], m[2]);
            if (gnd.ground_type == 2 || gnd.ground_type == 3) {
                for (int a = 0; a < 3; ++a) m[a] *= f;
            } else if (gnd.ground_type != 1) {
                // rctran takes a nine-entry array, of which efvcap has filled the first three;
                // those three are read back afterwards.
                rctran(xi, yi, zi, xs, ys, zs, ratio, eta, m);
            }
            for (int a = 0; a < 3; ++a) e[a] -= m[a];
        }
        rhs(i) -= volt * (u[0] * e[0] + u[1] * e[1] + u[2] * e[2]);
    }
}

void sorvt1(int iseg, complex volt, array1<complex>& rhs) {
    const auto& md = model_data;
    // The voltage is spread evenly over the segment as a field: 1 V on 0.05 m adds -20. Sources on
    // the same segment accumulate.
    rhs(iseg) -= volt / md.si(iseg);
    if (vlcapc.capmodel == 1)
        vltcap(md.x(iseg), md.y(iseg), md.z(iseg), md.cab(iseg), md.sab(iseg), md.salp(iseg), md.si(iseg),
               md.bi(iseg), volt, rhs);
}

// The source table keeps its angles in degrees.
constexpr double kDegreeToRadian = 0.01745329252;

// The meaning of the psor columns depends on the source type, and a type other than 1 to 4 adds
// nothing.
void etmns(array1<complex>& rhs) {
    for (int i = 1; i <= cmarray.neqmat; ++i) rhs(i) = 0.0;
    const auto& sm = source_mod;
    for (int s = 1; s <= sm.nsorc; ++s) {
        const int type = sm.isortp(s);
        if (type == 1) {
            sorvt1(static_cast<int>(sm.psor1(s) + 0.5), complex(sm.psor2(s), sm.psor3(s)), rhs);
        } else if (type == 2) {  // incident plane wave: angles in degrees
            sorpwa(sm.psor1(s) * kDegreeToRadian, sm.psor2(s) * kDegreeToRadian, sm.psor3(s) * kDegreeToRadian,
                   sm.psor4(s), sm.psor5(s), rhs);
        } else if (type == 3) {  // elementary current element
            sorhtz(sm.psor1(s), sm.psor2(s), sm.psor3(s), sm.psor4(s) * kDegreeToRadian,
                   sm.psor5(s) * kDegreeToRadian, sm.psor6(s), rhs);
        } else if (type == 4) {  // voltage source of EX type 5
            sorvqd(static_cast<int>(sm.psor1(s) + 0.5), complex(sm.psor2(s), sm.psor3(s)), rhs);
        }
    }
}

}  // namespace qir42
