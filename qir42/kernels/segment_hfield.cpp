// Segment magnetic field: see segment_hfield.hpp.
#include "qir42/kernels/segment_hfield.hpp"

#include <cmath>

#include "qir42/common/sp.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/segment_field_blocks.hpp"
#include "qir42/kernels/reflection.hpp"
#include "qir42/numerics/rombg.hpp"

namespace qir42 {
namespace {

// Parameters of the integrand gh while hsflx integrates.
struct tmh_block {
    complex jk, kj;
    double zp, rho2;
};

}  // namespace

// The work is done for |zp|. By symmetry hk and hc are even in zp, while hs is odd and gets its
// sign back through sigma. On the axis the azimuthal field is zero.
void hsflx(double s, double rho, double zp, complex k, complex kj, complex& hk, complex& hs, complex& hc) {
    if (rho < sp(1e-20f)) {
        hk = hs = hc = 0.0;
        return;
    }
    const complex j(0.0, 1.0);
    const tmh_block t{j * k, kj, std::abs(zp), rho * rho};
    const double sigma = zp < 0.0 ? -1.0 : 1.0;
    const double az = std::abs(zp), h = s / 2.0;
    const double z1 = az - h, z2 = az + h;
    auto gh = [&t](double zz, complex* v) {
        const double dz = zz - t.zp;
        const double r = std::sqrt(t.rho2 + dz * dz);
        v[0] = (1.0 + t.jk * r) * zzexp(-t.jk * r) / (r * r * r);
    };
    complex integral[1];
    // The constant part has no closed form here and is integrated along the segment. It must come
    // first, because hc is the cosine part minus hk.
    rombg(-h, h, 1, gh, integral, 0.0, 1e-4);
    hk = rho / 12.56637062 * integral[0];
    // q is small only beyond an end and near the axis line; beside the segment it is set to 1.
    // With s = 2 and zp = 5, z1 is 4, so rho = 0.002 gives q = 0.0005 and selects the expansion.
    const double q = z1 >= sp(1e-7f) * s ? rho / z1 : 1.0;
    if (q > sp(0.001f)) {
        // Antiderivatives for the cosine and sine currents, evaluated at the two ends. They divide
        // by rho, so close to the axis line their difference would lose its digits to
        // cancellation.
        auto closed = [&](double zz, complex& hcos, complex& hsin) {
            const double dz = zz - az;
            const double r = std::sqrt(rho * rho + dz * dz);
            const complex e = zzexp(-j * k * r);
            const complex c = std::cos(k * zz), sn = std::sin(k * zz);
            hcos = e * (c * dz / r + j * sn) / (12.56637062 * rho);
            hsin = e * (sn * dz / r - j * c) / (12.56637062 * rho);
        };
        complex c2, s2, c1, s1;
        closed(h, c2, s2);
        closed(-h, c1, s1);
        hs = sigma * (s2 - s1);
        hc = (c2 - c1) - hk;
        return;
    }
    // On the axis line beyond an end: first order in rho.
    const double lambda = 1.0 / z2 - 1.0 / z1;
    const complex p = rho * zzexp(-j * k * az) / 25.13274123;
    const complex ekh = std::exp(j * k * h), emkh = std::exp(-j * k * h);
    hs = sigma * p * (k * lambda + std::sin(k * h) * (ekh / (z1 * z1) + emkh / (z2 * z2)));
    hc = p * (std::cos(k * h) * (ekh / (z1 * z1) - emkh / (z2 * z2)) - j * k * lambda) - hk;
}

void hsfld(double xi, double yi, double zi) {
    const bool above = dataj.zj >= 0.0;
    const complex k = above ? gnd.k_upper : gnd.k_ground;
    const complex eta = above ? gnd.eta_upper : gnd.eta_ground;
    const complex zrat = dataj.zj > 0.0 ? gnd.k_upper / gnd.k_ground : gnd.k_ground / gnd.k_upper;
    // The nine results are written through this pointer as x, y, z of the constant, sine and
    // cosine-minus-one parts, so the fields from exk on must keep that order without gaps.
    complex* out = &dataj.exk;
    const int passes = gnd.ground_flag == 2 ? 2 : 1;
    for (int pass = 1; pass <= passes; ++pass) {
        const double zj = pass == 1 ? dataj.zj : -dataj.zj;
        // The image has its height and the z part of its axis mirrored, so zp and rho below are
        // measured in the image's own frame.
        const double ax[3] = {dataj.cabj, dataj.sabj, pass == 1 ? dataj.salpj : -dataj.salpj};
        const double d[3] = {xi - dataj.xj, yi - dataj.yj, zi - zj};
        const double zp = d[0] * ax[0] + d[1] * ax[1] + d[2] * ax[2];
        double r[3] = {d[0] - zp * ax[0], d[1] - zp * ax[1], d[2] - zp * ax[2]};
        const double rho = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
        if (rho < sp(0.999f) * dataj.b) {
            for (int i = 0; i < 9; ++i) out[i] = 0.0;
            continue;
        }
        for (double& v : r) v /= rho;
        // Axis cross radial unit vector: axis (0, 0, 1) and radial (1, 0, 0) give (0, 1, 0).
        const double phi[3] = {ax[1] * r[2] - ax[2] * r[1], ax[2] * r[0] - ax[0] * r[2],
                               ax[0] * r[1] - ax[1] * r[0]};
        complex hk, hs, hc;
        hsflx(dataj.s, rho, zp, k, dataj.kj, hk, hs, hc);
        const complex scalars[3] = {hk, hs, hc};
        // The direct pass assigns and so clears old values; the image pass subtracts from them and
        // must come second.
        if (pass == 1) {
            for (int p = 0; p < 3; ++p)
                for (int a = 0; a < 3; ++a) out[3 * p + a] = phi[a] * scalars[p];
            continue;
        }
        if (gnd.ground_type == 1) {
            for (int p = 0; p < 3; ++p)
                for (int a = 0; a < 3; ++a) out[3 * p + a] -= phi[a] * scalars[p];
            continue;
        }
        // Takes the real source height, not the mirrored zj, and lets the radial-wire screen
        // change the ratio, which the patch routines do not.
        const Reflection rf =
            reflection_coefficients(xi, yi, zi, dataj.xj, dataj.yj, dataj.zj, zrat, eta, true);
        const double uphi = rf.ux * phi[0] + rf.uy * phi[1];
        // The part of phi along u is scaled by rv and the rest by -rh. With rv = 1 and rh = -1
        // dvec equals phi, which is the perfect-ground case above.
        const complex dvec[3] = {(rf.rv + rf.rh) * uphi * rf.ux - rf.rh * phi[0],
                                 (rf.rv + rf.rh) * uphi * rf.uy - rf.rh * phi[1], -rf.rh * phi[2]};
        for (int p = 0; p < 3; ++p)
            for (int a = 0; a < 3; ++a) out[3 * p + a] -= dvec[a] * scalars[p];
    }
}

}  // namespace qir42
