// The end search of the connection check, over a grid of cells.
//
// conect links each segment end to the first end of another segment, in cyclic order
// from the next segment number, whose taxicab distance is within the searching
// segment's tolerance. A scan of all segments per end is quadratic; the index files
// every end in a cell of a grid whose spacing is the largest tolerance, so an end
// within tolerance lies in one of the 27 cells around the searching end, and the first
// match in cyclic order among those candidates is the scan's answer. Where no spacing
// is usable (all tolerances 0, coordinates not finite) the index falls back to the
// plain scan.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qir42 {

class segment_end_index {
  public:
    // Indexes the ends of segments 1..n of model_data / model_data2; cell = largest tolerance.
    explicit segment_end_index(double cell);

    // The link code of end `end` of segment j (-k same-numbered end of k, +k the other
    // end of k, 0 none), exactly as the cyclic scan finds it.
    int first_link(int j, int end, double tolerance) const;

    // An end was moved (snapped to the ground): file it where it is now too.
    void moved(int segment, int end);

  private:
    static std::uint64_t key_of(std::int64_t a, std::int64_t b, std::int64_t c);
    std::int64_t cell_of(double v, int axis) const;
    void file(int segment, int end);
    int scan(int j, int end, double tolerance) const;

    double cell_ = 0;
    double origin_[3] = {0, 0, 0};
    bool usable_ = false;
    int n_ = 0;
    std::unordered_map<std::uint64_t, std::vector<int>> cells_;  // entries 2 k + (end - 1)
};

}  // namespace qir42
