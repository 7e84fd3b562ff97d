#pragma once
// A uniform grid over the segment ends of a structure, so that the connection analysis
// finds the ends near a point without comparing it with every end: the search that
// decides which ends join stays close to linear in the segment count for ordinary
// structures. The index only narrows the candidates; every match is still decided by
// the exact tolerance test of the caller, so the result is the same as a full scan.

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "solver/geometry_store.hpp"
#include "solver/vec3.hpp"

namespace qir2c::QIR2C_BUILD {

class EndIndex {
  public:
    // Entry numbers: 2k for end 1 of segment k (0-based), 2k + 1 for its end 2. Ends with
    // a coordinate that is not a finite number are left out (they can match nothing).
    // `cell` is the grid spacing; queries wider than a few cells report failure.
    EndIndex(const GeometryStore& g, real cell);

    static constexpr int kNone = -1;
    static constexpr int kTooWide = -2;

    // Among the indexed ends that may lie within L1 distance `radius` of p, the entry
    // that comes first in cyclic entry order from `start` (entries 0 .. count - 1) and
    // that `accept` takes; kNone when `accept` takes none, kTooWide when the box around p
    // spans too many cells (the caller then scans every entry itself).
    template <class Accept>
    int first_near(Vec3 p, real radius, int start, int count, Accept accept) const;

    // Moves an entry whose end was moved from `from` to `to`.
    void move(int entry, Vec3 from, Vec3 to);

    // A grid spacing suited to the tolerances of a structure: four times their median, or 1 when
    // there is no usable tolerance.
    static real spacing_for(const std::vector<real>& tolerances);

  private:
    struct Key {
        std::int64_t x, y, z;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            std::uint64_t h = static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
            h ^= static_cast<std::uint64_t>(k.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
            h ^= static_cast<std::uint64_t>(k.z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
            return static_cast<std::size_t>(h);
        }
    };

    // The cells of the box of half-width r around p, or false when it is too wide.
    bool box(Vec3 p, real radius, Key& lo, Key& hi) const;
    std::int64_t cell_of(real coordinate) const;
    Key key_of(Vec3 p) const { return {cell_of(p.x), cell_of(p.y), cell_of(p.z)}; }
    void insert(int entry, Vec3 p);

    real cell_;
    std::unordered_map<Key, std::vector<int>, KeyHash> cells_;  // entries of a cell kept sorted
};

template <class Accept>
int EndIndex::first_near(Vec3 p, real radius, int start, int count, Accept accept) const {
    Key lo, hi;
    if (!box(p, radius, lo, hi)) return kTooWide;
    int best = kNone;
    int best_distance = count;
    for (std::int64_t x = lo.x; x <= hi.x; ++x) {
        for (std::int64_t y = lo.y; y <= hi.y; ++y) {
            for (std::int64_t z = lo.z; z <= hi.z; ++z) {
                const auto it = cells_.find({x, y, z});
                if (it == cells_.end()) continue;
                const std::vector<int>& entries = it->second;
                // Sorted entries: from `start` to the end, then around from the beginning;
                // the first one taken is the nearest in cyclic order within this cell.
                const auto split = std::lower_bound(entries.begin(), entries.end(), start);
                auto scan = [&](auto from, auto to) {
                    for (auto e = from; e != to; ++e) {
                        const int distance = (*e - start + count) % count;
                        if (distance >= best_distance) return true;
                        if (accept(*e)) {
                            best = *e;
                            best_distance = distance;
                            return true;
                        }
                    }
                    return false;
                };
                if (!scan(split, entries.end())) scan(entries.begin(), split);
            }
        }
    }
    return best;
}

}  // namespace qir2c::QIR2C_BUILD
