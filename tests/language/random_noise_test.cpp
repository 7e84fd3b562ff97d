// The uniform and normal generators against values worked out by hand from the
// Wichmann-Hill recurrences and the Box-Muller formula.

#include "language/random_noise.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kq {
namespace {

// One sample from three states, exactly as the generator forms it.
float sampleFrom(double wx, double wy, double wz) {
    // The sum is formed in double, in this order, and narrowed once at the end. The tests compare
    // for exact equality, so narrowing earlier or regrouping could change the last bit.
    const float f = static_cast<float>((wx / 30269.0 + wy / 30307.0) + wz / 30323.0);
    // Dropping the whole part leaves a fraction from 0 up to but not including 1, and the shift
    // centres it on zero.
    return (f - std::trunc(f)) - 0.5f;
}

TEST(UniformNoise, FreshGeneratorFollowsTheRecurrences) {
    UniformNoise u;
    // The states after each draw. Each is the previous one times 171, 172 or 170, modulo its
    // divisor in sampleFrom: 5826 * 171 = 996246, which leaves 27638 modulo 30269.
    struct Step {
        std::uint64_t wx, wy, wz;
    } steps[] = {{5826, 27179, 674}, {27638, 7510, 23611}, {4134, 18826, 11234}};
    for (const Step& s : steps) {
        const float sample = u.noiseSample();
        EXPECT_EQ(u.wx(), s.wx);
        EXPECT_EQ(u.wy(), s.wy);
        EXPECT_EQ(u.wz(), s.wz);
        EXPECT_EQ(sample, sampleFrom(s.wx, s.wy, s.wz));
        EXPECT_GE(sample, -0.5f);
        EXPECT_LT(sample, 0.5f);
    }
    UniformNoise fresh;
    EXPECT_NEAR(fresh.noiseSample(), -0.388509035f, 1e-7f);  // 1.11149102... less 1, less 0.5
}

TEST(UniformNoise, Seeding) {
    // Seeding multiplies the seed by the same three factors. For 4294967295 the first product
    // wraps to 2^32 - 171 = 4294967125, which leaves 7908 modulo 30269.
    struct Case {
        std::uint32_t seed;
        std::uint64_t wx, wy, wz;
    } cases[] = {
        {1, 171, 172, 170},
        {30269, 0, 30269u * 172 % 30307, 30269u * 170 % 30323},
        {4294967295u, 7908, 10619, 17406},  // products wrap modulo 2^32 first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        UniformNoise u;
        u.setRandomSeed(c.seed);
        EXPECT_EQ(u.wx(), c.wx);
        EXPECT_EQ(u.wy(), c.wy);
        EXPECT_EQ(u.wz(), c.wz);
    }
    // A state of zero stays zero under multiplication, while the other two go on changing.
    UniformNoise zero;
    zero.setRandomSeed(30269);
    zero.noiseSample();
    zero.noiseSample();
    EXPECT_EQ(zero.wx(), 0u);

    UniformNoise a, b, untouched;
    // Seed 0 gives the same first sample as a generator that was never seeded.
    a.setRandomSeed(0);
    EXPECT_EQ(a.noiseSample(), untouched.noiseSample());
    a.setRandomSeed(12345);
    b.setRandomSeed(12345);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a.noiseSample(), b.noiseSample());
}

TEST(GaussianNoise, BoxMullerOverTwoUniformSamples) {
    UniformNoise u;
    // Adding 0.5 undoes the centring, as the logarithm needs a positive argument. The order of the
    // draws matters: the first goes into the logarithm, the second into the cosine.
    const double u1 = static_cast<double>(u.noiseSample()) + 0.5;
    const double u2 = static_cast<double>(u.noiseSample()) + 0.5;
    GaussianNoise g;
    // The shortened value of two pi is deliberate in effect: more digits would move the result
    // beyond what EXPECT_DOUBLE_EQ tolerates.
    const double expected = std::cos(u2 * 6.283185307178) * std::sqrt(-2.0 * std::log(u1));
    EXPECT_DOUBLE_EQ(g.noiseSample(), expected);
    EXPECT_NEAR(expected, 1.94526945, 1e-7);

    GaussianNoise seeded;
    UniformNoise reference;
    seeded.setRandomSeed(1);
    reference.setRandomSeed(1);
    const double r1 = static_cast<double>(reference.noiseSample()) + 0.5;
    const double r2 = static_cast<double>(reference.noiseSample()) + 0.5;
    EXPECT_DOUBLE_EQ(seeded.noiseSample(), std::cos(r2 * 6.283185307178) * std::sqrt(-2.0 * std::log(r1)));
}

}  // namespace
}  // namespace kq
