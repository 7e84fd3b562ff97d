// The field of a segment pair over a Sommerfeld ground, through the fill's own pair field
// with the ground correction plugged in: far above the ground it agrees with the
// reflection-coefficient ground, and over a very conductive ground with the perfect one.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "segment_columns.hpp"
#include "solver/fill_stripe.hpp"
#include "solver/ground_interaction.hpp"
#include "solver/math.hpp"
#include "solver/shared/ground_grid_cache.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

// Two segments (source 0, observer 1), in wavelengths.
struct Pair : SegmentColumns {
    SourceSegment source;

    Pair(std::array<real, 6> a, std::array<real, 6> b, real length, real radius) {
        for (const auto& s : {a, b}) {
            const real n = dsqrt(s[3] * s[3] + s[4] * s[4] + s[5] * s[5]);
            add(s[0], s[1], s[2], s[3] / n, s[4] / n, s[5] / n, length, radius);
        }
        point_geometry();
        source = source_segment(0);
    }
    complex coupling(const FieldEnvironment& env) const {
        return segment_pair_field(source, 0, geometry, 1, env, nullptr).et_const;
    }
};

// Ground environments of one ground at 299.7925 MHz (one metre is one wavelength).
struct Environments {
    FieldEnvironment free_space, reflection, sommerfeld, perfect;
    std::unique_ptr<SommerfeldGroundInteraction> interaction;

    Environments(double epsr, double sigma) {
        const complex epsc = from_double(ground_epscf(epsr, sigma, 299.7925));
        SommerfeldGround ground;
        ground.grid = ground_grid_get(epsr, sigma, 299.7925);
        ground.gw_u = real(1) / csqrt(epsc);
        ground.gw_u2 = ground.gw_u * ground.gw_u;
        ground.frati = (epsc - real(1)) / (epsc + real(1));
        ground.element_count = 2;
        interaction = std::make_unique<SommerfeldGroundInteraction>(ground);
        for (FieldEnvironment* e : {&reflection, &sommerfeld, &perfect}) e->ground_kind = 2;
        reflection.ground_zrati = sommerfeld.ground_zrati = ground.gw_u;
        sommerfeld.ground_type = 2;
        sommerfeld.ground_frati = ground.frati;
        sommerfeld.ground_interaction = interaction.get();
        perfect.ground_type = 1;
    }
};

real relative(const complex& a, const complex& b) { return cabs(a - b) / cabs(b); }

// The reflection-coefficient ground treats the ground's field as a plane-wave reflection;
// for horizontal dipoles high above the ground the exact Sommerfeld field approaches it,
// the ground part of the coupling differing by about 0.045 / height (in wavelengths).
TEST(SommerfeldFill, FarAboveTheGroundAgreesWithReflectionCoefficients) {
    const Environments env(13.0, 0.005);
    for (const real h : {real(2), real(3), real(5), real(8)}) {
        for (const auto& [what, offset] : {std::pair{"broadside", std::array<real, 3>{0, 0.3, 0}},
                                           std::pair{"collinear", std::array<real, 3>{0.3, 0, 0}},
                                           std::pair{"stacked", std::array<real, 3>{0, 0, 0.3}}}) {
            const Pair pair({0, 0, h, 1, 0, 0}, {offset[0], offset[1], h + offset[2], 1, 0, 0}, 0.05, 1e-3);
            const complex direct = pair.coupling(env.free_space);
            const complex by_reflection = pair.coupling(env.reflection) - direct;
            const complex by_sommerfeld = pair.coupling(env.sommerfeld) - direct;
            EXPECT_LT(relative(by_sommerfeld, by_reflection), real(0.06) / h)
                << what << " at height " << double(h);
        }
    }
}

TEST(SommerfeldFill, VeryConductiveGroundActsAsAPerfectGround) {
    const Environments env(10.0, 1e5);
    struct Case {
        const char* what;
        std::array<real, 6> a, b;
    };
    const Case cases[] = {
        {"horizontal pair low over the ground", {0, 0, 0.05, 1, 0, 0}, {0.15, 0.1, 0.06, 1, 0, 0}},
        {"vertical pair near the ground", {0, 0, 0.1, 0, 0, 1}, {0.4, 0.0, 0.12, 0, 0, 1}},
        {"tilted pair, ground-wave range", {0, 0, 0.2, 1, 0, 1}, {1.2, 0.5, 0.3, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        const Pair pair(c.a, c.b, 0.02, 1e-4);
        const complex direct = pair.coupling(env.free_space);
        const complex by_perfect = pair.coupling(env.perfect) - direct;
        const complex by_sommerfeld = pair.coupling(env.sommerfeld) - direct;
        EXPECT_LT(relative(by_sommerfeld, by_perfect), 0.01) << c.what;
    }
}

}  // namespace
}  // namespace qir2c::QIR2C_BUILD
