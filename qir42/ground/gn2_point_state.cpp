// The GN2 evaluation state of a thread: see gn2_point_state.hpp.
#include "qir42/ground/gn2_point_state.hpp"

#include "qir42/data/common_blocks.hpp"
#include "qir42/data/gn2_blocks.hpp"
#include "qir42/ground/asymptotic_field.hpp"
#include "qir42/ground/sommerfeld_integrals.hpp"
#include "qir42/ground/sommerfeld_segment.hpp"
#include "qir42/numerics/contour_quadrature.hpp"

namespace qir42 {

// Holds a by-value snapshot of the thread's evaluation blocks, taken by one function and written
// back by another, possibly on a different thread. A block added here must also be added to both,
// or a worker would keep its own old values.
struct gn2_point_state::blocks {
    gnrzz_block gnrzz_;
    gparm_block gparm_;
    evlcom_block evlcom_;
    srgam_block srgam_;
    fparm_block fparm_;
    glock_block glock_;
    incom_block incom_;
    cntour_block cntour_;
    evlub_setup evlub_;
    gasav_block gasav_;
    saddle_table_key saddle_;
};

gn2_point_state gn2_point_state::of_this_thread() {
    // The initialisers are positional and must follow the member order of blocks.
    return gn2_point_state(std::make_unique<blocks>(
        blocks{gnrzz, gparm, evlcom, srgam, fparm, glock, incom, cntour, evlub_kept(), gasav, saddle_table_built}));
}

void gn2_point_state::install() const {
    // Only reads the snapshot, so it can be installed repeatedly; a moved-from object holds none
    // and must not be installed.
    const blocks& b = *blocks_;
    gnrzz = b.gnrzz_;
    gparm = b.gparm_;
    evlcom = b.evlcom_;
    srgam = b.srgam_;
    fparm = b.fparm_;
    glock = b.glock_;
    incom = b.incom_;
    cntour = b.cntour_;
    evlub_kept() = b.evlub_;
    gasav = b.gasav_;
    saddle_table_built = b.saddle_;
}

gn2_point_state::gn2_point_state(std::unique_ptr<blocks> b) : blocks_(std::move(b)) {}
// Defined here because unique_ptr needs the complete blocks type to destroy it.
gn2_point_state::gn2_point_state(gn2_point_state&&) noexcept = default;
gn2_point_state& gn2_point_state::operator=(gn2_point_state&&) noexcept = default;
gn2_point_state::~gn2_point_state() = default;

}  // namespace qir42
