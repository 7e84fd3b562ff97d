#include "solver/end_index.hpp"

#include <algorithm>
#include <cmath>

namespace qir2c::QIR2C_BUILD {
namespace {

bool finite(Vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Cells per axis beyond which a query is left to a full scan.
constexpr std::int64_t kMaxCellsPerAxis = 4;
// Far-away cells share the outermost key; they are still told apart by the exact test.
constexpr long double kKeyLimit = 4e18L;

}  // namespace

EndIndex::EndIndex(const GeometryStore& g, real cell)
    : cell_(cell > 0 && std::isfinite(cell) ? cell : real(1)) {
    cells_.reserve(2 * static_cast<std::size_t>(g.n));
    for (int k = 0; k < g.n; ++k) {
        const auto s = static_cast<std::size_t>(k);
        const Vec3 a{g.x[s], g.y[s], g.z[s]};
        const Vec3 b{g.x2[s], g.y2[s], g.z2[s]};
        if (finite(a)) insert(2 * k, a);
        if (finite(b)) insert(2 * k + 1, b);
    }
}

real EndIndex::spacing_for(const std::vector<real>& tolerances) {
    std::vector<real> usable;
    usable.reserve(tolerances.size());
    for (const real t : tolerances) {
        if (t > 0 && std::isfinite(t)) usable.push_back(t);
    }
    if (usable.empty()) return 1;
    const auto middle = usable.begin() + static_cast<std::ptrdiff_t>(usable.size() / 2);
    std::nth_element(usable.begin(), middle, usable.end());
    return 4 * *middle;  // a query box then spans at most two cells per axis
}

std::int64_t EndIndex::cell_of(real coordinate) const {
    const long double c = std::floor(static_cast<long double>(coordinate) / static_cast<long double>(cell_));
    return static_cast<std::int64_t>(std::clamp(c, -kKeyLimit, kKeyLimit));
}

void EndIndex::insert(int entry, Vec3 p) {
    auto& list = cells_[key_of(p)];
    list.insert(std::lower_bound(list.begin(), list.end(), entry), entry);
}

void EndIndex::move(int entry, Vec3 from, Vec3 to) {
    if (!finite(from) || !finite(to)) return;
    const Key old_key = key_of(from);
    const Key new_key = key_of(to);
    if (old_key == new_key) return;
    auto it = cells_.find(old_key);
    if (it != cells_.end()) {
        auto& list = it->second;
        const auto at = std::lower_bound(list.begin(), list.end(), entry);
        if (at != list.end() && *at == entry) list.erase(at);
    }
    insert(entry, to);
}

bool EndIndex::box(Vec3 p, real radius, Key& lo, Key& hi) const {
    if (!finite(p) || !(radius >= 0) || !std::isfinite(radius)) return false;
    // Widened a little so that rounding in the box edges can never drop a true match.
    const real pad = radius * real(1e-6) + (std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z)) * real(1e-12);
    const real r = radius + pad;
    lo = key_of({p.x - r, p.y - r, p.z - r});
    hi = key_of({p.x + r, p.y + r, p.z + r});
    return hi.x - lo.x < kMaxCellsPerAxis && hi.y - lo.y < kMaxCellsPerAxis && hi.z - lo.z < kMaxCellsPerAxis;
}

}  // namespace qir2c::QIR2C_BUILD
