// The GN2 tables over very conductive grounds, where the ground wavelength is a small
// fraction of the free-space one: near the surface, beyond the reach of grid 1, the
// evaluation against the Sommerfeld integrals; over a nearly perfect conductor the
// ground's share against its image; and an ordinary ground left to its fits.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "../solution/listing_capture.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/gn2_blocks.hpp"
#include "qir42/ground/current_element_fields.hpp"
#include "qir42/ground/ground_field.hpp"
#include "qir42/ground/ground_table_file.hpp"
#include "qir42/ground/interpolation_grids.hpp"
#include "qir42/ground/sommerfeld_integrals.hpp"

namespace qir42 {
namespace {

constexpr double kOmegaEps0 = 7.78854e-4;  // 2 pi 14 MHz eps0: sigma / kOmegaEps0 is the loss term
const complex kSeaWater(13.0, -5.0 / kOmegaEps0);
const complex kGoodConductor(13.0, -500.0 / kOmegaEps0);
const complex kNearlyPerfect(13.0, -5.0e6 / kOmegaEps0);
const complex kOrdinary(13.0, -0.005 / kOmegaEps0);

void use_ground(complex epsc) {
    testing::ListingCapture listing;
    somntx(epsc, 0);
    gndcom.nreg = 3;
    gndcom.epsc = epsc;
    gn2_derive();
    gnd.ground_type = 2;
}

double largest(const GroundField& e) {
    double m = 0;
    for (const complex& v : e) m = std::max(m, std::abs(v));
    return m;
}

// The transmitted field (element at depth d, point at height h) as the integrals give it.
GroundField truth(complex epsc, double rho, double h, double d) {
    evlcom.ek1 = std::conj(6.2831853071796 * std::sqrt(epsc));
    evlcom.ek2 = complex(6.2831853071796, -0.0);
    evlcom.eeta = complex(0.0, static_cast<double>(188.37f));
    const GroundField e = evlub(rho, h, -d, 0);
    const double r = std::hypot(rho, h + d);
    GroundField out;
    for (int i = 0; i < 5; ++i) out[i] = e[i] / r;
    return out;
}

// Shallow element, point beyond the grids' reach in distance or height: the fits' region,
// where they were off by 0.1 to 7 per cent here.
TEST(Gn2ConductiveTables, NearTheSurfaceTheTransmittedFieldAgreesWithTheIntegrals) {
    struct Point {
        double rho, h;
    };
    for (const complex epsc : {kSeaWater, kGoodConductor}) {
        use_ground(epsc);
        ASSERT_LT(gregon.grid_rho_max, 0.015);
        const double d = 0.25 * gridy.zpe[0];
        for (const Point p : {Point{0.02, 0.01}, Point{0.1, 0.003}, Point{0.1, 0.05}, Point{0.4, 0.01},
                              Point{0.0, 0.2}, Point{0.3, 0.45}, Point{1.0, 0.05}}) {
            const GroundField g = gndef(p.rho, -d, p.h, 0);
            const GroundField t = truth(epsc, p.rho, p.h, d);
            for (int i = 0; i < 5; ++i)
                EXPECT_LT(std::abs(g[i] - t[i]), 5e-4 * largest(t))
                    << "epsc " << epsc << " rho " << p.rho << " h " << p.h << " comp " << i;
        }
    }
}

// Both points above a nearly perfect conductor: the ground gives the perfect ground's
// reflected field, which with the image term of iflag 1 taken out leaves gfdir's image
// with the signs s below, to within 1/|sqrt(epsc)| (1e-5 here). The conversion multiplies
// the tabulated field by epsc and subtracts the image, so a table error of 1e-3 would
// leave 1e-3 of the image.
TEST(Gn2ConductiveTables, OverANearlyPerfectConductorTheGroundIsItsImage) {
    use_ground(kNearlyPerfect);
    struct Point {
        double rho, zz, zp;
    };
    const double s[5] = {-1.0, 1.0, -1.0, -1.0, 1.0};
    for (const Point p : {Point{0.0, 0.05, 0.1}, Point{0.02, 0.01, 0.2}, Point{0.1, 0.0, 0.05},
                          Point{0.3, 0.2, 0.2}, Point{1.0, 0.01, 0.03}}) {
        const GroundField rest = gndef(p.rho, p.zz, p.zp, 1);
        const GroundField image = gfdir(p.rho, p.zz, -p.zp, gnrzz.ck2, gnrzz.ck2);
        for (int i = 0; i < 5; ++i)
            EXPECT_LT(std::abs(rest[i] - s[i] * image[i]), 1e-4 * largest(image))
                << "rho " << p.rho << " zz " << p.zz << " zp " << p.zp << " comp " << i;
    }
}

// Below |sqrt(epsc)| = 15 the fits answer beyond the grids, bit for bit; just above, the
// integral does.
TEST(Gn2ConductiveTables, TheFitsServeUpToTheGate) {
    struct Case {
        complex epsc;
        double height;
        bool fits;
    };
    // With the image half a wavelength away or more the fits serve over any ground.
    for (const Case c : {Case{kOrdinary, 0.02, true}, Case{std::polar(224.0, -1.5), 0.02, true},
                         Case{std::polar(226.0, -1.5), 0.02, false}, Case{std::polar(226.0, -1.5), 0.6, true},
                         Case{kGoodConductor, 0.6, true}}) {
        use_ground(c.epsc);
        gndef(0.4, 0.01, c.height, 0);  // leaves the point, in transmission form, in gnrzz
        int ireg = 0, fit_reg = 0;
        const GroundField tabulated = trxfld(ireg);
        const GroundField fit = fitls(fit_reg);
        if (c.fits)
            EXPECT_EQ(tabulated, fit) << c.epsc;
        else
            EXPECT_NE(tabulated, fit) << c.epsc;
    }
}

}  // namespace
}  // namespace qir42
