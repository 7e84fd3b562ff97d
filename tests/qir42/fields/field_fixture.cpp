// Hand-set structures for the field tests: see field_fixture.hpp.
#include "field_fixture.hpp"

#include <cmath>

#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/ground/ground_setup.hpp"

namespace qir42::testing {

// Clears setgn and gnd before filling them, so nothing from an earlier test remains, and calls
// setgnd last, once its inputs are in place. Ground type -1 gives flag 1 with type 0, while type 0
// gives flag 2. Run this before place_segments, which copies wave numbers out of gnd.
void set_environment(double fmhz, int ground_type, double epsr, double sigma) {
    conset();
    setgn = {};
    setgn.epsr_upper = 1.0;
    setgn.epsr_ground = epsr;
    setgn.sigma_ground = sigma;
    gnd = {};
    gnd.ground_flag = ground_type >= 0 ? 2 : 1;
    gnd.ground_type = ground_type >= 0 ? ground_type : 0;
    gnd.pattern_mode = 0;
    setgnd(fmhz);
}

// Direction (0, 3, 4) has len 5 and gives cosines 0, 0.6, 0.8; a zero direction would divide by
// zero. The segment's own length is separate. cur takes A alone, since the B and C terms vanish at
// the centre, where s = 0.
void place_segments(const std::vector<SegmentCurrent>& segments) {
    const int n = static_cast<int>(segments.size());
    alloc_model_data(n + 1);
    auto& md = model_data;
    md.n = md.np = n;
    md.m = md.mp = md.n1 = md.m1 = 0;
    md.n2 = 1;
    alloc_crnt(n, n);
    alloc_juncq(n);
    for (int i = 1; i <= n; ++i) {
        const SegmentCurrent& s = segments[i - 1];
        const double len = std::sqrt(s.dx * s.dx + s.dy * s.dy + s.dz * s.dz);
        md.x(i) = s.x, md.y(i) = s.y, md.z(i) = s.z;
        md.cab(i) = s.dx / len, md.sab(i) = s.dy / len, md.salp(i) = s.dz / len;
        md.si(i) = s.length, md.bi(i) = s.radius;
        md.itag(i) = 1, md.icon1(i) = md.icon2(i) = 0, md.iconx(i) = 0;
        crnt_mod.aix(i) = s.a, crnt_mod.bix(i) = s.b, crnt_mod.cix(i) = s.c;
        crnt_mod.xks(i) = s.z >= 0.0 ? gnd.k_upper : gnd.k_ground;
        crnt_mod.cur(i) = s.a;
        juncq_mod.ipqend(i) = 0;
    }
}

}  // namespace qir42::testing
