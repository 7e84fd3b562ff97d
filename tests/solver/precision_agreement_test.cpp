// The double and the extended build run the same algorithms: on a well-conditioned
// structure (two coupled wires, a load, a reflecting ground) their solved currents agree to
// 1e-9 relative.
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <vector>

namespace qir2c::dbl::testing {
std::vector<std::complex<long double>> solve_reference_structure();
}
namespace qir2c::ext::testing {
std::vector<std::complex<long double>> solve_reference_structure();
}

TEST(PrecisionBuilds, DoubleAndExtendedAgreeOnAWellConditionedStructure) {
    const auto d = qir2c::dbl::testing::solve_reference_structure();
    const auto e = qir2c::ext::testing::solve_reference_structure();
    ASSERT_EQ(d.size(), e.size());
    long double scale = 0;
    for (const auto& v : e) scale = std::max(scale, std::abs(v));
    ASSERT_GT(scale, 0);
    for (std::size_t i = 0; i < d.size(); ++i)
        EXPECT_LT(std::abs(d[i] - e[i]) / scale, 1e-9L) << "segment " << i + 1;
}
