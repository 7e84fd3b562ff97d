// The pairwise plausibility check of the connection check: segments that overlap,
// cross or hold one another's centre. Pairs are looked for only among segments whose
// centres lie near each other, and the pairs of many segments are checked on several
// threads; the lines come out in pair order whatever the threads did.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/available_cores.hpp"
#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/input/geometry.hpp"

namespace qir42 {

namespace {

// What segxct needs of one segment, worked out once: the check of a structure meets
// every segment in many pairs.
struct checked_segment {
    point3 e1, e2, d, u, c;  // ends, end 2 - end 1, unit direction, centre
    double length = 0, radius = 0;
};

checked_segment checked(const point3& e1, const point3& e2, double radius) {
    checked_segment s;
    s.e1 = e1;
    s.e2 = e2;
    s.d = {e2.x - e1.x, e2.y - e1.y, e2.z - e1.z};
    s.length = std::sqrt(s.d.x * s.d.x + s.d.y * s.d.y + s.d.z * s.d.z);
    s.u = {s.d.x / s.length, s.d.y / s.length, s.d.z / s.length};
    s.c = {e1.x + 0.5 * s.d.x, e1.y + 0.5 * s.d.y, e1.z + 0.5 * s.d.z};
    s.radius = radius;
    return s;
}

void pair_findings(const checked_segment& a, const checked_segment& b, int& kind, int& c1, int& c2) {
    kind = 0;
    c1 = 0;
    c2 = 0;
    const point3 &a1 = a.e1, &a2 = a.e2, &b1 = b.e1, &b2 = b.e2;
    const double la = a.length, lb = b.length, ra = a.radius, rb = b.radius;
    const double cx = 0.5 * (a1.x + a2.x - b1.x - b2.x);
    const double cy = 0.5 * (a1.y + a2.y - b1.y - b2.y);
    const double cz = 0.5 * (a1.z + a2.z - b1.z - b2.z);
    const double d2 = cx * cx + cy * cy + cz * cz;
    const double rsum2 = (ra + rb) * (ra + rb);
    if (sp(1.2f) * (la + lb) * (la + lb) < d2 && rsum2 < d2) return;
    const point3 &ua = a.u, &ub = b.u;
    const double t = sp(0.001f) * std::min(la, lb);
    const double c = ua.x * ub.x + ua.y * ub.y + ua.z * ub.z;
    const point3 w{a1.x - b1.x, a1.y - b1.y, a1.z - b1.z};
    const double pa = w.x * ua.x + w.y * ua.y + w.z * ua.z;
    const double pb = w.x * ub.x + w.y * ub.y + w.z * ub.z;
    const double w2 = w.x * w.x + w.y * w.y + w.z * w.z;
    const double sine2 = 1.0 - c * c;
    if (sine2 < sp(1.0e-6f)) {
        const bool overlap = c > 0 ? (t - la <= pa && pa <= lb - t) : (t - (la + lb) <= pa && pa <= -t);
        if (overlap) {
            const double e2 = w2 - pb * pb;
            if (e2 < t * t) {
                kind = 1;
            } else if (e2 < rsum2) {
                kind = 2;
            }
        }
    } else {
        const double sa = (pb * c - pa) / sine2;
        const double sb = (pb - pa * c) / sine2;
        const bool near = -t <= sa && sa <= la + t && -t <= sb && sb <= lb + t;
        const bool inside = (t <= sa && sa <= la - t) || (t <= sb && sb <= lb - t);
        if (near && inside) {
            const double ex = w.x + sa * ua.x - sb * ub.x;
            const double ey = w.y + sa * ua.y - sb * ub.y;
            const double ez = w.z + sa * ua.z - sb * ub.z;
            const double e2 = ex * ex + ey * ey + ez * ez;
            if (e2 < t * t) {
                kind = 3;
            } else if (e2 < rsum2) {
                kind = 4;
            }
        }
    }
    // Centre of A against the volume of B, and the reverse.
    const double s1 = pb + c * la / 2.0;
    if (0.0 < s1 && s1 < lb) {
        const double ax = a.c.x - b1.x, ay = a.c.y - b1.y, az = a.c.z - b1.z;
        if (ax * ax + ay * ay + az * az - s1 * s1 < rb * rb) c1 = 1;
    }
    const double s2 = c * lb / 2.0 - pa;
    if (0.0 < s2 && s2 < la) {
        const double bx = b.c.x - a1.x, by = b.c.y - a1.y, bz = b.c.z - a1.z;
        if (bx * bx + by * by + bz * bz - s2 * s2 < ra * ra) c2 = 1;
    }
}

// The partners j > i of segment i that segxct could report, in increasing order.
// segxct rejects a pair whose centres lie farther apart than both sqrt(1.2) (La + Lb)
// and ra + rb, so no pair it reports has centres farther apart than the reach
// max(sqrt(1.2) 2 Lmax, 2 rmax). The centres are filed in cells of that size; a
// segment's partners lie in the 27 cells around its own. Where no cell size is usable
// (coordinates or lengths not finite) every later segment is a partner.
class near_pairs {
  public:
    explicit near_pairs(const std::vector<checked_segment>& segments) : n_(static_cast<int>(segments.size()) - 1) {
        std::vector<point3> centre(segments.size());
        double longest = 0.0;
        double thickest = 0.0;
        bool finite = true;
        for (int i = 1; i <= n_; ++i) {
            const checked_segment& s = segments[static_cast<std::size_t>(i)];
            centre[static_cast<std::size_t>(i)] = {0.5 * (s.e1.x + s.e2.x), 0.5 * (s.e1.y + s.e2.y),
                                                   0.5 * (s.e1.z + s.e2.z)};
            finite = finite && std::isfinite(s.length) && std::isfinite(s.radius);
            longest = std::max(longest, s.length);
            thickest = std::max(thickest, std::fabs(s.radius));
        }
        for (int i = 1; finite && i <= n_; ++i) {
            const point3& c = centre[static_cast<std::size_t>(i)];
            const double v[3] = {c.x, c.y, c.z};
            for (int a = 0; a < 3; ++a) {
                finite = finite && std::isfinite(v[a]);
                if (i == 1 || v[a] < low_[a]) low_[a] = v[a];
                if (i == 1 || v[a] > high_[a]) high_[a] = v[a];
            }
        }
        // Generous against rounding, and at most about 1e9 cells along an axis: larger
        // cells only add pairs to look at, never skip one.
        const double spread = std::max({high_[0] - low_[0], high_[1] - low_[1], high_[2] - low_[2]});
        cell_ = std::max({std::sqrt(sp(1.2f)) * 2.0 * longest, 2.0 * thickest, spread * 1.0e-9}) * (1.0 + 1.0e-6);
        usable_ = finite && std::isfinite(cell_) && cell_ > 0.0;
        if (!usable_) return;
        cell_of_.resize(centre.size());
        for (int i = 1; i <= n_; ++i) {
            const point3& c = centre[static_cast<std::size_t>(i)];
            cell_of_[static_cast<std::size_t>(i)] = {index(c.x, 0), index(c.y, 1), index(c.z, 2)};
            const auto& at = cell_of_[static_cast<std::size_t>(i)];
            cells_[key(at[0], at[1], at[2])].push_back(i);
        }
    }

