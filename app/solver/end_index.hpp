#pragma once
// A uniform grid over the segment ends of a structure, so that the connection analysis
// finds the ends near a point without comparing it with every end: the search that
// decides which ends join stays close to linear in the segment count for ordinary
// structures. The index only narrows the candidates; every match is still decided by
// the exact tolerance test of the caller, so the result is the same as a full scan.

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

    // Appends to `out` every indexed end that may lie within L1 distance `radius` of p;
    // returns false (and leaves `out` alone) when the box is too wide for the grid.
    bool collect_near(Vec3 p, real radius, std::vector<int>& out) const;

    // Moves an entry whose end was moved from `from` to `to`.
    void move(int entry, Vec3 from, Vec3 to);

    // A grid spacing suited to the tolerances of a structure: their median, or 1 when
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

    std::int64_t cell_of(real coordinate) const;
    Key key_of(Vec3 p) const { return {cell_of(p.x), cell_of(p.y), cell_of(p.z)}; }
    void insert(int entry, Vec3 p);

    real cell_;
    std::unordered_map<Key, std::vector<int>, KeyHash> cells_;
};

}  // namespace qir2c::QIR2C_BUILD
