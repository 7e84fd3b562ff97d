// Ground-wave field: see ground_wave_field.hpp.
#include "qir42/fields/ground_wave_field.hpp"

#include <cmath>

#include "qir42/common/sp.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/gn2_blocks.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/ground/asymptotic_field.hpp"
#include "qir42/ground/ground_field.hpp"
#include "qir42/ground/ground_point_state.hpp"
#include "qir42/ground/ground_table_file.hpp"

namespace qir42 {
namespace {

// Over the reflection-coefficient ground no table provider has made the wave-number
// constants of the asymptotic form current: derive them here from the ground of this
// frequency, as the provider does for its tables. The GN2 provider derives its own
// on every frequency, so nothing set here outlives the request.
void asymptotic_constants_for_this_ground() { gn2_wave_numbers(gnd.eps_ground); }

}  // namespace

void prepare_gfld() {
    if (gnd.ground_type != 2 && gnd.ground_type != 3) asymptotic_constants_for_this_ground();
    if (gnd.ground_type != 3) prepare_geasy();
}

bool gfld_shares_points() {
    // Over the GN3 ground each point is evaluated in full, with the thread's own working
    // blocks, once no point can build a table.
    if (gnd.ground_type == 3) return glock.method_lock == 0 && ground_point_state::gn3_tables_built();
    return gndef_asymptotic_shares_points();
}

void gfld(double rho, double phi, double z, complex& eth, complex& eph, complex& er) {
    const bool shared = gndef_asymptotic_shares_points();
    const auto& md = model_data;
    const double cp = std::cos(phi), sp_ = std::sin(phi);
    const double xo = rho * cp, yo = rho * sp_;
    const double wl = gnd.inv_wavelength, l2 = wl * wl;
    complex sx = 0.0, sy = 0.0, sz = 0.0;
    for (int i = 1; i <= md.n; ++i) {
        // The element's moment: the constant part over the length and the cosine part's
        // integral (the sine part is odd about the centre).
        const complex ki = md.z(i) < 0.0 ? gnd.k_ground : gnd.k_upper;
        const double si = md.si(i);
        const complex moment =
            si * crnt_mod.aix(i) + crnt_mod.cix(i) * (2.0 * std::sin(ki * si / 2.0) / ki - si);
        const double dx = xo - md.x(i), dy = yo - md.y(i);
        const double d = std::sqrt(dx * dx + dy * dy);
        const double cpsi = d > 0.0 ? dx / d : 1.0, spsi = d > 0.0 ? dy / d : 0.0;
        double h = std::sqrt(md.cab(i) * md.cab(i) + md.sab(i) * md.sab(i));
        double c1, s1;
        if (h < sp(1e-5f)) {
            h = 0.0;
            c1 = cpsi;
            s1 = spsi;
        } else {
            const double ca = md.cab(i) / h, sa = md.sab(i) / h;
            c1 = cpsi * ca + spsi * sa;
            s1 = spsi * ca - cpsi * sa;
        }
        if (std::abs(c1) < sp(1e-10f)) c1 = 0.0;
        if (std::abs(s1) < sp(1e-10f)) s1 = 0.0;
        const GroundField g =
            shared ? gndef_asymptotic(d * wl, md.z(i) * wl, z * wl) : gndef(d * wl, md.z(i) * wl, z * wl, -1);
        const complex e_rho = l2 * (h * c1 * g[2] + md.salp(i) * g[0]);
        const complex e_z = l2 * (h * c1 * g[4] + md.salp(i) * g[1]);
        const complex e_phi = l2 * h * s1 * g[3];
        sx += moment * (cpsi * e_rho - spsi * e_phi);
        sy += moment * (spsi * e_rho + cpsi * e_phi);
        sz += moment * e_z;
    }
    const double r = std::sqrt(rho * rho + z * z);
    const double ct = r > 0.0 ? z / r : 1.0, st = r > 0.0 ? rho / r : 0.0;
    eth = cp * ct * sx + sp_ * ct * sy - st * sz;
    eph = -sp_ * sx + cp * sy;
    er = cp * st * sx + sp_ * st * sy + ct * sz;
}

}  // namespace qir42