    void partners(int i, std::vector<int>& out, std::vector<std::uint64_t>& keys) const {
        out.clear();
        if (!usable_) {
            for (int j = i + 1; j <= n_; ++j) out.push_back(j);
            return;
        }
        const auto& at = cell_of_[static_cast<std::size_t>(i)];
        // Neighbouring cells that share a key are one bucket, visited once.
        keys.clear();
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dz = -1; dz <= 1; ++dz) keys.push_back(key(at[0] + dx, at[1] + dy, at[2] + dz));
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        // Each bucket lists its segments in increasing order: merging the runs puts the
        // partners in order at a cost linear in their number, however many coincide.
        for (const std::uint64_t k : keys) {
            const auto it = cells_.find(k);
            if (it == cells_.end()) continue;
            const std::vector<int>& bucket = it->second;
            const auto middle = static_cast<std::ptrdiff_t>(out.size());
            out.insert(out.end(), std::upper_bound(bucket.begin(), bucket.end(), i), bucket.end());
            std::inplace_merge(out.begin(), out.begin() + middle, out.end());
        }
    }

  private:
    std::int64_t index(double v, int axis) const {
        return static_cast<std::int64_t>(std::floor((v - low_[axis]) / cell_));
    }
    static std::uint64_t key(std::int64_t a, std::int64_t b, std::int64_t c) {
        return static_cast<std::uint64_t>(a) * 0x9E3779B97F4A7C15ull ^
               (static_cast<std::uint64_t>(b) * 0xC2B2AE3D27D4EB4Full + (static_cast<std::uint64_t>(c) << 21));
    }

