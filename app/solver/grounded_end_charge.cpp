// Point-charge field of a source segment's grounded end.
#include "solver/grounded_end_charge.hpp"

#include "solver/math.hpp"
#include "solver/wire_kernels.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

// The kernels' field factor j * eta / (8 pi^2) (a single-precision value widened).
const complex kFieldFactor{0, 4.771341323852539};

}  // namespace

EndChargeField end_charge_field(const SourceSegment& src, int end, const AxisOffset& at, real dx, real dy,
                                real dz) {
    const real sh = src.length / 2;
    const real shk = kTwoPi * sh;
    const real ss = dsin(shk), cs = dcos(shk);
    // Axial position of the end relative to the point, and the value each part's current
    // has there (constant, sine, cosine).
    const real zend = end == 1 ? -(sh + at.zp) : sh - at.zp;
    const real value[3] = {1, end == 1 ? -ss : ss, cs};
    // A current arriving at end 2 leaves the opposite charge of one leaving end 1.
    const real sense = end == 1 ? real(1) : real(-1);
    const PointGreen pg = point_green(zend, at.rh);
    EndChargeField f{};
    for (int q = 0; q < 3; ++q) {
        const complex w = sense * value[q] * kFieldFactor * pg.gzp;
        const complex ez = w * zend;
        const complex er = -w * at.rh;
        f.x[q] = ez * dx + er * at.ux;
        f.y[q] = ez * dy + er * at.uy;
        f.z[q] = ez * dz + er * at.uz;
    }
    return f;
}

}  // namespace qir2c::QIR2C_BUILD
