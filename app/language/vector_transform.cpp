// Single-precision vector and transform arithmetic (see vector_transform.hpp).

#include "language/vector_transform.hpp"

#include <cmath>

namespace kq {

// Does the single-precision arithmetic on three-component vectors and on affine matrices stored
// row by row. The static vector makers copy one operand and run the in-place operation on that
// copy, so the arguments stay unchanged. Rotations given in degrees pass through the radian
// makers, which share one sine and cosine helper. Composition multiplies two matrices, and points
// are mapped by the upper three rows alone.
KQVector KQVector::vectorWithVectorScale(const KQVector& v, float s) {
    KQVector r = v;
    r.scale(s);
    return r;
}

KQVector KQVector::vectorWithSum(const KQVector& a, const KQVector& b) {
    KQVector r = b;
    r.addVector(a);
    return r;
}

// The order is second minus first: a = (1, 0, 0) and b = (3, 0, 0) give (2, 0, 0).
KQVector KQVector::vectorWithDifference(const KQVector& a, const KQVector& b) {
    KQVector r = b;
    r.subtractVector(a);
    return r;
}

void KQVector::scale(float s) {
    x_ *= s;
    y_ *= s;
    z_ *= s;
}

void KQVector::addVector(const KQVector& v) {
    x_ += v.x_;
    y_ += v.y_;
    z_ += v.z_;
}

void KQVector::subtractVector(const KQVector& v) {
    x_ -= v.x_;
    y_ -= v.y_;
    z_ -= v.z_;
}

// A component beyond about 1.8e19 has a square too large for a float, and the length is then
// infinite.
float KQVector::length() const {
    const float sum = (x_ * x_ + y_ * y_) + z_ * z_;
    return std::sqrt(sum);
}

float KQVector::component(long i) const {
    switch (i) {
        case 0:
            return x_;
        case 1:
            return y_;
        case 2:
            return z_;
        default:
            return 0.0f;
    }
}

// The answered pointer refers to this vector's own scratch array. It lasts no longer than the
// vector, and a later setX or scale shows in it only after another get.
const float* KQVector::get(float* out) {
    array_ = {x_, y_, z_};
    if (out != nullptr) {
        out[0] = x_;
        out[1] = y_;
        out[2] = z_;
    }
    return array_.data();
}

void KQVector::set(const float in[3]) { setXYZ(in[0], in[1], in[2]); }

void KQVector::setXYZ(float x, float y, float z) {
    x_ = x;
    y_ = y;
    z_ = z;
}

KQTransform::KQTransform() : a_{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

KQTransform KQTransform::transformWithScale(float s) {
    return KQTransform(Matrix{s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1});
}

// The offsets go to indices 3, 7 and 11, the last column of rows 0 to 2.
KQTransform KQTransform::transformWithTranslation(const KQVector& v) {
    return KQTransform(Matrix{1, 0, 0, v.x(), 0, 1, 0, v.y(), 0, 0, 1, v.z(), 0, 0, 0, 1});
}

namespace {

// Cosine and sine in double of the single-precision angle, rounded to single precision.
struct SinCos {
    float c, s;
};

// The angle is already rounded when it arrives, so a quarter turn gives a cosine of about -4.4e-8
// and not an exact 0.
SinCos sinCos(float theta) {
    const double t = theta;
    return {static_cast<float>(std::cos(t)), static_cast<float>(std::sin(t))};
}

float degreesToRadians(float degrees) {
    return static_cast<float>(static_cast<double>(degrees) * 0.017453292519943295);
}

}  // namespace

// Positive angles turn +y toward +z: y' = c y - s z, z' = s y + c z.
KQTransform KQTransform::initWithRotateXRadian(float theta) {
    const auto [c, s] = sinCos(theta);
    return KQTransform(Matrix{1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1});
}

// Positive angles turn +x toward +z: x' = c x - s z, z' = s x + c z.
KQTransform KQTransform::initWithRotateYRadian(float theta) {
    const auto [c, s] = sinCos(theta);
    return KQTransform(Matrix{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1});
}

// Positive angles turn +x toward +y: x' = c x - s y, y' = s x + c y.
KQTransform KQTransform::initWithRotateZRadian(float theta) {
    const auto [c, s] = sinCos(theta);
    return KQTransform(Matrix{c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

KQTransform KQTransform::transformWithRotateX(float degrees) {
    return initWithRotateXRadian(degreesToRadians(degrees));
}

KQTransform KQTransform::transformWithRotateY(float degrees) {
    return initWithRotateYRadian(degreesToRadians(degrees));
}

KQTransform KQTransform::transformWithRotateZ(float degrees) {
    return initWithRotateZRadian(degreesToRadians(degrees));
}

KQTransform KQTransform::transformByConcatenating(const KQTransform& a, const KQTransform& b) {
    Matrix c{};
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 4; ++col) {
            float sum = 0.0f;
            // The k = 3 term carries a's translation into the last column through b's bottom-right
            // 1. With a moving x by 5 and b scaling by 2, row 0 becomes 2 0 0 5, so x maps to 2x +
            // 5.
            for (int k = 0; k < 4; ++k) sum += a.a_[4 * r + k] * b.a_[4 * k + col];
            c[4 * r + col] = sum;
        }
    }
    // The last row is set, not computed, so the result stays affine whatever last rows the
    // operands hold.
    c[12] = 0.0f;
    c[13] = 0.0f;
    c[14] = 0.0f;
    c[15] = 1.0f;
    return KQTransform(c);
}

// The scale is the right-hand factor, so it acts on the point before t and leaves t's translation
// unscaled. With t moving x by 5 and s = 2, x = 1 maps to 7, not 12.
KQTransform KQTransform::transformWithTransformScale(const KQTransform& t, float s) {
    return transformByConcatenating(t, transformWithScale(s));
}

// The two arrays must not overlap: out[0] is written before rows 1 and 2 read in[0].
void KQTransform::transformFloat(const float in[3], float out[3]) const {
    for (int r = 0; r < 3; ++r) {
        out[r] = ((a_[4 * r] * in[0] + a_[4 * r + 1] * in[1]) + a_[4 * r + 2] * in[2]) + a_[4 * r + 3];
    }
}

// The vector is taken by value because get refills its scratch array; the caller's vector stays
// untouched.
KQVector KQTransform::applyTransform(KQVector v) const {
    float out[3];
    transformFloat(v.get(), out);
    return KQVector(out);
}

float KQTransform::rotationMatrixElement(long i, long j) const {
    if (i < -64 || i > 64 || j < -64 || j > 64) return a_[0];  // keeps i + 4j from overflowing
    const long index = i + 4 * j;
    // The range test is on the combined index, not on i and j apart: i = 5, j = 0 reads the same
    // element as i = 1, j = 1.
    if (index < 0 || index > 15) return a_[0];
    return a_[static_cast<std::size_t>(index)];
}

float KQTransform::translationElement(long i) const {
    if (i < 0 || i > 2) return a_[3];
    return a_[static_cast<std::size_t>(4 * i + 3)];
}

}  // namespace kq
