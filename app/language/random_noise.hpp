#pragma once
// The two generators behind KQ's random built-ins. UniformNoise is a Wichmann-Hill
// combined generator (three small multiplicative congruential generators whose scaled sum
// is taken modulo 1); GaussianNoise is the cosine half of the Box-Muller transform over a
// private UniformNoise. Each compile's library makes its own pair, so every run starts
// from the same state unless the program seeds it.

#include <cstdint>

namespace kq {

class UniformNoise {
  public:
    UniformNoise() = default;
    // A seed of 0 changes nothing.
    void setRandomSeed(std::uint32_t seed);
    // A single-precision sample in [-0.5, 0.5).
    float noiseSample();

    std::uint64_t wx() const { return wx_; }
    std::uint64_t wy() const { return wy_; }
    std::uint64_t wz() const { return wz_; }

  private:
    std::uint64_t wx_ = 29241;
    std::uint64_t wy_ = 29584;
    std::uint64_t wz_ = 28900;
};

class GaussianNoise {
  public:
    void setRandomSeed(std::uint32_t seed) { uniformNoise_.setRandomSeed(seed); }
    // A standard normal sample from two uniform samples of the private generator.
    double noiseSample();

  private:
    UniformNoise uniformNoise_;
};

}  // namespace kq
