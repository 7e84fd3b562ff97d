// Reproducible complex test data: count values with real and imaginary parts uniform in
// [-1, 1], the same for the same seed.
#pragma once

#include <cstddef>
#include <random>
#include <vector>

#include "qir42/common/array.hpp"

namespace qir42::testing {

inline std::vector<complex> random_complex(std::size_t count, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<complex> a(count);
    for (auto& v : a) v = complex(u(gen), u(gen));
    return a;
}

}  // namespace qir42::testing
