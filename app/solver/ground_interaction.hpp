#pragma once
// The exact ground interaction of a wire segment over a Sommerfeld ground: the correction
// that turns the free-space field minus its weighted quasi-static image into the field
// over the lossy ground. Near the image of the source (R^2 <= 0.95 wavelengths^2) the
// correction is interpolated from the ground grids and integrated along the source
// segment; farther out the source is lumped at its centre and the correction comes from
// the Norton ground-wave formulas.
//
// Everything that changes per evaluation lives in a GroundPoint made by the caller and
// private to one thread; SommerfeldGround holds only what the ground set-up fixes for a
// frequency, so the 16 fill stripes share one instance without locks.

#include <array>
#include <cstdio>
#include <memory>

#include "solver/field_records.hpp"
#include "solver/fill_stripe.hpp"
#include "solver/ground_grid_interpolation.hpp"
#include "solver/ground_wave.hpp"
#include "solver/rom2.hpp"
#include "solver/shared/ground_grid.hpp"

namespace qir2c::QIR2C_BUILD {

// The Sommerfeld ground of one frequency, as the ground set-up leaves it.
struct SommerfeldGround {
    std::shared_ptr<const GroundGrid> grid;  // the run's current grids
    GroundGridLayout layout = kGroundGridLayout;
    complex gw_u{1, 0}, gw_u2{1, 0};  // ground_zrati and its square
    complex frati{1, 0};              // weight of the quasi-static image
    int element_count = 1;            // segments plus patches: bounds the integration's subintervals
    std::FILE* listing = nullptr;     // step-size warnings
};

enum class GroundMode { interpolate = 1, ground_wave = 2 };

// Evaluation context of one source segment at one observation point.
struct GroundPoint {
    const SourceSegment* source = nullptr;
    real horiz_len = 0;  // length of the source direction's horizontal part (0 below 1e-5)
    real horiz_x = 1, horiz_y = 0;
    real obs_x = 0, obs_y = 0, obs_z = 0;  // observation point, displaced by the wire radius
    GroundMode mode = GroundMode::interpolate;
    GroundWavePath gw_direct{}, gw_image{};
    GridCursor cursor;
};

// Correction field at the observation point of the current element at distance t from the
// source centre along the source (mode 1), or of the whole source lumped at t = 0 (mode 2).
NineFields ground_field_at(const SommerfeldGround& ground, real t, GroundPoint& point);

// The correction for the fill and the field routines: the seam GroundInteraction of the
// fill stripe, over one Sommerfeld ground.
class SommerfeldGroundInteraction final : public GroundInteraction {
  public:
    explicit SommerfeldGroundInteraction(SommerfeldGround ground) : ground_(std::move(ground)) {}

    void add_correction(const SourceSegment& source, const WireGeometry& geometry, int obs,
                        FillRecord& record) const override;

    // The correction at a point (xi, yi, zi) on a wire of radius ai; fields holds the direct
    // and image field there (its constant part sets the integration's accuracy floor). The
    // interpolation starts from `cursor` and leaves its last block there when one is given
    // (a caller on one thread may keep one for a run); otherwise from an empty cursor.
    NineFields correction_at(const SourceSegment& source, real xi, real yi, real zi, real ai,
                             const NineFields& fields, GridCursor* cursor = nullptr) const;

    const SommerfeldGround& ground() const { return ground_; }

  private:
    SommerfeldGround ground_;
};

}  // namespace qir2c::QIR2C_BUILD
