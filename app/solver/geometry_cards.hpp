#pragma once
// Handlers of the geometry cards, one per mnemonic, and the helpers they share.

#include "solver/card_reader.hpp"
#include "solver/run_state.hpp"
#include "solver/vec3.hpp"

namespace qir2c::QIR2C_BUILD {

void card_gw(RunState& state, const GeometryCard& card);  // straight wire (GC follows for a taper)
void card_ga(RunState& state, const GeometryCard& card);  // arc in the XZ plane
void card_gh(RunState& state, const GeometryCard& card);  // helix or spiral
void card_gs(RunState& state, const GeometryCard& card);  // scale
void card_gm(RunState& state, const GeometryCard& card);  // move, rotate and copy
void card_gx(RunState& state, const GeometryCard& card);  // reflections
void card_gr(RunState& state, const GeometryCard& card);  // rotated copies about Z
void card_sp(RunState& state, const GeometryCard& card);  // single patch (SC follows for shapes 1-3)
void card_sm(RunState& state, const GeometryCard& card);  // grid of patches (SC follows)
void card_ge(RunState& state, const GeometryCard& card);  // end of geometry

// The generic data error of the geometry section.
[[noreturn]] void geometry_card_error(RunState& state);

// A count read from a card (segments, copies, sections) below `minimum` is a data error.
void require_count(RunState& state, int count, int minimum);

// Grows the segment (patch) arrays to `count` entries after checking the limit.
void grow_segments(RunState& state, std::int64_t count);
void grow_patches(RunState& state, std::int64_t count);

// Tag of a copied segment: untagged stays untagged, others are raised by `increment`. The
// sum is taken in 64 bits; a tag beyond the int range is the card's data error.
int copied_tag(RunState& state, int tag, std::int64_t increment);

inline Vec3 end1(const GeometryStore& g, int i) {
    const auto k = static_cast<std::size_t>(i);
    return {g.x[k], g.y[k], g.z[k]};
}
inline Vec3 end2(const GeometryStore& g, int i) {
    const auto k = static_cast<std::size_t>(i);
    return {g.x2[k], g.y2[k], g.z2[k]};
}
inline void set_end1(GeometryStore& g, int i, Vec3 p) {
    const auto k = static_cast<std::size_t>(i);
    g.x[k] = p.x, g.y[k] = p.y, g.z[k] = p.z;
}
inline void set_end2(GeometryStore& g, int i, Vec3 p) {
    const auto k = static_cast<std::size_t>(i);
    g.x2[k] = p.x, g.y2[k] = p.y, g.z2[k] = p.z;
}

// Copies patch `from` onto index `to` (0-based).
void copy_patch(GeometryStore& g, int from, int to);

// The connection analysis run by GE (ground flag of the GE card).
void connect_structure(RunState& state, int ground_flag);

// The segment pass with the SEGMENTATION DATA table, and the SURFACE PATCH DATA table.
void list_segments(RunState& state);
void list_patches(RunState& state);

}  // namespace qir2c::QIR2C_BUILD
