// Segment electric field over the GN2 ground: see sommerfeld_efield.hpp.
#include "qir42/ground/sommerfeld_efield.hpp"

#include <algorithm>
#include <cmath>

#include "qir42/common/sp.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/gn2_blocks.hpp"
#include "qir42/data/segment_field_blocks.hpp"
#include "qir42/ground/segment_efield.hpp"
#include "qir42/ground/sommerfeld_segment.hpp"

namespace qir42 {
namespace {

constexpr int kFarEnd = 160000;

complex* results() { return &dataj.exk; }

void sommerfeld_into(double xi, double yi, double zi, double floor, int mode, bool add) {
    complex ek[3], es[3], ec[3];
    somfld(xi, yi, zi, dataj.xj, dataj.yj, dataj.zj, dataj.cabj, dataj.sabj, dataj.salpj, dataj.s, dataj.b,
           dataj.kj, floor, mode, ek, es, ec);
    complex* out = results();
    for (int i = 0; i < 3; ++i) {
        out[i] = (add ? out[i] : complex(0.0)) + ek[i];
        out[3 + i] = (add ? out[3 + i] : complex(0.0)) + es[i];
        out[6 + i] = (add ? out[6 + i] : complex(0.0)) + ec[i];
    }
}

}  // namespace

void efld_sommerfeld(double xi, double yi, double zi) {
    const auto& d = dataj;
    const double dx = xi - d.xj, dy = yi - d.yj, dz = zi - d.zj;
    const double rhoh = std::sqrt(dx * dx + dy * dy);
    const double il = gnd.inv_wavelength;
    const auto& lim = gregon;
    if (zi * d.zj < 0.0) {
        // The GN2 region bounds its grids; the GN3 tables and their asymptotic forms
        // reach everywhere.
        const bool outside = gnd.ground_type == 2 && (std::max(zi, d.zj) * il > lim.efld_zz_lim ||
                             -std::min(zi, d.zj) * il > lim.efld_zp_lim || rhoh * il > lim.efld_rho_lim);
        sommerfeld_into(xi, yi, zi, 0.0, outside ? -2 : -1, false);
        return;
    }
    complex k, eta, coefficient;
    if (d.zj > 0.0) {
        k = gnd.k_upper;
        eta = gnd.eta_upper;
        coefficient = gnd.refl_ratio;
    } else {
        k = gnd.k_ground;
        eta = gnd.eta_ground;
        coefficient = -gnd.refl_ratio;
    }
    if (rhoh * il > 10.0 && std::max(std::abs(zi), std::abs(d.zj)) < sp(0.01f) * rhoh &&
        std::abs(k) * std::abs(zi) * std::abs(d.zj) < sp(0.01f) * rhoh) {
        sommerfeld_into(xi, yi, zi, 0.0, 3, false);
        return;
    }
    // The two ends: centre -/+ (s/2) along the axis.
    const double ex[2] = {d.xj - d.s / 2 * d.cabj, d.xj + d.s / 2 * d.cabj};
    const double ey[2] = {d.yj - d.s / 2 * d.sabj, d.yj + d.s / 2 * d.sabj};
    const double ez[2] = {d.zj - d.s / 2 * d.salpj, d.zj + d.s / 2 * d.salpj};
    int ends[2] = {d.end1, d.end2};
    double end_rho[2];
    for (int e = 0; e < 2; ++e) {
        end_rho[e] = std::hypot(xi - ex[e], yi - ey[e]);
        if (end_rho[e] * il > sp(9.8f)) ends[e] = kFarEnd;
    }
    complex* out = results();
    efldsg(dx, dy, dz, d.cabj, d.sabj, d.salpj, d.s, d.b, d.zload, k, eta, d.kj, ends[0], ends[1], out);
    int mode = 1;
    const double zimage = zi + d.zj;
    if (gnd.ground_type == 2 &&
        (zimage * il > lim.efld_zz_lim || -zimage * il > lim.efld_zp_lim || rhoh * il > lim.efld_rho_lim))
        mode = 2;
    if (mode == 1) {
        int image_ends[2] = {ends[0], ends[1]};
        const double margin = sp(0.1f);
        // Only the GN2 grids bound the region where the image's end charges meet a
        // tabulated ground term; the GN3 tables have no such edge (and no GN2 limits are
        // set for them), so a GN3 image keeps its ends, a grounded one joined to the wire.
        for (int e = 0; e < 2 && gnd.ground_type == 2; ++e) {
            if (image_ends[e] == kFarEnd) continue;
            if ((zi + ez[e]) * il > lim.efld_zz_lim - margin ||
                -(zi + ez[e]) * il > lim.efld_zp_lim - margin || end_rho[e] * il > lim.efld_rho_lim - margin)
                image_ends[e] = kFarEnd;
        }
        complex image[9];
        efldsg(dx, dy, zimage, d.cabj, d.sabj, -d.salpj, d.s, d.b, d.zload, k, eta, d.kj, image_ends[0],
               image_ends[1], image);
        for (int i = 0; i < 9; ++i) out[i] -= coefficient * image[i];
    }
    const double floor = 0.01 * std::sqrt(std::norm(d.exk) + std::norm(d.eyk) + std::norm(d.ezk));
    sommerfeld_into(xi, yi, zi, floor, mode, true);
}

}  // namespace qir42
