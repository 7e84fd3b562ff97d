#pragma once
// The junction pass walks, from every segment end, the chain of connection codes and
// gives the walk up when it meets a lower-numbered segment (that junction is handled
// from its lowest segment). This forecast tells those walks in advance.

#include <vector>

#include "solver/geometry_store.hpp"

namespace qir2c::QIR2C_BUILD {

// Foresees the walks that meet a lower-numbered segment before they stop, without
// walking them. Every segment end is a node (2k: end 1 of segment k + 1, 2k + 1: its
// end 2) whose connection code leads to at most one next node, so a walk is a path in a
// functional graph; binary lifting finds the first node of a path whose segment is at
// most the walk's own, in a logarithmic number of steps. Where many ends meet in one
// point a plain walk from each of them would cost time quadratic in their number.
class WalkForecast {
  public:
    explicit WalkForecast(const GeometryStore& g);

    // 0 when the walk from node `start` goes on to average its junction; otherwise the
    // step t >= 1 at which it meets a lower-numbered segment and gives up.
    int abandon_step(int start) const;

  private:
    int segment(int node) const { return node / 2 + 1; }

    std::vector<int> next_;                 // next node of the walk, or -1 where it stops
    std::vector<int> reach_;                // nodes a walk from here may visit before it stops
    std::vector<std::vector<int>> up_;      // up_[k][v]: the node 2^k steps after v
    std::vector<std::vector<int>> lowest_;  // lowest_[k][v]: lowest segment among those 2^k nodes
};

}  // namespace qir2c::QIR2C_BUILD
