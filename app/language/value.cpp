// Setters, copies and snapshots of KQValue (see value.hpp).

#include "language/value.hpp"

#include <algorithm>
#include <cstdint>

#include "language/integer_arithmetic.hpp"
#include "language/symbol.hpp"

namespace kq {

namespace {

// The identity number of an object slot: its address. Only equality of identities among
// live objects is relied on.
std::int64_t identityOf(const void* p) {
    return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(p));
}

}  // namespace

// The factories start from a fresh value and delegate to the matching setter, so a value built
// here carries the same integer and real views as one set in place.
KQValue KQValue::valueWithInt(std::int64_t i) {
    KQValue v;
    v.setIntegerValue(i);
    return v;
}

KQValue KQValue::valueWithDouble(double x) {
    KQValue v;
    v.setDoubleValue(x);
    return v;
}

KQValue KQValue::valueWithString(std::shared_ptr<const std::string> s) {
    KQValue v;
    v.setStringValue(std::move(s));
    return v;
}

KQValue KQValue::valueWithElement(std::shared_ptr<KQElement> e) {
    KQValue v;
    v.setElementValue(std::move(e));
    return v;
}

KQValue KQValue::valueWithCoax(std::shared_ptr<KQCoax> c) {
    KQValue v;
    v.setCoaxValue(std::move(c));
    return v;
}

KQValue KQValue::valueWithVector(const KQVector& vec) {
    KQValue v;
    v.setVectorValue(vec);
    return v;
}

KQValue KQValue::vectorWithXYZ(float x, float y, float z) {
    KQValue v;
    v.setXYZ(x, y, z);
    return v;
}

KQValue KQValue::valueWithTransform(const KQTransform& t) {
    KQValue v;
    v.setTransformValue(t);
    return v;
}

KQValue KQValue::valueWithKQObject(SymbolPtr o) {
    KQValue v;
    v.setKQObject(std::move(o));
    return v;
}

KQValue KQValue::valueWithValue(const KQValue& src) {
    KQValue v;
    v.setFrom(src);
    return v;
}

KQValue KQValue::valueWithNegatedValue(const KQValue& src) {
    KQValue v;
    v.setFromNegated(src);
    return v;
}

KQValue KQValue::valueWithVectorAdd(const KQValue& a, const KQValue& b) {
    KQValue v;
    v.setFromAddingVector(a, b);
    return v;
}

KQValue KQValue::valueWithVectorSubtract(const KQValue& a, const KQValue& b) {
    KQValue v;
    v.setFromSubtractingVector(a, b);
    return v;
}

KQValue KQValue::valueWithIncrementValue(const KQValue& src) {
    KQValue v;
    v.setFromIncremented(src);
    return v;
}

KQValue KQValue::valueWithDecrementValue(const KQValue& src) {
    KQValue v;
    v.setFromDecremented(src);
    return v;
}

// An int value of 2147483648 that is told apart by its flag, not by its number. The 64-bit operand
// keeps the shift within range.
KQValue KQValue::breakValue() {
    KQValue v;
    v.setIntegerValue(std::int64_t{1} << 31);
    v.breakFlag_ = true;
    return v;
}

// Makes n separate, undefined element symbols numbered from 0. Even n = 0 creates a list, so an
// empty array differs from a value that has none.
KQValue KQValue::initAsArray(std::size_t n, TypeCode t) {
    KQValue v(t);
    v.array_ = std::make_shared<ElementList>();
    v.array_->reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        v.array_->push_back(KQObject::initWithArrayElement(static_cast<std::int64_t>(i), t));
    }
    return v;
}

// Like the other setters, this refreshes the type and both numeric views but leaves unrelated
// slots as they were; type_ tells which slot is current.
void KQValue::setIntegerValue(std::int64_t i) {
    type_ = type::kInt;
    integer_ = i;
    real_ = static_cast<double>(i);
}

// Both views are kept: 2.7 reads as integer 2 and as real 2.7.
void KQValue::setDoubleValue(double x) {
    type_ = type::kReal;
    integer_ = saturatingTruncate(x);
    real_ = x;
}

void KQValue::setStringValue(std::shared_ptr<const std::string> s) {
    type_ = type::kString;
    integer_ = 0;
    real_ = 0.0;
    string_ = std::move(s);
}

void KQValue::setElementValue(std::shared_ptr<KQElement> e) {
    type_ = type::kElement;
    // The identity must be taken before the move, which leaves e null. The coax and symbol setters
    // depend on the same order.
    integer_ = identityOf(e.get());
    real_ = static_cast<double>(integer_);
    element_ = std::move(e);
}

void KQValue::setCoaxValue(std::shared_ptr<KQCoax> c) {
    type_ = type::kCoax;
    integer_ = identityOf(c.get());
    real_ = static_cast<double>(integer_);
    coax_ = std::move(c);
}

void KQValue::setVectorValue(const KQVector& v) {
    type_ = type::kVector;
    integer_ = identityOf(&v);
    real_ = static_cast<double>(integer_);
    vector_ = v;
}

// The numeric views come from x alone: (1.9, 4, 5) reads as integer 1 and real 1.0.
void KQValue::setXYZ(float x, float y, float z) {
    type_ = type::kVector;
    integer_ = saturatingTruncate(x);
    real_ = static_cast<double>(integer_);
    vector_ = KQVector(x, y, z);
}

void KQValue::setTransformValue(const KQTransform& t) {
    type_ = type::kTransform;
    integer_ = identityOf(&t);
    real_ = static_cast<double>(integer_);
    transform_ = t;
}

