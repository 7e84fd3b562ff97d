// Basis functions and junction charges on hand-built wires: currents that vanish at
// free ends, are continuous with continuous charge across junctions, survive at a
// grounded end, small-segment forms that join the direct ones, trio consistent with
// tbf, and the junction factors of plain, three-wire, unequal-radius and JN junctions.
#include "qir42/solution/basis_functions.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "listing_capture.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/solution/junction_charges.hpp"
#include "wire_structure.hpp"

namespace qir42 {
namespace {

using testing::Wire;

// Current and its derivative at the end `end` (-1, +1) of segment s from coefficients.
struct EndValue {
    complex i, di;
};
EndValue at_end(int s, int end, complex a, complex b, complex c) {
    const complex k = crnt_mod.xks(s);
    const double z = end * model_data.si(s) / 2.0;
    return {a + b * std::sin(k * z) + c * (std::cos(k * z) - 1.0),
            k * (b * std::cos(k * z) - c * std::sin(k * z))};
}

// The basis function of segment i (tbf) as a function of segment: its coefficients there.
struct Coefficients {
    complex a = 0.0, b = 0.0, c = 0.0;
};
Coefficients on_segment(int s) {
    Coefficients out;
    for (int l = 1; l <= segj_mod.jsno; ++l)
        if (segj_mod.jco(l) == s) {
            out.a += segj_mod.ax(l);
            out.b += segj_mod.bx(l);
            out.c += segj_mod.cx(l);
        }
    return out;
}

void setup(const std::vector<Wire>& wires, int ground_type = -1) {
    testing::build_structure(wires, ground_type >= 0);
    testing::RunSettings run;
    run.ground_type = ground_type;
    testing::prepare_frequency(run);
}

TEST(BasisFunctions, IsolatedSegmentVanishesAtBothEnds) {
    testing::ListingCapture listing;
    setup({{1, 1, 0, 0, -0.05, 0, 0, 0.05, 0.001}});
    tbf(1, 0);
    ASSERT_EQ(segj_mod.jsno, 1);
    const complex d = crnt_mod.xks(1) * 0.05;
    EXPECT_EQ(segj_mod.bx(1), complex(0.0));
    EXPECT_LT(std::abs(segj_mod.cx(1) - 1.0 / std::cos(d)), 1e-14);
    EXPECT_LT(std::abs(segj_mod.ax(1) - (segj_mod.cx(1) - 1.0)), 1e-14);
    for (int end : {-1, 1}) EXPECT_LT(std::abs(at_end(1, end, segj_mod.ax(1), 0.0, segj_mod.cx(1)).i), 1e-14);
}

TEST(BasisFunctions, CurrentAndChargeAreContinuousAlongAWire) {
    testing::ListingCapture listing;
    setup({{1, 5, 0, 0, -0.25, 0, 0, 0.25, 0.001}});
    for (int i = 1; i <= 5; ++i) {
        tbf(i, 0);
        for (int s = 1; s < 5; ++s) {
            const Coefficients l = on_segment(s), r = on_segment(s + 1);
            const EndValue a = at_end(s, 1, l.a, l.b, l.c), b = at_end(s + 1, -1, r.a, r.b, r.c);
            EXPECT_LT(std::abs(a.i - b.i), 1e-12) << i << " " << s;
            EXPECT_LT(std::abs(a.di - b.di), 1e-10) << i << " " << s;
        }
        const Coefficients first = on_segment(1), last = on_segment(5);
        EXPECT_LT(std::abs(at_end(1, -1, first.a, first.b, first.c).i), 1e-12) << i;
        EXPECT_LT(std::abs(at_end(5, 1, last.a, last.b, last.c).i), 1e-12) << i;
    }
}

TEST(BasisFunctions, GroundedEndKeepsItsCurrent) {
    testing::ListingCapture listing;
    setup({{1, 4, 0, 0, 0.0, 0, 0, 0.25, 0.001}}, 1);
    EXPECT_EQ(model_data.icon1(1), 1);
    tbf(1, 0);
    const Coefficients c = on_segment(1);
    const EndValue g = at_end(1, -1, c.a, c.b, c.c);
    EXPECT_GT(std::abs(g.i), 1e-2);    // far from the zero of a free end
    EXPECT_LT(std::abs(g.di), 1e-10);  // the image carries the charge away symmetrically
}

TEST(BasisFunctions, SmallSegmentFormsJoinTheDirectForms) {
    testing::ListingCapture listing;
    const double k = 6.283185307179586 * 299.8e6 / 2.998e8;
    const double edge = 2.0 * 0.08 / k;  // |D| = 0.08
    Coefficients below[3], above[3];
    for (int side = 0; side < 2; ++side) {
        const double s = edge * (side == 0 ? 1.0 - 1e-9 : 1.0 + 1e-9);
        setup({{1, 3, 0, 0, 0, 0, 0, 3 * s, 0.0001}});
        for (int i = 1; i <= 3; ++i) {
            tbf(i, 1);
            (side == 0 ? below : above)[i - 1] = on_segment(i);
        }
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_LT(std::abs(below[i].a - above[i].a), 1e-6 * std::abs(above[i].a)) << i;
        EXPECT_LT(std::abs(below[i].c - above[i].c), 1e-6 * std::abs(above[i].c)) << i;
    }
}

TEST(BasisFunctions, TrioListsEachOverlappingBasisFunctionAsTbfHasIt) {
    testing::ListingCapture listing;
    setup({{1, 4, 0, 0, -0.2, 0, 0, 0.2, 0.001}, {2, 3, 0, 0, 0.2, 0.15, 0, 0.2, 0.001}});
    for (int i = 1; i <= model_data.n; ++i) {
        trio(i);
        std::vector<std::tuple<int, complex, complex, complex>> listed;
        for (int l = 1; l <= segj_mod.jsno; ++l)
            listed.emplace_back(segj_mod.jco(l), segj_mod.ax(l), segj_mod.bx(l), segj_mod.cx(l));
        EXPECT_EQ(std::get<0>(listed.back()), i);
        for (auto [m, a, b, c] : listed) {
            tbf(m, 1);
            const Coefficients want = on_segment(i);
            EXPECT_LT(std::abs(a - want.a) + std::abs(b - want.b) + std::abs(c - want.c), 1e-12)
                << i << " " << m;
        }
    }
}

TEST(JunctionCharges, FactorsByKindOfJunction) {
    testing::ListingCapture listing;
    // A straight wire of one radius: every factor 1.
    setup({{1, 4, 0, 0, -0.2, 0, 0, 0.2, 0.001}});
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(juncq_mod.qsege1(i), complex(1.0));
        EXPECT_EQ(juncq_mod.qsege2(i), complex(1.0));
        EXPECT_EQ(juncq_mod.ipqend(i), 0);
    }
    // Three equal wires meeting at 120 degrees: the charge divides equally.
    std::vector<Wire> star;
    for (int w = 0; w < 3; ++w) {
        const double a = w * 2.0943951023931953;
        star.push_back({w + 1, 3, 0, 0, 0, 0.2 * std::cos(a), 0.2 * std::sin(a), 0, 0.001});
    }
    setup(star);
    for (int w = 0; w < 3; ++w) EXPECT_NEAR(juncq_mod.qsege1(1 + 3 * w).real(), 1.0, 1e-6) << w;
    // Two collinear wires of different radius: the ratios are taken to the first wire
    // listed (the thick one, found from the thin one), and the thin wire takes less.
    setup({{1, 3, 0, 0, -0.2, 0, 0, 0, 0.001}, {2, 3, 0, 0, 0, 0, 0, 0.2, 0.004}});
    const double thin = juncq_mod.qsege2(3).real(), thick = juncq_mod.qsege1(4).real();
    EXPECT_EQ(thick, 1.0);
    EXPECT_GT(thin, 0.3);
    EXPECT_LT(thin, 0.9);
    EXPECT_EQ(juncq_mod.qsege2(3).imag(), 0.0);
    // The JN option: the logarithmic factor of each radius.
    setjn.junctionopt = 2;
    jnqset();
    const complex k = gnd.k_upper;
    EXPECT_LT(std::abs(juncq_mod.qsege2(3) - 1.0 / (std::log(2.0 / (k * 0.001)) - sp(0.5772157f))), 1e-12);
    EXPECT_LT(std::abs(juncq_mod.qsege1(4) - 1.0 / (std::log(2.0 / (k * 0.004)) - sp(0.5772157f))), 1e-12);
    setjn.junctionopt = 1;
}

TEST(JunctionCharges, WireCrossingTheInterfaceCarriesEndCharges) {
    testing::ListingCapture listing;
    testing::build_structure({{1, 4, 0, 0, -0.2, 0, 0, 0.2, 0.001}}, false);
    testing::RunSettings run;
    run.ground_type = 0;
    run.epsr = 4.0;
    run.sigma = 0.01;
    testing::prepare_frequency(run);
    // Segments 2 (below) and 3 (above) meet at z = 0.
    EXPECT_EQ(juncq_mod.ipqend(2), 2);
    EXPECT_EQ(juncq_mod.ipqend(3), 1);
    EXPECT_EQ(juncq_mod.qsege2(2), gnd.k_ground);
    EXPECT_EQ(juncq_mod.qsege1(3), gnd.k_upper);
    EXPECT_EQ(juncq_mod.ipqend(1), 0);
    EXPECT_EQ(juncq_mod.qsege1(2), complex(1.0));
}

}  // namespace
}  // namespace qir42
