// Sets the model and current modules by hand for the printer tests: straight segments
// along z, each 0.1 m long, in a medium of wavelength 1 m (k = 2 pi, 299.8 MHz).
#pragma once

#include <vector>

#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"

namespace qir42::testing {

struct hand_segment {
    int tag;
    double z;
    int icon1, icon2;
};

inline void hand_structure(const std::vector<hand_segment>& segments, int patches = 0) {
    alloc_model_data(100);
    auto& md = model_data;
    md.n = static_cast<int>(segments.size());
    md.m = patches;
    md.n1 = md.m1 = 0;
    for (int i = 1; i <= md.n; ++i) {
        const hand_segment& s = segments[static_cast<std::size_t>(i - 1)];
        md.x(i) = 0.0;
        md.y(i) = 0.0;
        md.z(i) = s.z;
        md.si(i) = 0.1;
        md.bi(i) = 0.001;
        md.cab(i) = 0.0;
        md.sab(i) = 0.0;
        md.salp(i) = 1.0;
        md.itag(i) = s.tag;
        md.icon1(i) = s.icon1;
        md.icon2(i) = s.icon2;
    }
    gnd.k_upper = complex(6.2831853071796, 0.0);
    gnd.k_ground = gnd.k_upper;
    gnd.omega = 6.2831853071796 * 299.8e6;
    alloc_crnt(md.n, md.n + 3 * md.m);
    for (int i = 1; i <= md.n; ++i) {
        crnt_mod.aix(i) = crnt_mod.bix(i) = crnt_mod.cix(i) = 0.0;
        crnt_mod.xks(i) = gnd.k_upper;
        crnt_mod.cur(i) = 0.0;
    }
    zload_sheath.nload = zload_sheath.nlodf = zload_sheath.nins = zload_sheath.ninsf = 0;
}

}  // namespace qir42::testing
