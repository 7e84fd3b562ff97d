// What an evaluation over the GN2 ground writes as it goes: the current point and its
// working values (gnrzz, gparm, evlcom, srgam, fparm, glock, incom, cntour) and what the
// integrals and the asymptotic forms keep between calls. Each thread has its own; a
// thread that works out points for another starts from a copy of the other's, so that
// every point is evaluated from the state its serial evaluation would meet (the
// per-frequency constants of these blocks, the kept set-ups; the per-point values are
// written before they are read).
#pragma once

#include <memory>

namespace qir42 {

class gn2_point_state {
  public:
    // The calling thread's state now.
    static gn2_point_state of_this_thread();
    // Makes a copy of it the calling thread's state.
    void install() const;

    gn2_point_state(gn2_point_state&&) noexcept;
    gn2_point_state& operator=(gn2_point_state&&) noexcept;
    gn2_point_state(const gn2_point_state&) = delete;
    gn2_point_state& operator=(const gn2_point_state&) = delete;
    ~gn2_point_state();

  private:
    struct blocks;
    explicit gn2_point_state(std::unique_ptr<blocks> b);
    std::unique_ptr<blocks> blocks_;
};

}  // namespace qir42
