// Wichmann-Hill uniform and Box-Muller normal samples (see random_noise.hpp).

#include "language/random_noise.hpp"

#include <cmath>
#include <cstdlib>

namespace kq {

// Draws uniform and normal samples from three small residues. Seeding sets the residues, each
// uniform sample advances all three and keeps the fraction of their scaled sum, and each normal
// sample uses up two uniform ones in order.
void UniformNoise::setRandomSeed(std::uint32_t seed) {
    // A zero seed would make all three residues zero, and multiplication never leads away from
    // zero.
    if (seed == 0) return;
    std::srand(seed);
    // The products are formed in 32-bit unsigned arithmetic, i.e. modulo 2^32.
    wx_ = static_cast<std::uint32_t>(seed * 171u) % 30269u;
    wy_ = static_cast<std::uint32_t>(seed * 172u) % 30307u;
    wz_ = static_cast<std::uint32_t>(seed * 170u) % 30323u;
}

float UniformNoise::noiseSample() {
    wx_ = (wx_ * 171) % 30269;
    wy_ = (wy_ * 172) % 30307;
    wz_ = (wz_ * 170) % 30323;
    const double sum = (static_cast<double>(wx_) / 30269.0 + static_cast<double>(wy_) / 30307.0) +
                       static_cast<double>(wz_) / 30323.0;
    const float f = static_cast<float>(sum);
    // Dropping the whole part takes the sum modulo 1: a sum of 1.7 leaves 0.7 and returns 0.2.
    const float frac = f - std::trunc(f);
    return frac - 0.5f;
}

double GaussianNoise::noiseSample() {
    // Adding 0.5 undoes the centring, since the logarithm and the angle work on the 0 to 1 scale.
    const double u1 = static_cast<double>(uniformNoise_.noiseSample()) + 0.5;
    const double u2 = static_cast<double>(uniformNoise_.noiseSample()) + 0.5;
    return std::cos(u2 * 6.283185307178) * std::sqrt(-2.0 * std::log(u1));
}

}  // namespace kq
