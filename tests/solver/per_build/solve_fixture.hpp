#pragma once
// Fill, factor and solve a structure for a delta-gap voltage at chosen segments, for tests
// that compare solved currents (the excitation stage is not involved).

#include <complex>
#include <string>
#include <vector>

#include "solver/basis_functions.hpp"
#include "solver/ground_setup.hpp"
#include "solver/impedance_loading.hpp"
#include "solver/lu_factor.hpp"
#include "solver/matrix_fill.hpp"
#include "structure_fixture.hpp"

namespace qir2c::QIR2C_BUILD::testing {

enum class Ground { Free, Perfect };

struct Solved {
    std::vector<complex> amplitudes;      // basis amplitudes in structure order
    std::vector<complex> centre_current;  // current at each segment centre
};

inline void fill_structure(Structure& st, Ground ground) {
    RunState& s = *st.state;
    s.settings.ground_kind = ground == Ground::Free ? 1 : 2;
    s.settings.ground_type = ground == Ground::Free ? 0 : 1;
    s.settings.wavelength = 1;
    matrix_setup(s);
    structure_loading(s);
    antenna_environment(s);
    fill_and_factor(s);
}

// Voltage `volts` across each feed segment (1-based): with the sign convention of the
// matrix the right-hand side entry of the feed's equation is -V/length.
inline Solved solve_delta_gap(Structure& st, const std::vector<int>& feeds, complex volts = 1) {
    RunState& s = *st.state;
    const GeometryStore& g = s.geometry;
    std::vector<complex> rhs(static_cast<std::size_t>(g.neq));
    for (const int f : feeds) rhs[f - 1] = -volts / g.si[f - 1];
    symmetric_solve(s.solution.interaction_matrix(), s.solution.pivot_rows.data(), rhs.data(), g.neq, g.np,
                    g.n, g.mp, g.m, s.solution.nop, s.solution.symmetry_transform.data());
    Solved out;
    out.amplitudes = rhs;
    for (int j = 1; j <= g.n; ++j) {
        TRIO(s, j);
        complex i = 0;
        for (int e = 0; e < s.basis.count; ++e)
            i += rhs[s.basis.segment[e] - 1] * (s.basis.const_coef[e] + s.basis.cos_coef[e]);
        out.centre_current.push_back(i);
    }
    return out;
}

}  // namespace qir2c::QIR2C_BUILD::testing
