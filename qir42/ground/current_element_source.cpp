// Current-element source over the GN2 ground: see current_element_source.hpp.
#include "qir42/ground/current_element_source.hpp"

#include <cmath>

#include "qir42/common/sp.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/ground/sommerfeld_segment.hpp"

namespace qir42 {

// Loads the element's position and direction into the thread's shared incom block, then moves the
// observation point through the segment centres and calls sflds at each. The source fields must be
// set before the loop, and incom keeps the last point afterwards.
void sorhtz_sommerfeld(double x0, double y0, double z0, double alpha, double beta, double ds,
                       array1<complex>& rhs) {
    const double ux = std::cos(alpha) * std::cos(beta), uy = std::cos(alpha) * std::sin(beta),
                 uz = std::sin(alpha);
    auto& c = incom;
    c.wave_number = gnd.k_upper;
    c.moment_length = 1.0;
    c.xs = x0;
    c.ys = y0;
    c.zs = z0;
    c.dir_x = ux;
    c.dir_y = uy;
    c.dir_z = uz;
    c.horizontal_length = std::sqrt(ux * ux + uy * uy);
    // A nearly vertical element has no usable azimuth: at alpha = pi/2 the cosine rounds to about
    // 6e-17, not zero, and dividing by it would give a meaningless horizontal direction.
    if (c.horizontal_length <= sp(1e-5f)) {
        c.horizontal_length = 0.0;
        c.hx = 0.0;
        c.hy = 0.0;
    } else {
        c.hx = ux / c.horizontal_length;
        c.hy = uy / c.horizontal_length;
    }
    c.selector = 2;
    c.request = 0;
    const auto& md = model_data;
    for (int i = 1; i <= md.n; ++i) {
        c.xo = md.x(i);
        c.yo = md.y(i);
        c.zo = md.z(i);
        complex e[9];
        sflds(0.0, e);
        // Projects the field on the segment axis and accumulates, so earlier contents of rhs
        // remain.
        rhs(i) -= ds * (md.cab(i) * e[0] + md.sab(i) * e[1] + md.salp(i) * e[2]);
    }
}

}  // namespace qir42