void KQValue::setKQObject(SymbolPtr o) {
    type_ = type::kReference;
    integer_ = identityOf(o.get());
    real_ = static_cast<double>(integer_);
    kqObject_ = std::move(o);
}

// Copies the slots without converting them; t merely relabels the result. Strings, elements and
// coaxes remain shared, while array_ and the break flag are left for the caller to handle.
void KQValue::copyScalarSlots(const KQValue& v, TypeCode t) {
    type_ = t;
    integer_ = v.integer_;
    real_ = v.real_;
    string_ = v.string_;
    element_ = v.element_;
    coax_ = v.coax_;
    vector_ = v.vector_;
    transform_ = v.transform_;
}

// Assigning a value to itself only changes its type. Otherwise the array list is shared, not
// duplicated, so both values reach the same element symbols.
void KQValue::setFromWithType(const KQValue& v, TypeCode t) {
    if (&v == this) {
        type_ = t;
        return;
    }
    copyScalarSlots(v, t);
    array_ = v.array_;
}

// Results are computed into locals before any member is written, so v may be this same object.
// wrapNeg stands in for unary minus, which would overflow on the smallest 64-bit integer.
void KQValue::setFromNegated(const KQValue& v) {
    const TypeCode t = v.type_;
    const std::int64_t i = wrapNeg(v.integer_);
    const double x = -v.real_;
    std::optional<KQVector> vec;
    if (v.vector_) vec = KQVector::vectorWithVectorScale(*v.vector_, -1.0f);
    std::optional<KQTransform> tr;
    if (v.transform_) tr = KQTransform::transformWithTransformScale(*v.transform_, -1.0f);
    type_ = t;
    integer_ = i;
    real_ = x;
    vector_ = vec;
    transform_ = tr;
}

// The result takes its type from b. If a has no vector the result has none either; if only b lacks
// one, a default-constructed vector takes its place. The sum is formed before any write, so either
// operand may be this object.
void KQValue::setFromAddingVector(const KQValue& a, const KQValue& b) {
    std::optional<KQVector> vec;
    if (a.vector_) vec = KQVector::vectorWithSum(*a.vector_, b.vector_.value_or(KQVector()));
    type_ = b.type_;
    integer_ = 0;
    real_ = 0.0;
    vector_ = vec;
}

void KQValue::setFromSubtractingVector(const KQValue& a, const KQValue& b) {
    std::optional<KQVector> vec;
    if (a.vector_) vec = KQVector::vectorWithDifference(*a.vector_, b.vector_.value_or(KQVector()));
    type_ = b.type_;
    integer_ = 0;
    real_ = 0.0;
    vector_ = vec;
}

// Steps both views independently: integer 2 with real 2.5 becomes 3 with 3.5. The remaining slots
// are not copied from v.
void KQValue::setFromIncremented(const KQValue& v) {
    type_ = v.type_;
    integer_ = wrapAdd(v.integer_, 1);
    real_ = v.real_ + 1.0;
}

void KQValue::setFromDecremented(const KQValue& v) {
    type_ = v.type_;
    integer_ = wrapSub(v.integer_, 1);
    real_ = v.real_ - 1.0;
}

void KQValue::setFromBasicValue(const KQBasicValue& s) { setFromBasicValueWithType(s, s.value.type_); }

// Restores a snapshot into the existing element symbols and does not replace them, so everyone
// sharing the list sees the restored values. Without elements on either side only the scalars are
// restored.
void KQValue::setFromBasicValueWithType(const KQBasicValue& s, TypeCode t) {
    copyScalarSlots(s.value, t);
    if (!s.elements || !array_) return;
    // The shorter length wins: a snapshot of 5 elements restored into an array of 3 fills
    // positions 0 to 2, and surplus array elements keep their values.
    const std::size_t n = std::min(s.elements->size(), array_->size());
    for (std::size_t i = 0; i < n; ++i) {
        const SymbolPtr& element = (*array_)[i];
        if (element && element->value()) element->value()->setFromBasicValue((*s.elements)[i]);
    }
}

// A missing array and an index past the end both answer null. A negative index converted to size_t
// becomes huge and fails the same test.
SymbolPtr KQValue::elementAtIndex(std::size_t i) const {
    if (!array_ || i >= array_->size()) return nullptr;
    return (*array_)[i];
}

// Element values are scalars, but a snapshot must terminate even on an array that has
// been made to contain itself; a few levels cover every value a program can build.
constexpr int kSnapshotDepth = 4;

KQBasicValue KQBasicValue::basicValueWithValue(const KQValue& v) { return take(v, v.type(), kSnapshotDepth); }

// Only the outer value is relabelled as t; elements keep their own types.
KQBasicValue KQBasicValue::basicValueWithValueAndType(const KQValue& v, TypeCode t) {
    return take(v, t, kSnapshotDepth);
}

// Copies element values, not symbols, so later assignments to the array leave the snapshot
// unchanged. Depth drops by one per nested array; at 0 the scalars are still taken but the
// elements are left out, which ends the recursion.
KQBasicValue KQBasicValue::take(const KQValue& v, TypeCode t, int depth) {
    KQBasicValue s;
    s.value.copyScalarSlots(v, t);
    if (v.array_ && depth > 0) {
        s.elements.emplace();
        s.elements->reserve(v.array_->size());
        for (const SymbolPtr& element : *v.array_) {
            if (element && element->value()) {
                s.elements->push_back(take(*element->value(), element->value()->type(), depth - 1));
            } else {
                // The empty entry keeps positions aligned, so element i of the snapshot is
                // restored into element i of the array.
                s.elements->push_back(KQBasicValue());
            }
        }
    }
    return s;
}

}  // namespace kq
