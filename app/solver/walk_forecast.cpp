#include "solver/walk_forecast.hpp"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace qir2c::QIR2C_BUILD {

WalkForecast::WalkForecast(const GeometryStore& g) {
    const int nodes = 2 * g.n;
    next_.assign(static_cast<std::size_t>(nodes), -1);
    for (int v = 0; v < nodes; ++v) {
        const int code = (v % 2 == 0 ? g.icon1 : g.icon2)[static_cast<std::size_t>(v / 2)];
        if (code == 0 || code > kPatchCodeBase || code == segment(v)) continue;  // free, patch, ground
        const int side = v % 2 == 0 ? -1 : 1;
        const int next_side = code > 0 ? -side : side;
        next_[static_cast<std::size_t>(v)] = 2 * (std::abs(code) - 1) + (next_side > 0 ? 1 : 0);
    }
    // reach_: a walk stops after a node without a next node, or before a node it has seen
    // (the path closes on its cycle); so it may visit the distinct nodes of its path.
    reach_.assign(static_cast<std::size_t>(nodes), 0);
    std::vector<int> status(static_cast<std::size_t>(nodes), 0);  // 0 new, 1 on the path, 2 done
    std::vector<int> position(static_cast<std::size_t>(nodes), 0);
    std::vector<int> path;
    for (int v = 0; v < nodes; ++v) {
        if (status[static_cast<std::size_t>(v)] != 0) continue;
        path.clear();
        int u = v;
        while (u != -1 && status[static_cast<std::size_t>(u)] == 0) {
            status[static_cast<std::size_t>(u)] = 1;
            position[static_cast<std::size_t>(u)] = static_cast<int>(path.size());
            path.push_back(u);
            u = next_[static_cast<std::size_t>(u)];
        }
        const int length = static_cast<int>(path.size());
        int first_on_cycle = length;  // where the path closes on itself, if it does
        int cycle_length = 0;
        int beyond = 0;  // distinct nodes after the last node of `path` (already known ones)
        if (u != -1 && status[static_cast<std::size_t>(u)] == 1) {
            first_on_cycle = position[static_cast<std::size_t>(u)];
            cycle_length = length - first_on_cycle;
        } else if (u != -1) {
            beyond = 1 + reach_[static_cast<std::size_t>(u)];
        }
        for (int i = 0; i < length; ++i) {
            const auto node = static_cast<std::size_t>(path[static_cast<std::size_t>(i)]);
            // On the cycle: the other nodes of the cycle; before it: the rest of the path.
            reach_[node] = i >= first_on_cycle ? cycle_length - 1 : (length - 1 - i) + beyond;
            status[node] = 2;
        }
    }
    int levels = 1;
    while ((1 << levels) < nodes) ++levels;
    up_.assign(static_cast<std::size_t>(levels), std::vector<int>(static_cast<std::size_t>(nodes), -1));
    lowest_.assign(static_cast<std::size_t>(levels),
                   std::vector<int>(static_cast<std::size_t>(nodes), INT_MAX));
    for (int v = 0; v < nodes; ++v) {
        const int w = next_[static_cast<std::size_t>(v)];
        up_[0][static_cast<std::size_t>(v)] = w;
        if (w != -1) lowest_[0][static_cast<std::size_t>(v)] = segment(w);
    }
    for (std::size_t k = 1; k < up_.size(); ++k) {
        for (int v = 0; v < nodes; ++v) {
            const int mid = up_[k - 1][static_cast<std::size_t>(v)];
            if (mid == -1) continue;
            up_[k][static_cast<std::size_t>(v)] = up_[k - 1][static_cast<std::size_t>(mid)];
            lowest_[k][static_cast<std::size_t>(v)] = std::min(lowest_[k - 1][static_cast<std::size_t>(v)],
                                                               lowest_[k - 1][static_cast<std::size_t>(mid)]);
        }
    }
}

int WalkForecast::abandon_step(int start) const {
    const int own = segment(start);
    const int reach = reach_[static_cast<std::size_t>(start)];
    int at = start;
    int steps = 0;
    for (int k = static_cast<int>(up_.size()) - 1; k >= 0; --k) {
        const auto level = static_cast<std::size_t>(k);
        if (steps + (1 << k) <= reach && lowest_[level][static_cast<std::size_t>(at)] > own) {
            at = up_[level][static_cast<std::size_t>(at)];
            steps += 1 << k;
        }
    }
    if (steps >= reach) return 0;  // no segment at or below its own: the walk averages
    const int first_low = segment(next_[static_cast<std::size_t>(at)]);
    return first_low < own ? steps + 1 : 0;
}

}  // namespace qir2c::QIR2C_BUILD
