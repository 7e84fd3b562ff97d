#pragma once
// KQValue: the one tagged record that every KQ expression, variable and built-in call
// produces or holds. The record keeps every slot whatever its type, and each setter fills
// the integer and the real slot together, so an operator can read any value as an int or
// as a real without converting; object slots (elements, coax types, symbols, array lists)
// are shared, vectors and transforms are private copies.
//
// Control flow rides on values too: a return statement's value carries the return flag,
// a break statement's value carries the break flag (its own flag, so that no computed
// number can ever be mistaken for a break).
//
// KQBasicValue is a deep snapshot of a value, array elements included, used to save and
// restore a function's variables around a call.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "language/type_codes.hpp"
#include "language/vector_transform.hpp"

namespace kq {

class KQElement;
class KQCoax;
class KQObject;
struct KQBasicValue;

using SymbolPtr = std::shared_ptr<KQObject>;
using ElementList = std::vector<SymbolPtr>;
using ArrayList = std::shared_ptr<ElementList>;

class KQValue {
  public:
    KQValue() = default;
    explicit KQValue(TypeCode t) : type_(t) {}

    static KQValue undefinedValue() { return KQValue(); }
    static KQValue valueWithInt(std::int64_t i);
    static KQValue valueWithDouble(double x);
    static KQValue valueWithString(std::shared_ptr<const std::string> s);
    static KQValue valueWithElement(std::shared_ptr<KQElement> e);
    static KQValue valueWithCoax(std::shared_ptr<KQCoax> c);
    static KQValue valueWithVector(const KQVector& v);
    static KQValue vectorWithXYZ(float x, float y, float z);
    static KQValue valueWithTransform(const KQTransform& t);
    static KQValue valueWithKQObject(SymbolPtr o);
    static KQValue valueWithValue(const KQValue& v);
    static KQValue valueWithNegatedValue(const KQValue& v);
    static KQValue valueWithVectorAdd(const KQValue& a, const KQValue& b);
    static KQValue valueWithVectorSubtract(const KQValue& a, const KQValue& b);
    static KQValue valueWithIncrementValue(const KQValue& v);
    static KQValue valueWithDecrementValue(const KQValue& v);
    static KQValue breakValue();
    // A value of type t holding n fresh element symbols of type t.
    static KQValue initAsArray(std::size_t n, TypeCode t);

    void setIntegerValue(std::int64_t i);
    void setDoubleValue(double x);
    void setStringValue(std::shared_ptr<const std::string> s);
    void setElementValue(std::shared_ptr<KQElement> e);
    void setCoaxValue(std::shared_ptr<KQCoax> c);
    void setVectorValue(const KQVector& v);
    void setXYZ(float x, float y, float z);
    void setTransformValue(const KQTransform& t);
    void setKQObject(SymbolPtr o);

    // The assignment primitive: every slot but the symbol and the flags is taken from v
    // (the array list shared), under the type t.
    void setFrom(const KQValue& v) { setFromWithType(v, v.type_); }
    void setFromWithType(const KQValue& v, TypeCode t);
    void setFromNegated(const KQValue& v);
    // b + a and b - a of the two values' vectors; both numbers 0, type of b.
    void setFromAddingVector(const KQValue& a, const KQValue& b);
    void setFromSubtractingVector(const KQValue& a, const KQValue& b);
    void setFromIncremented(const KQValue& v);
    void setFromDecremented(const KQValue& v);
    // Puts a snapshot back: scalar slots from s, then every snapshotted element into the
    // receiver's own element symbols.
    void setFromBasicValue(const KQBasicValue& s);
    void setFromBasicValueWithType(const KQBasicValue& s, TypeCode t);

    TypeCode type() const { return type_; }
    std::int64_t integerValue() const { return integer_; }
    double doubleValue() const { return real_; }
    const char* stringValue() const { return string_ ? string_->c_str() : nullptr; }
    const std::shared_ptr<const std::string>& stringObject() const { return string_; }
    const std::shared_ptr<KQElement>& elementValue() const { return element_; }
    const std::shared_ptr<KQCoax>& coaxValue() const { return coax_; }
    const std::optional<KQVector>& vectorValue() const { return vector_; }
    const std::optional<KQTransform>& transformValue() const { return transform_; }
    const SymbolPtr& kqObject() const { return kqObject_; }
    const ArrayList& array() const { return array_; }
    std::size_t arrayDimension() const { return array_ ? array_->size() : 0; }
    // The element symbol at index i, none without an array or outside it.
    SymbolPtr elementAtIndex(std::size_t i) const;
    bool isBreakValue() const { return breakFlag_; }
    bool returnFlag() const { return returnFlag_; }
    void setReturnFlag(bool f) { returnFlag_ = f; }

  private:
    friend struct KQBasicValue;
    void copyScalarSlots(const KQValue& v, TypeCode t);

    TypeCode type_ = type::kUndefined;
    std::int64_t integer_ = 0;
    double real_ = 0.0;
    std::shared_ptr<const std::string> string_;
    std::shared_ptr<KQElement> element_;
    std::shared_ptr<KQCoax> coax_;
    std::optional<KQVector> vector_;
    std::optional<KQTransform> transform_;
    SymbolPtr kqObject_;
    ArrayList array_;
    bool returnFlag_ = false;
    bool breakFlag_ = false;
};

using ValuePtr = std::shared_ptr<KQValue>;

struct KQBasicValue {
    KQValue value;                                      // scalar slots; no array list
    std::optional<std::vector<KQBasicValue>> elements;  // one snapshot per element

    static KQBasicValue basicValueWithValue(const KQValue& v);
    static KQBasicValue basicValueWithValueAndType(const KQValue& v, TypeCode t);

  private:
    static KQBasicValue take(const KQValue& v, TypeCode t, int depth);
};

}  // namespace kq
