// Contour integration: Romberg over one piece against antiderivatives, the extrapolated
// sum to infinity against closed forms (including slowly decaying oscillating integrands,
// what Shanks' transformation is for), a bent path against the residue it goes round, and
// the paths of both Sommerfeld forms against the Sommerfeld identity in closed form.
#include "solver/shared/sommerfeld_integration.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <vector>

#include "solver/shared/bessel_hankel.hpp"
#include "solver/shared/ground_grid.hpp"
#include "solver/shared/sommerfeld_contour.hpp"
#include "solver/shared/sommerfeld_failure.hpp"
#include "solver/shared/sommerfeld_integrand.hpp"

namespace {

using cd = std::complex<double>;
using qir2c::SixValues;

// Six integrands given as plain functions of lambda.
class FunctionIntegrand final : public qir2c::ContourIntegrand {
  public:
    explicit FunctionIntegrand(std::function<SixValues(cd)> f) : f_(std::move(f)) {}
    SixValues operator()(cd lambda, cd dlambda) const override {
        SixValues v = f_(lambda);
        for (cd& x : v) x *= dlambda;
        return v;
    }

  private:
    std::function<SixValues(cd)> f_;
};

double relative_error(cd got, cd want) { return std::abs(got - want) / std::max(std::abs(want), 1e-3); }

TEST(ContourRomberg, MatchesAntiderivativesOnComplexPieces) {
    struct Piece {
        cd a, b;
    };
    const Piece pieces[] = {
        {0.0, 1.0}, {{-1.0, -1.0}, {2.0, 0.5}}, {{1.0, -1.0}, {1.0, 2.0}}, {{3.0, 1.0}, {0.0, 0.0}}};
    for (const Piece& piece : pieces) {
        SCOPED_TRACE(testing::Message() << piece.a << " ... " << piece.b);
        // A pole 0.05 beside the middle of the piece makes the step sizes adapt.
        const cd normal = cd(0.0, 1.0) * (piece.b - piece.a) / std::abs(piece.b - piece.a);
        const cd pole = 0.5 * (piece.a + piece.b) + 0.05 * normal;
        const FunctionIntegrand f([&](cd l) {
            return SixValues{std::exp(l),       l * l,          1.0 / (l - pole),
                             std::cos(3.0 * l), std::pow(l, 5), std::exp(cd(0, -2) * l)};
        });
        const auto antiderivative = [&](cd l) {
            return SixValues{std::exp(l),
                             l * l * l / 3.0,
                             0.0,
                             std::sin(3.0 * l) / 3.0,
                             std::pow(l, 6) / 6.0,
                             std::exp(cd(0, -2) * l) / cd(0, -2)};
        };
        const SixValues got = qir2c::contour_romberg(f, piece.a, piece.b, 2);
        const SixValues fa = antiderivative(piece.a), fb = antiderivative(piece.b);
        for (int v = 0; v < 6; ++v) {
            const cd want = v == 2 ? std::log((piece.b - pole) / (piece.a - pole)) : fb[v] - fa[v];
            EXPECT_LT(relative_error(got[v], want), 2e-5) << "integrand " << v;
        }
    }
}

TEST(Gshank, SumsDecayingAndOscillatingTailsToInfinity) {
    // Integrals from 1 to infinity. With pieces of half a period, the oscillating tails that
    // decay only like a power of 1/lambda converge too: that is what the extrapolation is for.
    const double si1 = 0.9460830703671830, ci1 = 0.3374039229009681;  // Si(1), Ci(1)
    const cd i(0.0, 1.0);
    const cd e1 = std::exp(cd(-1.0, 1.0)) / cd(1.0, -1.0);
    struct Case {
        const char* what;
        double step;
        std::function<SixValues(cd)> f;
        SixValues want;
    };
    const Case cases[] = {
        {"exponentially decaying, pieces of 0.6", 0.6,
         [](cd l) {
             return SixValues{std::exp(-l) * std::cos(l), std::exp(-l) * std::sin(l),  l * std::exp(-l),
                              std::exp(-2.0 * l),         std::exp(cd(-0.5, 3.0) * l), l * l * std::exp(-l)};
         },
         SixValues{e1.real(), e1.imag(), 2.0 / std::exp(1.0), std::exp(-2.0) / 2.0,
                   -std::exp(cd(-0.5, 3.0)) / cd(-0.5, 3.0), 5.0 / std::exp(1.0)}},
        {"slowly decaying and oscillating, pieces of pi", M_PI,
         [i](cd l) {
             return SixValues{std::exp(-l) * std::cos(l),
                              std::exp(-l) * std::sin(l),
                              l * std::exp(-l),
                              std::sin(l) / l,
                              std::cos(l) / l,
                              std::exp(i * l) / (l * l)};
         },
         SixValues{e1.real(), e1.imag(), 2.0 / std::exp(1.0), M_PI / 2 - si1, -ci1,
                   std::exp(i) - i * ci1 - (M_PI / 2 - si1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FunctionIntegrand f(c.f);
        const SixValues got = qir2c::gshank(f, 1.0, c.step, SixValues{});
        for (int v = 0; v < 6; ++v) EXPECT_LT(relative_error(got[v], c.want[v]), 2e-4) << "value " << v;
        // The seed is carried into the sums.
        const SixValues seeded = qir2c::gshank(f, 1.0, c.step, SixValues{1.0, 1.0, 1.0, 1.0, 1.0, 1.0});
        for (int v = 0; v < 6; ++v)
            EXPECT_LT(relative_error(seeded[v], c.want[v] + 1.0), 2e-4) << "seeded " << v;
    }
}

TEST(Gshank, BentPathDiffersByTheResidueItGoesRound) {
    // exp(-lambda)/(lambda - p): the diagonal path passes above p; bent flat at 2 + 2j, the
    // path passes below it. The two differ by 2 pi j exp(-p).
    const cd pole(4.0, 3.0);
    const FunctionIntegrand f([&](cd l) {
        const cd v = std::exp(-l) / (l - pole);
        return SixValues{v, v, v, v, v, v};
    });
    const cd start = 0.0, step(0.5, 0.5);
    const qir2c::ContourBreak bend{{2.0, 2.0}, {0.5, 0.0}};
    const SixValues straight = qir2c::gshank(f, start, step, SixValues{});
    const SixValues bent = qir2c::gshank(f, start, step, SixValues{}, &bend);
    const cd residue_term = cd(0.0, 2.0 * M_PI) * std::exp(-pole);
    EXPECT_LT(std::abs(bent[0] - straight[0] - residue_term), 1e-3 * std::abs(residue_term));
}

TEST(Gshank, IntegrandThatDoesNotDecayFailsWithStatusMinus6) {
    const FunctionIntegrand f([](cd) { return SixValues{1.0, 1.0, 1.0, 1.0, 1.0, 1.0}; });
    try {
        qir2c::gshank(f, 0.0, 1.0, SixValues{});
        FAIL() << "gshank converged on a growing sum";
    } catch (const qir2c::SommerfeldFailure& failure) {
        EXPECT_EQ(failure.status(), -6);
        EXPECT_STREQ(failure.what(), "qir2c: No convergence in gshank() - aborting");
    }
}

// The Sommerfeld identity and its derivatives, integrated along the paths the grids use:
//   int_0^inf (lambda/gamma) J0(lambda rho) exp(-gamma z) dlambda = exp(j k R) / R,
// its -d/dz (integrand lambda J0 exp(-gamma z)) and -d/drho (lambda^2/gamma J1 exp(-gamma z)),
// at z and 1.2 z. In the Hankel form J0 and J1 become H0 and H1 over the whole axis, halved.
class SommerfeldIdentity final : public qir2c::ContourIntegrand {
  public:
    SommerfeldIdentity(cd k, double rho, double z, qir2c::ContourForm form)
        : k_(k), rho_(rho), z_(z), form_(form) {}

    SixValues operator()(cd lambda, cd dlambda) const override {
        const bool bessel = form_ == qir2c::ContourForm::bessel;
        const qir2c::FunctionWithDerivative b =
            bessel ? qir2c::bessel_j0(lambda * rho_) : qir2c::hankel(lambda * rho_);
        const cd gamma = bessel ? qir2c::gamma_bessel(lambda, k_ * k_) : qir2c::gamma_hankel(lambda, k_);
        const double half = bessel ? 1.0 : 0.5;
        SixValues v;
        for (int s = 0; s < 2; ++s) {
            const cd e = half * dlambda * std::exp(-gamma * z_ * (1.0 + 0.2 * s));
            v[3 * s] = lambda / gamma * b.value * e;
            v[3 * s + 1] = lambda * b.value * e;
            v[3 * s + 2] = -lambda * lambda / gamma * b.derivative * e;
        }
        return v;
    }

    static SixValues closed_form(cd k, double rho, double z) {
        SixValues v;
        for (int s = 0; s < 2; ++s) {
            const double zs = z * (1.0 + 0.2 * s);
            const double r = std::hypot(rho, zs);
            const cd g = std::exp(cd(0.0, 1.0) * k * r) / r;
            const cd d = (1.0 / r - cd(0.0, 1.0) * k) / r;
            v[3 * s] = g;
            v[3 * s + 1] = d * zs * g;
            v[3 * s + 2] = d * rho * g;
        }
        return v;
    }

  private:
    cd k_;
    double rho_, z_;
    qir2c::ContourForm form_;
};

TEST(SommerfeldContours, BothFormsReproduceTheSommerfeldIdentity) {
    const cd k2(qir2c::kFreeSpaceWaveNumber, 0.0);
    const auto ground_k = [](double epsr, double sigma, double mhz) {
        return qir2c::SommerfeldConstants::for_ground(qir2c::ground_epscf(epsr, sigma, mhz)).k1;
    };
    const cd average = ground_k(13.0, 0.005, 14.0);
    const cd sea = ground_k(80.0, 4.0, 10.0);
    // The free-space identity has no branch point at k1, so on the paths steered by a ground's
    // k1 it checks that each path is closed; the ground's own identity checks the k1 branch.
    struct Case {
        const char* what;
        cd k;        // wave number of the identity
        cd path_k1;  // ground wave number that steers the Hankel path
        double rho, z;
    };
    const Case cases[] = {
        {"free space, high point", k2, average, 0.05, 0.3},
        {"free space, low point", k2, average, 0.6, 0.1},
        {"free space, on the ground", k2, average, 0.5, 0.0},
        {"average ground, below k1", average, average, 0.3, 0.2},
        {"average ground, round the k1 cut", average, average, 0.9, 0.15},
        {"free space on a path round the cut of sea water", k2, sea, 0.2, 0.05},
        {"free space on a path below sea water's far k1", k2, sea, 0.3, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SixValues want = SommerfeldIdentity::closed_form(c.k, c.rho, c.z);
        double scale = 0.0;
        for (const cd& w : want) scale = std::max(scale, std::abs(w));
        const SommerfeldIdentity hankel_integrand(c.k, c.rho, c.z, qir2c::ContourForm::hankel);
        const SixValues hankel = qir2c::integrate_hankel_form(hankel_integrand, c.rho, c.z, c.path_k1);
        for (int v = 0; v < 6; ++v)
            EXPECT_LT(std::abs(hankel[v] - want[v]), 2e-3 * scale) << "Hankel form, value " << v;
        if (c.z >= 2.0 * c.rho) {
            const SommerfeldIdentity bessel_integrand(c.k, c.rho, c.z, qir2c::ContourForm::bessel);
            const SixValues bessel =
                qir2c::integrate_bessel_form(bessel_integrand, c.rho, c.z, 100.0 * std::abs(c.k));
            for (int v = 0; v < 6; ++v)
                EXPECT_LT(std::abs(bessel[v] - want[v]), 2e-3 * scale) << "Bessel form, value " << v;
        }
    }
}

}  // namespace
