// The ground evaluation state of a thread: see ground_point_state.hpp.
#include "qir42/ground/ground_point_state.hpp"

#include "qir42/data/common_blocks.hpp"
#include "qir42/data/ehground_tables.hpp"
#include "qir42/data/gn2_blocks.hpp"
#include "qir42/data/gn3_blocks.hpp"
#include "qir42/ground/asymptotic_field.hpp"
#include "qir42/ground/sommerfeld_integrals.hpp"
#include "qir42/ground/sommerfeld_segment.hpp"
#include "qir42/numerics/contour_quadrature.hpp"

namespace qir42 {

// Snapshot of the ground evaluation state, held by value in one heap record. of_this_thread copies
// the calling thread's blocks and kept set-ups into it, and install writes them back over those of
// whichever thread calls it. The interpolation grids and fit regions in gridy and gregon are not
// part of it.
struct ground_point_state::blocks {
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
    sicoord_block sicoord_;
    evlceh_block evlceh_;
    bctrcom_block bctrcom_;
    gasyrhcom_block gasyrhcom_;
    gasaveh_block gasaveh_;
    hevalg_block hevalg_;
    gasy2i_kept gasy2i_;
};

ground_point_state ground_point_state::of_this_thread() {
    // Aggregate initialisation goes by position, so these values must follow the declaration order
    // of blocks; a member left off the end would be value-initialised instead of copied.
    return ground_point_state(std::make_unique<blocks>(blocks{
        gnrzz, gparm, evlcom, srgam, fparm, glock, incom, cntour, evlub_kept(), gasav, saddle_table_built,
        sicoord, evlceh, bctrcom, gasyrhcom, gasaveh, hevalg, gasy2i_constants_kept()}));
}

void ground_point_state::install() const {
    // The record is only read, so one snapshot can be installed repeatedly. A moved-from object
    // holds a null pointer and must not be installed.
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
    sicoord = b.sicoord_;
    evlceh = b.evlceh_;
    bctrcom = b.bctrcom_;
    gasyrhcom = b.gasyrhcom_;
    gasaveh = b.gasaveh_;
    hevalg = b.hevalg_;
    gasy2i_constants_kept() = b.gasy2i_;
}

bool ground_point_state::gn3_tables_built() {
    const auto& e = ehground_tables;
    // Family a has a single flag, the others one per half; a single zero among them gives false.
    return e.ialoca != 0 && e.ialocb1 != 0 && e.ialocb2 != 0 && e.ialocc1 != 0 && e.ialocc2 != 0 &&
           e.ialocd1 != 0 && e.ialocd2 != 0;
}

ground_point_state::ground_point_state(std::unique_ptr<blocks> b) : blocks_(std::move(b)) {}
// Defaulted here, where blocks is complete, because unique_ptr must be able to delete it.
ground_point_state::ground_point_state(ground_point_state&&) noexcept = default;
ground_point_state& ground_point_state::operator=(ground_point_state&&) noexcept = default;
ground_point_state::~ground_point_state() = default;

}  // namespace qir42
