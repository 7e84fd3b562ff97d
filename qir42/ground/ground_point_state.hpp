// What an evaluation over the GN2 or GN3 ground writes as it goes: the current point and
// its working values (gnrzz, gparm, evlcom, srgam, fparm, glock, incom, cntour; sicoord,
// evlceh, bctrcom, gasyrhcom, gasaveh, hevalg) and what the integrals and the asymptotic
// forms keep between calls. Each thread has its own; a
// thread that works out points for another starts from a copy of the other's, so that
// every point is evaluated from the state its serial evaluation would meet (the
// per-frequency constants of these blocks, the kept set-ups; the per-point values are
// written before they are read).
#pragma once

#include <memory>

namespace qir42 {

class ground_point_state {
  public:
    // The calling thread's state now.
    static ground_point_state of_this_thread();
    // Makes a copy of it the calling thread's state.
    void install() const;
    // Whether every GN3 table is built, so that no evaluation builds one (a build prints
    // and writes the table file where the serial evaluation meets it first).
    static bool gn3_tables_built();

    ground_point_state(ground_point_state&&) noexcept;
    ground_point_state& operator=(ground_point_state&&) noexcept;
    ground_point_state(const ground_point_state&) = delete;
    ground_point_state& operator=(const ground_point_state&) = delete;
    ~ground_point_state();

  private:
    struct blocks;
    explicit ground_point_state(std::unique_ptr<blocks> b);
    std::unique_ptr<blocks> blocks_;
};

}  // namespace qir42
