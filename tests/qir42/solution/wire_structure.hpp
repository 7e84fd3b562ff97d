// Builds a wire structure straight into the model arrays (as the geometry section
// would: centres, lengths, direction cosines, connection codes) and runs one
// frequency and one excitation through the solution routines, for tests that need a
// whole antenna without the card reader.
#pragma once

#include <vector>

#include "qir42/common/array.hpp"

namespace qir42::testing {

struct Wire {
    int tag, segments;
    double x1, y1, z1, x2, y2, z2, radius;
};

struct RunSettings {
    double fmhz = 299.8;
    int ground_type = -1;  // -1 free space, else the GN type
    double epsr = 0.0, sigma = 0.0;
    int ipsym = 0;          // 0 none, -1 rotational, 1 plane
    int section_wires = 0;  // wires of one symmetric section (0: all; input_impedance only)
    std::int64_t limit = 56250000;
    int feed_tag = 1, feed_segment = 0;  // 0: the middle segment of the tag
    int junction_option = 1;             // setjn: 1 solved charge ratios, 2 the JN factor
};

// Segments of the wires in order, with the codes of their joined ends; an end at
// z = 0 over a ground is grounded.
void build_structure(const std::vector<Wire>& wires, bool ground);

// Constants, media and end-cap switch of a run (no listing block yet).
void prepare_environment(const RunSettings& run);
// The environment, then setgnd, xkset and jnqset for the structure built.
void prepare_frequency(const RunSettings& run);

// Input impedance at the feed for 1 V: setgnd, xkset, jnqset, fblock, cmset, factrs,
// etmns, netwk.
complex input_impedance(const std::vector<Wire>& wires, const RunSettings& run);

// The same for the structure already in model_data (np and ipsym as it stands).
complex solve_structure(const RunSettings& run);

}  // namespace qir42::testing
