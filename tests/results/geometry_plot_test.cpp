// Geometry drawing data: segment ends from the structure table in wavelengths, which
// auxiliary wires are shown, current normalisation and the view transforms.
#include "results/geometry_plot.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kalvor {
namespace {

// Builds a structure table row, with ends in metres. The last segment number is inclusive: first 1
// and count 4 give 4, and a single segment has equal first and last numbers.
StructureElement wire(std::int64_t tag, std::int64_t first, std::int64_t count, GeometryCoord a,
                      GeometryCoord b) {
    StructureElement e;
    StructureInfo* g = e.info();
    g->tag = tag;
    g->segments = count;
    g->startSegment = first;
    g->endSegment = first + count - 1;
    g->end[0] = a;
    g->end[1] = b;
    return e;
}

// Builds a segment as the currents table would give it, with magnitude and phase derived from the
// real and imaginary parts so that they cannot disagree. The phase is in degrees from -180 to 180.
// The element is shared, so what the plot computes can be read back through the test's own wire
// lists.
GeometryElementPtr segment(std::int64_t tag, std::int64_t number, float real, float imag,
                           float length = 0.1f) {
    auto e = std::make_shared<OutputGeometryElement>();
    GeometryInfo* g = e->info();
    g->tag = tag;
    g->segment = number;
    g->real = real;
    g->imag = imag;
    g->mag = std::hypot(real, imag);
    g->phase = static_cast<float>(std::atan2(imag, real) * 180 / M_PI);
    g->length = length;
    return e;
}

// Sets the model coordinates only; the view coordinates are left for the plot to fill in.
GeometryCoord at(float x, float y, float z) {
    GeometryCoord c;
    c.x = x;
    c.y = y;
    c.z = z;
    return c;
}

TEST(GeometryPlot, SubdividesWiresInWavelengthsAndNormalisesCurrents) {
    // Wire 1: four segments along z from -2 m to 2 m; wire 2: one segment along x.
    const std::vector<StructureElement> structure = {wire(1, 1, 4, at(0, 0, -2), at(0, 0, 2)),
                                                     wire(2, 5, 1, at(0, 0, 3), at(1, 0, 3))};
    GeometryPlot plot(structure);
    const std::vector<WireArray> wires = {
        {segment(1, 1, 0.1f, 0), segment(1, 2, 0.2f, 0.2f), segment(1, 3, 0.4f, 0), segment(1, 4, 0, -0.1f)},
        {segment(2, 5, -0.2f, 0)}};
    // Dividing 299.792458 by the frequency in MHz gives the wavelength in metres, so every length
    // in the structure is divided by 4 here.
    const float frequency = 299.792458f / 4;  // a wavelength of 4 m
    plot.updateGeometryInfo(wires, {}, {}, frequency);
    ASSERT_EQ(plot.geometryElements().size(), 5u);
    const GeometryInfo* s2 = wires[0][1]->info();
    // Wire 1 runs from -0.5 to 0.5 wavelengths, and its four segments are 0.25 long each. The
    // second one therefore spans -0.25 to 0, with its centre at -0.125.
    EXPECT_NEAR(s2->end[0].z, -0.25f, 1e-6);
    EXPECT_NEAR(s2->end[1].z, 0.0f, 1e-6);
    EXPECT_NEAR(s2->coord.z, -0.125f, 1e-6);
    const GeometryInfo* s5 = wires[1][0]->info();
    EXPECT_NEAR(s5->end[0].x, 0, 1e-6);
    EXPECT_NEAR(s5->end[1].x, 0.25f, 1e-6);
    // Currents relative to the largest magnitude (segment 3, phase 0).
    EXPECT_FLOAT_EQ(wires[0][2]->info()->current, 1);
    // The magnitude is 0.283 and the largest is 0.4, giving about 0.707. Angles are fractions of a
    // full turn, so 45 degrees becomes 0.125.
    EXPECT_NEAR(s2->current, std::hypot(0.2f, 0.2f) / 0.4f, 1e-6);
    EXPECT_NEAR(s2->angle, 45.0f / 360, 1e-6);
    EXPECT_NEAR(wires[0][3]->info()->angle, 270.0f / 360, 1e-6);  // -90 degrees wraps
    // A negative real current has a phase of 180 degrees, half a turn.
    EXPECT_NEAR(s5->angle, 0.5f, 1e-6);
    // The maximum is taken over all wires: this segment's own magnitude is 0.2, yet it carries the
    // 0.4 found on wire 1.
    EXPECT_FLOAT_EQ(s5->maxCurrent, 0.4f);
    // Gradient against the previous segment, the first against the second; one segment: 0.
    EXPECT_NEAR(wires[0][0]->info()->currentGradient, std::hypot(0.1f, 0.2f) / 0.1f, 1e-5);
    // The currents differ by 0.1 + 0.2j, and the size of that over the length 0.1 is about 2.236.
    // Segments 1 and 2 are compared with each other, so both get the same value.
    EXPECT_NEAR(s2->currentGradient, std::hypot(0.1f, 0.2f) / 0.1f, 1e-5);
    EXPECT_EQ(s5->currentGradient, 0);
    // View coordinates: centred on the length-weighted centroid, farthest centre at 0.7.
    float farthest = 0;
    // Reads u0, v0 and w0, the view coordinates before any rotation, since the scaling to 0.7
    // applies to them.
    for (const auto& e : plot.geometryElements()) {
        const GeometryCoord& c = e->info()->coord;
        farthest = std::max(farthest, std::sqrt(c.u0 * c.u0 + c.v0 * c.v0 + c.w0 * c.w0));
    }
    EXPECT_NEAR(farthest, 0.7f, 1e-5);
    // The weights are the lengths listed with the segments, 0.1 each, not the distances between
    // the computed ends. Wire 1 cancels out, leaving 0.075 / 0.5 = 0.15.
    EXPECT_NEAR(plot.centroid().z, (0.75f * 0.1f) / 0.5f, 1e-5);  // wires 1 (centred at 0) and 2 (z 0.75)
}

TEST(GeometryPlot, VeryLowFrequencyAndZeroCurrents) {
    const std::vector<StructureElement> structure = {wire(1, 1, 2, at(0, 0, 0), at(0, 0, 2e6))};
    GeometryPlot plot(structure);
    const std::vector<WireArray> wires = {{segment(1, 1, 0, 0), segment(1, 2, 0, 0)}};
    // Without the lower limit on the frequency the wavelength would be about 6e5 m and the far end
    // would come out near 3.3 instead of 2.
    plot.updateGeometryInfo(wires, {}, {}, 0.0005f);  // below 0.001 MHz: a wavelength of 1e6 m
    const GeometryInfo* g = wires[0][1]->info();
    EXPECT_FLOAT_EQ(g->end[1].z, 2.0f);
    EXPECT_EQ(g->current, 0);
    EXPECT_EQ(g->angle, 0);
    // The maximum has a small floor, so with no current anywhere the relative current is 0 / 1e-11
    // = 0 and not a division of zero by zero.
    EXPECT_FLOAT_EQ(g->maxCurrent, 1e-11f);
}

// Segments find their structure row by tag. One without a match stays unplaced and is left out of
// the drawing list, but it remains in the caller's wire list.
TEST(GeometryPlot, SegmentsOfAWireWithoutAStructureRowGetNoEnds) {
    const std::vector<StructureElement> structure = {wire(1, 1, 1, at(0, 0, 0), at(0, 0, 1))};
    GeometryPlot plot(structure);
    const std::vector<WireArray> wires = {{segment(1, 1, 1, 0)}, {segment(9, 2, 1, 0)}};
    plot.updateGeometryInfo(wires, {}, {}, 299.792458f);
    EXPECT_TRUE(wires[0][0]->info()->placed);
    EXPECT_FALSE(wires[1][0]->info()->placed);  // tag 9 has no row: nothing to draw
    EXPECT_EQ(plot.geometryElements().size(), 1u);
}

// Tag 1 is a plain wire, and tags 2 to 4 are each named by one exception: a radial, a current
// source and a termination. The radials option brings back the first kind only.
TEST(GeometryPlot, AuxiliaryWiresAreHiddenExceptRadialsWhenAsked) {
    const std::vector<StructureElement> structure = {
        wire(1, 1, 1, at(0, 0, 0), at(0, 0, 1)), wire(2, 2, 1, at(0, 0, 0), at(1, 0, 0)),
        wire(3, 3, 1, at(0, 0, 1000), at(0, 0, 1001)), wire(4, 4, 1, at(0, 0, 1002), at(0, 0, 1003))};
    const std::vector<Exception> auxiliary = {Exception::exceptionForRadial(2),
                                              Exception::exceptionForCurrentSource(3, 1, 1),
                                              Exception::exceptionForTermination(4, 1, 0)};
    const std::vector<WireArray> wires = {
        {segment(1, 1, 1, 0)}, {segment(2, 2, 1, 0)}, {segment(3, 3, 1, 0)}, {segment(4, 4, 1, 0)}};
    GeometryPlot plot(structure);
    // The same plot is updated on each call, so the drawing list must be rebuilt and not added to;
    // otherwise the second call would return tag 1 twice.
    const auto shownTags = [&](bool radials) {
        GeometryOptions options;
        options.radials = radials;
        plot.updateGeometryInfo(wires, auxiliary, options, 14.0f);
        std::vector<std::int64_t> tags;
        for (const auto& e : plot.geometryElements()) tags.push_back(e->tag());
        return tags;
    };
    EXPECT_EQ(shownTags(false), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(shownTags(true), (std::vector<std::int64_t>{1, 2}));
}

TEST(Transform, RotationsTurnViewCoordinatesAndResetRestoresThem) {
    const std::vector<StructureElement> structure = {wire(1, 1, 2, at(-1, 0, 0), at(1, 0, 0))};
    GeometryPlot plot(structure);
    const std::vector<WireArray> wires = {{segment(1, 1, 1, 0), segment(1, 2, 1, 0)}};
    plot.updateGeometryInfo(wires, {}, {}, 299.792458f);
    const auto& elements = plot.geometryElements();
    // A reference, so each check below sees the values left by the latest rotation. The two
    // centres lie at -0.5 and 0.5 along x, and scaling moves the second to 0.7.
    const GeometryCoord& c = elements[1]->info()->coord;
    ASSERT_NEAR(c.u, 0.7f, 1e-6);
    Transform::rotateZ(elements, 90);
    EXPECT_NEAR(c.u, 0, 1e-6);
    EXPECT_NEAR(c.v, 0.7f, 1e-6);
    // Rotations build on one another: the first took the point from u to v, and this one takes it
    // from v to w. Reset goes back to the unrotated position whatever came before.
    Transform::rotateX(elements, 90);
    EXPECT_NEAR(c.v, 0, 1e-6);
    EXPECT_NEAR(c.w, 0.7f, 1e-6);
    Transform::reset(elements);
    EXPECT_NEAR(c.u, 0.7f, 1e-6);
    EXPECT_NEAR(c.w, 0, 1e-6);

    // Entry 0 is the origin, 1 the tip of the x axis and 3 the tip of the z axis. The z axis is
    // unmoved by the turn about z, so the -90 degrees about x alone bring it to v = 1.
    std::array<GeometryInfo, 4> axes;
    Transform::initializeUnitVectors(&axes);
    Transform::rotateUnitVectorsZ(&axes, 90);
    EXPECT_NEAR(axes[1].coord.v, 1, 1e-6);  // x axis now points up the view
    Transform::rotateUnitVectorsX(&axes, -90);
    EXPECT_NEAR(axes[3].coord.v, 1, 1e-6);  // z axis tipped up
    EXPECT_EQ(axes[0].coord.u, 0);
}

// The depth compared is the current w, with the smaller one ordered first. Equal depths must give
// 0, which keeps the comparison consistent when elements are sorted.
TEST(OutputGeometryElement, ComparesByDepth) {
    auto a = segment(1, 1, 0, 0), b = segment(1, 2, 0, 0);
    a->info()->coord.w = -0.5f;
    b->info()->coord.w = 0.5f;
    EXPECT_EQ(a->compareZ(*b), -1);
    EXPECT_EQ(b->compareZ(*a), 1);
    EXPECT_EQ(a->compareZ(*a), 0);
}

}  // namespace
}  // namespace kalvor
