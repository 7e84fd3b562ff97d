// Hands the point field to the Sommerfeld ground interaction of the frequency and adds the
// nine correction values member by member.
#include "solver/sommerfeld_point_field.hpp"

#include "solver/ground_interaction.hpp"

namespace qir2c::QIR2C_BUILD {

void add_sommerfeld_point_correction(SegmentField& f, const SourceSegment& source,
                                     const FieldEnvironment& env, real x, real y, real z, real radius,
                                     GridCursor* cursor) {
    if (env.ground_type != 2 || env.ground_interaction == nullptr) return;
    const auto* sommerfeld = dynamic_cast<const SommerfeldGroundInteraction*>(env.ground_interaction);
    if (sommerfeld == nullptr) return;
    const NineFields fields{f.ex_const, f.ey_const, f.ez_const, f.ex_sin, f.ey_sin,
                            f.ez_sin,   f.ex_cos,   f.ey_cos,   f.ez_cos};
    const NineFields g = sommerfeld->correction_at(source, x, y, z, radius, fields, cursor);
    f.ex_const += g[0];
    f.ey_const += g[1];
    f.ez_const += g[2];
    f.ex_sin += g[3];
    f.ey_sin += g[4];
    f.ez_sin += g[5];
    f.ex_cos += g[6];
    f.ey_cos += g[7];
    f.ez_cos += g[8];
}

}  // namespace qir2c::QIR2C_BUILD