    int n_;
    double low_[3] = {0, 0, 0}, high_[3] = {0, 0, 0};
    double cell_ = 0.0;
    bool usable_ = false;
    std::vector<std::array<std::int64_t, 3>> cell_of_;
    std::unordered_map<std::uint64_t, std::vector<int>> cells_;
};

// A structure of many coincident copies has pairs by the million: each kind of finding
// lists its first pairs and then counts the rest in one line.
constexpr int kListedPerKind = 100;

struct finding_kind {
    const char* pair_format;  // the line of one pair
    const char* rest_format;  // the line that counts the pairs not listed
    bool error;
};

// Kinds 1 to 4 of segxct, then a centre within the other segment's volume.
const finding_kind kFindings[] = {
    {"(/,' SEGCHK: ERROR - SEGMENTS',I4,' AND',I4,' ARE PARALLEL',' AND OVERLAPPING')",
     "(/,' SEGCHK: ERROR -',I11,' MORE PAIRS OF SEGMENTS ARE PARALLEL AND OVERLAPPING (NOT LISTED)')", true},
    {"(/,' SEGCHK: WARNING - SEGMENTS',I4,' AND',I4,' ARE',       ' PARALLEL AND SEPARATED BY LESS THAN THE "
     "SUM OF THEIR RADII')",
     "(/,' SEGCHK: WARNING -',I11,' MORE PAIRS OF SEGMENTS ARE PARALLEL AND SEPARATED BY LESS THAN THE SUM "
     "OF THEIR RADII (NOT LISTED)')",
     false},
    {"(/,' SEGCHK: ERROR - SEGMENTS',I4,' AND',I4,' INTERSECT',   ' AT A MIDPOINT')",
     "(/,' SEGCHK: ERROR -',I11,' MORE PAIRS OF SEGMENTS INTERSECT AT A MIDPOINT (NOT LISTED)')", true},
    {"(/,' SEGCHK: WARNING - SEGMENTS',I4,' AND',I4,' CROSS AT A',' MIDPOINT WITH SEPARATION LESS THAN THE "
     "SUM OF THEIR RADII')",
     "(/,' SEGCHK: WARNING -',I11,' MORE PAIRS OF SEGMENTS CROSS AT A MIDPOINT WITH SEPARATION LESS THAN "
     "THE SUM OF THEIR RADII (NOT LISTED)')",
     false},
    {"(/,' SEGCHK: WARNING - THE CENTER OF SEGMENT',I4,' IS',     ' WITHIN THE VOLUME OF SEGMENT',I4)",
     "(/,' SEGCHK: WARNING -',I11,' MORE SEGMENT CENTERS LIE WITHIN THE VOLUME OF ANOTHER SEGMENT (NOT "
     "LISTED)')",
     false},
};
constexpr int kCentreFinding = 4;

// The findings of one block of first segments: how many of each kind, and in pair order
// those that can be among the first listed of their kind.
struct block_findings {
    struct listed {
        int kind, i, j;
    };
    std::int64_t count[std::size(kFindings)] = {};
    std::vector<listed> first;
    void add(int kind, int i, int j) {
        if (++count[kind] <= kListedPerKind) first.push_back({kind, i, j});
    }
};

constexpr int kFirstSegmentsPerBlock = 64;
constexpr int kSegmentsForThreads = 2000;

int worker_count() { return static_cast<int>(std::min<std::size_t>(platform::available_cores(), 8)); }

}  // namespace

void segchk(int& error, int& warning) {
    error = 0;
    warning = 0;
    const int n = model_data.n;
    std::vector<checked_segment> segments(static_cast<std::size_t>(n) + 1);
    for (int i = 1; i <= n; ++i)
        segments[static_cast<std::size_t>(i)] =
            checked({model_data.x(i), model_data.y(i), model_data.z(i)},
                    {model_data2.x2(i), model_data2.y2(i), model_data2.z2(i)}, model_data.bi(i));
    const near_pairs pairs(segments);
    const int blocks = n < 2 ? 0 : (n - 2) / kFirstSegmentsPerBlock + 1;
    std::vector<block_findings> found(static_cast<std::size_t>(blocks));
    std::atomic<int> next{0};
    const auto work = [&] {
        std::vector<int> partners;
        std::vector<std::uint64_t> keys;
        for (int b; (b = next.fetch_add(1)) < blocks;) {
            block_findings& f = found[static_cast<std::size_t>(b)];
            const int last = std::min(n - 1, (b + 1) * kFirstSegmentsPerBlock);
            for (int i = b * kFirstSegmentsPerBlock + 1; i <= last; ++i) {
                pairs.partners(i, partners, keys);
                for (const int j : partners) {
                    int kind = 0, c1 = 0, c2 = 0;
                    pair_findings(segments[static_cast<std::size_t>(i)], segments[static_cast<std::size_t>(j)],
                                  kind, c1, c2);
                    if (kind >= 1 && kind <= 4) f.add(kind - 1, i, j);
                    if (c1 != 0) f.add(kCentreFinding, i, j);
                    if (c2 != 0) f.add(kCentreFinding, j, i);
                }
            }
        }
    };
    {
        const int threads = n < kSegmentsForThreads ? 1 : std::min(worker_count(), blocks);
        std::vector<std::jthread> pool;
        for (int t = 1; t < threads; ++t) pool.emplace_back(work);
        work();
    }
    // The blocks in order give the lines in pair order.
    std::int64_t listed[std::size(kFindings)] = {}, total[std::size(kFindings)] = {};
    for (const block_findings& f : found) {
        for (const block_findings::listed& l : f.first)
            if (++listed[l.kind] <= kListedPerKind) write(unit_numbers::listing, kFindings[l.kind].pair_format, l.i, l.j);
        for (std::size_t k = 0; k < std::size(kFindings); ++k) total[k] += f.count[k];
    }
    for (std::size_t k = 0; k < std::size(kFindings); ++k) {
        if (total[k] > 0) (kFindings[k].error ? error : warning) = 1;
        if (total[k] > kListedPerKind)
            write(unit_numbers::listing, kFindings[k].rest_format, static_cast<long long>(total[k] - kListedPerKind));
    }
}

void segxct(const point3& a1, const point3& a2, const point3& b1, const point3& b2, double ra, double rb,
            int& kind, int& c1, int& c2) {
    pair_findings(checked(a1, a2, ra), checked(b1, b2, rb), kind, c1, c2);
}

}  // namespace qir42
