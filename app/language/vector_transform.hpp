#pragma once
// The two geometric value types of KQ: a vector (a point or direction in metres) and an
// affine transform of points. Every component is single precision and all arithmetic is
// done in single precision, in a fixed order of operations, so that a model gives the same
// geometry on every machine; only the sine and cosine of a rotation are evaluated in double
// and then rounded. Both are plain values: storing one always stores a copy.

#include <array>

namespace kq {

class KQVector {
  public:
    KQVector() = default;
    KQVector(float x, float y, float z) : x_(x), y_(y), z_(z) {}
    explicit KQVector(const float in[3]) : x_(in[0]), y_(in[1]), z_(in[2]) {}

    static KQVector vectorWithX(float x, float y, float z) { return KQVector(x, y, z); }
    static KQVector vectorWithArray(const float in[3]) { return KQVector(in); }
    static KQVector vectorWithVector(const KQVector& v) { return v; }
    static KQVector vectorWithVectorScale(const KQVector& v, float s);
    // b + a and b - a, component by component.
    static KQVector vectorWithSum(const KQVector& a, const KQVector& b);
    static KQVector vectorWithDifference(const KQVector& a, const KQVector& b);

    void scale(float s);
    void addVector(const KQVector& v);
    void subtractVector(const KQVector& v);
    float length() const;
    // x, y or z for 0, 1, 2; 0 for any other index.
    float component(long i) const;
    // Copies x, y, z into the scratch array (and into out when given) and answers it.
    const float* get(float* out = nullptr);
    void set(const float in[3]);

    float x() const { return x_; }
    float y() const { return y_; }
    float z() const { return z_; }
    void setX(float v) { x_ = v; }
    void setY(float v) { y_ = v; }
    void setZ(float v) { z_ = v; }
    void setXYZ(float x, float y, float z);

  private:
    float x_ = 0.0f, y_ = 0.0f, z_ = 0.0f;
    std::array<float, 3> array_{};
};

// A 4 x 4 matrix in row-major order: a[4r + c] is row r, column c. A point p maps to
// M p + t with M the upper-left 3 x 3 block and t = (a[3], a[7], a[11]).
class KQTransform {
  public:
    using Matrix = std::array<float, 16>;

    KQTransform();  // identity
    explicit KQTransform(const Matrix& m) : a_(m) {}

    static KQTransform transformWithMatrix(const Matrix& m) { return KQTransform(m); }
    static KQTransform transformWithTransform(const KQTransform& t) { return t; }
    static KQTransform transformWithIdentity() { return KQTransform(); }
    static KQTransform transformWithScale(float s);
    static KQTransform transformWithTranslation(const KQVector& v);
    static KQTransform initWithRotateXRadian(float theta);
    static KQTransform initWithRotateYRadian(float theta);
    static KQTransform initWithRotateZRadian(float theta);
    // Angles in degrees.
    static KQTransform transformWithRotateX(float degrees);
    static KQTransform transformWithRotateY(float degrees);
    static KQTransform transformWithRotateZ(float degrees);
    // Rows 0-2 of A B (B is applied first, then A); row 3 is 0 0 0 1.
    static KQTransform transformByConcatenating(const KQTransform& a, const KQTransform& b);
    // t followed by a uniform scale: the columns of t's 3 x 3 block times s.
    static KQTransform transformWithTransformScale(const KQTransform& t, float s);

    void transformFloat(const float in[3], float out[3]) const;
    KQVector applyTransform(KQVector v) const;
    const Matrix& matrix() const { return a_; }
    // a[i + 4j] (row j, column i) when it lies in the matrix, a[0] otherwise.
    float rotationMatrixElement(long i, long j) const;
    // a[4i + 3] for i = 0, 1, 2, a[3] otherwise.
    float translationElement(long i) const;

  private:
    Matrix a_;
};

}  // namespace kq
