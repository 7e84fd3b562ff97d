// The grid index of segment ends for the connection check.
#include "qir42/input/end_search.hpp"

#include <algorithm>
#include <cmath>

#include "qir42/data/data_modules.hpp"

namespace qir42 {

namespace {

struct end_point {
    double x, y, z;
};

end_point end_of(int segment, int end) {
    if (end == 1) return {model_data.x(segment), model_data.y(segment), model_data.z(segment)};
    return {model_data2.x2(segment), model_data2.y2(segment), model_data2.z2(segment)};
}

double taxicab(const end_point& a, const end_point& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
}

}  // namespace

segment_end_index::segment_end_index(double cell) : n_(model_data.n) {
    usable_ = std::isfinite(cell) && cell > 0.0;
    double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    for (int k = 1; usable_ && k <= n_; ++k) {
        for (int e = 1; e <= 2; ++e) {
            const end_point p = end_of(k, e);
            const double v[3] = {p.x, p.y, p.z};
            for (int a = 0; a < 3; ++a) {
                if (!std::isfinite(v[a])) usable_ = false;
                if ((k == 1 && e == 1) || v[a] < low[a]) low[a] = v[a];
                if ((k == 1 && e == 1) || v[a] > high[a]) high[a] = v[a];
            }
        }
    }
    if (!usable_) return;
    // A margin against rounding, and at most about 1e9 cells along an axis: larger cells
    // only add candidates.
    const double spread = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
    cell_ = std::max(cell, spread * 1.0e-9) * (1.0 + 1.0e-6);
    usable_ = std::isfinite(cell_);
    for (int a = 0; a < 3; ++a) origin_[a] = low[a];
    if (!usable_) return;
    cells_.reserve(2 * static_cast<std::size_t>(n_));
    for (int k = 1; k <= n_; ++k) {
        file(k, 1);
        file(k, 2);
    }
}

std::int64_t segment_end_index::cell_of(double v, int axis) const {
    return static_cast<std::int64_t>(std::floor((v - origin_[axis]) / cell_));
}

std::uint64_t segment_end_index::key_of(std::int64_t a, std::int64_t b, std::int64_t c) {
    // Cells that share a key only add candidates; the distance test decides.
    const auto ua = static_cast<std::uint64_t>(a);
    const auto ub = static_cast<std::uint64_t>(b);
    const auto uc = static_cast<std::uint64_t>(c);
    return ua * 0x9E3779B97F4A7C15ull ^ (ub * 0xC2B2AE3D27D4EB4Full + (uc * 0x165667B19E3779F9ull << 1));
}

void segment_end_index::file(int segment, int end) {
    const end_point p = end_of(segment, end);
    // Each cell keeps its entries in increasing order, so that a search can take them in
    // cyclic order from any segment without looking at all of them.
    std::vector<int>& cell = cells_[key_of(cell_of(p.x, 0), cell_of(p.y, 1), cell_of(p.z, 2))];
    const int entry = 2 * segment + (end - 1);
    cell.insert(std::upper_bound(cell.begin(), cell.end(), entry), entry);
}

void segment_end_index::moved(int segment, int end) {
    if (!usable_) return;
    if (!std::isfinite(end_of(segment, end).z)) {
        usable_ = false;
        return;
    }
    file(segment, end);
}

int segment_end_index::scan(int j, int end, double t) const {
    const end_point p = end_of(j, end);
    for (int step = 1; step < n_; ++step) {
        const int k = (j - 1 + step) % n_ + 1;
        if (taxicab(p, end_of(k, 1)) <= t) return end == 1 ? -k : k;
        if (taxicab(p, end_of(k, 2)) <= t) return end == 1 ? k : -k;
    }
    return 0;
}

int segment_end_index::first_link(int j, int end, double t) const {
    if (!usable_ || !(t <= cell_)) return scan(j, end, t);
    const end_point p = end_of(j, end);
    const std::int64_t cx = cell_of(p.x, 0), cy = cell_of(p.y, 1), cz = cell_of(p.z, 2);
    int best_offset = n_;  // cyclic distance from j: 1 .. n - 1
    int best_end = 0;
    // The entries of a cell in cyclic order from j: those of segments after j, then those
    // before it; the first within tolerance is the cell's answer, and none after an
    // answer already found elsewhere can better it.
    const auto search = [&](std::vector<int>::const_iterator from, std::vector<int>::const_iterator to) {
        for (auto it = from; it != to; ++it) {
            const int k = *it / 2;
            const int e = *it % 2 + 1;
            const int offset = (k - j + n_) % n_;
            if (offset > best_offset || (offset == best_offset && e >= best_end)) return true;
            if (taxicab(p, end_of(k, e)) <= t) {
                best_offset = offset;
                best_end = e;
                return true;
            }
        }
        return false;
    };
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
            for (std::int64_t dz = -1; dz <= 1; ++dz) {
                const auto it = cells_.find(key_of(cx + dx, cy + dy, cz + dz));
                if (it == cells_.end()) continue;
                const std::vector<int>& cell = it->second;
                const auto after = std::lower_bound(cell.begin(), cell.end(), 2 * (j + 1));
                if (!search(after, cell.end())) search(cell.begin(), std::lower_bound(cell.begin(), after, 2 * j));
            }
        }
    }
    if (best_end == 0) return 0;
    const int k = (j - 1 + best_offset) % n_ + 1;
    return best_end == end ? -k : k;
}

}  // namespace qir42
