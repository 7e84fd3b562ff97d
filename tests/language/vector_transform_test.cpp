// Vector and transform arithmetic: rotation senses, concatenation order, scaling, and the
// out-of-range component accessors.

#include "language/vector_transform.hpp"

#include <gtest/gtest.h>

namespace kq {
namespace {

// Checks vectors and 4 by 4 transforms against results worked by hand. The tests build transforms
// with static factories, apply them to vectors and compare through expectVector, whose tolerance
// of 1e-6 allows for float rotations that miss exact zeros and ones. Where layout matters they
// read the matrix directly: it is stored row by row, with the translation at indexes 3, 7 and 11.
void expectVector(const KQVector& v, float x, float y, float z) {
    EXPECT_NEAR(v.x(), x, 1e-6f);
    EXPECT_NEAR(v.y(), y, 1e-6f);
    EXPECT_NEAR(v.z(), z, 1e-6f);
}

// Angles are in degrees. X and Z turns follow the right-hand rule, but a positive Y turn goes the
// other way, taking +x to +z.
TEST(VectorTransform, RotationsTurnAxesInTheirSense) {
    struct Case {
        const char* name;
        KQTransform t;
        KQVector in;
        KQVector out;
    } cases[] = {
        {"Z 90: +x to +y", KQTransform::transformWithRotateZ(90), {1, 0, 0}, {0, 1, 0}},
        {"X 90: +y to +z", KQTransform::transformWithRotateX(90), {0, 1, 0}, {0, 0, 1}},
        {"Y 90: +x to +z", KQTransform::transformWithRotateY(90), {1, 0, 0}, {0, 0, 1}},
        {"Y 90: +z to -x", KQTransform::transformWithRotateY(90), {0, 0, 1}, {-1, 0, 0}},
        {"Z -90: +x to -y", KQTransform::transformWithRotateZ(-90), {1, 0, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectVector(c.t.applyTransform(c.in), c.out.x(), c.out.y(), c.out.z());
    }
}

TEST(VectorTransform, ConcatenationAppliesRightOperandFirst) {
    const KQTransform shift = KQTransform::transformWithTranslation({1, 0, 0});
    const KQTransform turn = KQTransform::transformWithRotateZ(90);
    // turn takes (1,0,0) to (0,1,0), then shift moves it to (1,1,0). With the operands swapped,
    // shift gives (2,0,0) first and turn makes that (0,2,0).
    expectVector(KQTransform::transformByConcatenating(shift, turn).applyTransform({1, 0, 0}), 1, 1, 0);
    expectVector(KQTransform::transformByConcatenating(turn, shift).applyTransform({1, 0, 0}), 0, 2, 0);
    const auto m = KQTransform::transformByConcatenating(turn, shift).matrix();
    // Indexes 12 and 15 lie in the bottom row, which stays 0 0 0 1 for these transforms.
    EXPECT_EQ(m[12], 0.0f);
    EXPECT_EQ(m[15], 1.0f);
}

TEST(VectorTransform, NegativeScaleKeepsTranslation) {
    const KQTransform t =
        KQTransform::transformWithTransformScale(KQTransform::transformWithTranslation({1, 2, 3}), -1.0f);
    const auto& a = t.matrix();
    EXPECT_EQ(a[0], -1.0f);
    EXPECT_EQ(a[5], -1.0f);
    EXPECT_EQ(a[10], -1.0f);
    EXPECT_EQ(a[3], 1.0f);
    EXPECT_EQ(a[7], 2.0f);
    EXPECT_EQ(a[11], 3.0f);
    // The point is scaled to (-1,-1,-1) first and then moved by the unscaled (1,2,3), giving
    // (0,1,2).
    expectVector(t.applyTransform({1, 1, 1}), 0, 1, 2);
}

TEST(VectorTransform, AccessorsOutsideTheirRange) {
    const KQVector v(1, 2, 3);
    EXPECT_EQ(v.component(3), 0.0f);
    EXPECT_EQ(v.component(-1), 0.0f);
    EXPECT_EQ(v.component(2), 3.0f);
    const KQTransform t = KQTransform::transformWithTranslation({7, 8, 9});
    // An index outside 0 to 2 falls back to the first translation element, here 7, whereas a
    // vector's component gives 0.
    EXPECT_EQ(t.translationElement(5), 7.0f);
    EXPECT_EQ(t.translationElement(-1), 7.0f);
    EXPECT_EQ(t.translationElement(2), 9.0f);
    EXPECT_EQ(t.rotationMatrixElement(3, 3), 1.0f);
    // The column comes first and the row second, so the index is 4 * row + column; (3, 0) reads
    // entry 3.
    EXPECT_EQ(t.rotationMatrixElement(3, 0), 7.0f);           // row 0, column 3
    EXPECT_EQ(t.rotationMatrixElement(4, 3), t.matrix()[0]);  // index 16: outside
    // The index here is 5 * 2^40, far beyond 32 bits, and still falls back to entry 0.
    EXPECT_EQ(t.rotationMatrixElement(1L << 40, 1L << 40), t.matrix()[0]);
}

TEST(VectorTransform, SumsDifferencesAndLength) {
    // The first operand is subtracted from the second, as in KQValue::valueWithVectorSubtract.
    expectVector(KQVector::vectorWithDifference({1, 2, 3}, {5, 5, 5}), 4, 3, 2);
    expectVector(KQVector::vectorWithSum({1, 2, 3}, {5, 5, 5}), 6, 7, 8);
    expectVector(KQVector::vectorWithVectorScale({1, -2, 3}, 2), 2, -4, 6);
    EXPECT_FLOAT_EQ(KQVector(3, 4, 12).length(), 13.0f);
    KQVector v(1, 2, 3);
    float out[3] = {};
    // get fills the caller's array and also returns a pointer through which the components can be
    // read.
    const float* scratch = v.get(out);
    EXPECT_EQ(out[2], 3.0f);
    EXPECT_EQ(scratch[1], 2.0f);
}

}  // namespace
}  // namespace kq
