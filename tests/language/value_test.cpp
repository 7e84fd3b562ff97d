// Run-time values: cross-filled numeric slots, saturating truncation, identities, private
// vector copies, the break flag and snapshots of arrays.

#include "language/value.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "language/integer_arithmetic.hpp"
#include "language/symbol.hpp"
#include "support/stand_in_system.hpp"

namespace kq {
namespace {

// Checks the rules of run-time values: a KQValue carries a type code beside integer and real slots
// and, depending on type, a string, vector, element or array. The first tests build values with
// the factories, then copy, retype, increment and negate them to see which slots follow. Arrays
// are reached through KQObject symbols, whose elements are symbols with values of their own, and
// KQBasicValue holds the snapshot that setFromBasicValue writes back. The last test covers the
// 64-bit helpers, which wrap around on overflow.
TEST(KQValue, NumericSlotsAreFilledTogether) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        double real;
        std::int64_t integer;
    } reals[] = {{2.7, 2},
                 {-2.7, -2},
                 {0.5, 0},
                 {1e300, kMax},
                 {-1e300, kMin},
                 {9223372036854775808.0, kMax},
                 {std::numeric_limits<double>::quiet_NaN(), 0},
                 {-std::numeric_limits<double>::infinity(), kMin}};
    // Conversion truncates toward zero, so -2.7 gives -2, and saturates where a plain cast would
    // be undefined: 2^63, one past the largest int64, gives kMax, minus infinity gives kMin and
    // NaN gives 0.
    for (const Case& c : reals) {
        SCOPED_TRACE(c.real);
        const KQValue v = KQValue::valueWithDouble(c.real);
        EXPECT_EQ(v.type(), type::kReal);
        EXPECT_EQ(v.integerValue(), c.integer);
    }
    const KQValue five = KQValue::valueWithInt(5);
    EXPECT_EQ(five.type(), type::kInt);
    EXPECT_EQ(five.doubleValue(), 5.0);

    // The numeric slots of this vector come from its truncated x: 2.9 gives 2, and the real slot
    // holds 2.0 rather than 2.9.
    const KQValue v = KQValue::vectorWithXYZ(2.9f, 1, 1);
    EXPECT_EQ(v.type(), type::kVector);
    EXPECT_EQ(v.integerValue(), 2);
    EXPECT_EQ(v.doubleValue(), 2.0);

    const KQValue s = KQValue::valueWithString(std::make_shared<const std::string>("abc"));
    EXPECT_EQ(s.integerValue(), 0);
    EXPECT_STREQ(s.stringValue(), "abc");
}

TEST(KQValue, StoreWithDeclaredTypeKeepsTheRealSlot) {
    KQValue target;
    target.setFromWithType(KQValue::valueWithDouble(2.7), type::kInt);
    EXPECT_EQ(target.type(), type::kInt);
    EXPECT_EQ(target.integerValue(), 2);
    EXPECT_EQ(target.doubleValue(), 2.7);

    KQValue inc;
    // Each slot is incremented on its own, 2 to 3 and 2.7 to 3.7; the real slot is not rebuilt
    // from the integer.
    inc.setFromIncremented(target);
    EXPECT_EQ(inc.integerValue(), 3);
    EXPECT_EQ(inc.doubleValue(), 3.7);

    KQValue wraps;
    wraps.setFromIncremented(KQValue::valueWithInt(std::numeric_limits<std::int64_t>::max()));
    EXPECT_EQ(wraps.integerValue(), std::numeric_limits<std::int64_t>::min());
    // The smallest int64 has no positive counterpart, so its negation wraps back to itself.
    const KQValue neg =
        KQValue::valueWithNegatedValue(KQValue::valueWithInt(std::numeric_limits<std::int64_t>::min()));
    EXPECT_EQ(neg.integerValue(), std::numeric_limits<std::int64_t>::min());
}

// The integer slot of an element value acts as its identity: one object gives one number, two
// elements with the same name differ, and null gives 0 while the type stays kElement.
TEST(KQValue, IdentitiesCompareObjects) {
    auto e1 = std::make_shared<standin::Element>("wire");
    auto e2 = std::make_shared<standin::Element>("wire");
    EXPECT_EQ(KQValue::valueWithElement(e1).integerValue(), KQValue::valueWithElement(e1).integerValue());
    EXPECT_NE(KQValue::valueWithElement(e1).integerValue(), KQValue::valueWithElement(e2).integerValue());
    EXPECT_EQ(KQValue::valueWithElement(nullptr).integerValue(), 0);
    EXPECT_EQ(KQValue::valueWithElement(nullptr).type(), type::kElement);
}

TEST(KQValue, VectorsAreCopiedOnEveryStore) {
    KQVector original(1, 2, 3);
    const KQValue held = KQValue::valueWithVector(original);
    original.setX(100);
    EXPECT_EQ(held.vectorValue()->x(), 1.0f);

    KQValue copy;
    copy.setFrom(held);
    // Negation must build a new vector; with shared storage, copy's y would turn to -2 as well.
    KQValue negated = KQValue::valueWithNegatedValue(copy);
    EXPECT_EQ(negated.vectorValue()->y(), -2.0f);
    EXPECT_EQ(copy.vectorValue()->y(), 2.0f);

    // The second operand is the one subtracted from: (5,5,5) minus (1,2,3) gives (4,3,2).
    const KQValue diff =
        KQValue::valueWithVectorSubtract(KQValue::vectorWithXYZ(1, 2, 3), KQValue::vectorWithXYZ(5, 5, 5));
    EXPECT_EQ(diff.vectorValue()->x(), 4.0f);
    EXPECT_EQ(diff.vectorValue()->y(), 3.0f);
    EXPECT_EQ(diff.vectorValue()->z(), 2.0f);
    // Unlike vectorWithXYZ, the subtraction does not derive the integer slot from x, which is 4
    // here.
    EXPECT_EQ(diff.integerValue(), 0);
    // An operand that is not a vector yields a result without one, so vectorValue has to be tested
    // before use.
    EXPECT_FALSE(
        KQValue::valueWithVectorAdd(KQValue::valueWithInt(1), KQValue::vectorWithXYZ(1, 1, 1)).vectorValue());
}

TEST(KQValue, BreakIsItsOwnFlag) {
    EXPECT_TRUE(KQValue::breakValue().isBreakValue());
    // The break state is not encoded in the number: a computed 2^31 is an ordinary value.
    const KQValue computed = KQValue::valueWithInt(std::int64_t{1} << 31);
    EXPECT_FALSE(computed.isBreakValue());
    KQValue stored;
    // setFrom does not carry the flag over, so a break has to be recognised before the value is
    // stored.
    stored.setFrom(KQValue::breakValue());
    EXPECT_FALSE(stored.isBreakValue());
}

TEST(KQValue, ArraysShareElementsAndSnapshotsRestoreThem) {
    const SymbolPtr array = KQObject::initWithArray("a", 3, type::kInt);
    const KQValue& value = *array->value();
    ASSERT_EQ(value.arrayDimension(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        value.elementAtIndex(i)->value()->setIntegerValue(static_cast<std::int64_t>(10 + i));

    // The snapshot has to hold the elements' contents; if it merely shared the list, the -1
    // written next would overwrite what it saved.
    const KQBasicValue saved = KQBasicValue::basicValueWithValue(value);
    for (std::size_t i = 0; i < 3; ++i) value.elementAtIndex(i)->value()->setIntegerValue(-1);
    KQValue alias;
    alias.setFrom(value);  // shares the element list
    EXPECT_EQ(alias.elementAtIndex(1)->integerValue(), -1);

    array->value()->setFromBasicValue(saved);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(value.elementAtIndex(i)->integerValue(), static_cast<std::int64_t>(10 + i));
    // Indexing past the end, or into a value that is not an array, yields null, so callers must
    // check the result.
    EXPECT_EQ(value.elementAtIndex(3), nullptr);
    EXPECT_EQ(KQValue::valueWithInt(1).elementAtIndex(0), nullptr);

    const SymbolPtr empty = KQObject::initWithArray("z", 0, type::kReal);
    EXPECT_EQ(empty->value()->arrayDimension(), 0u);
    EXPECT_EQ(empty->value()->elementAtIndex(0), nullptr);
}

TEST(IntegerArithmetic, WrapsAndNeverTraps) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(wrapAdd(kMax, 1), kMin);
    EXPECT_EQ(wrapSub(kMin, 1), kMax);
    EXPECT_EQ(wrapMul(12345, 6789), 83810205);
    // Twice 2^63 - 1 is 2^64 - 2, which reads as -2 modulo 2^64.
    EXPECT_EQ(wrapMul(kMax, 2), -2);
    // The quotient 2^63 does not fit in an int64 and the plain operators are undefined for this
    // pair, so the helpers give the wrapped quotient and remainder 0.
    EXPECT_EQ(truncatingDivide(kMin, -1), kMin);
    EXPECT_EQ(truncatingRemainder(kMin, -1), 0);
    // Division rounds toward zero and the remainder follows the dividend's sign: -3 * 2 + -1 is -7
    // again.
    EXPECT_EQ(truncatingDivide(-7, 2), -3);
    EXPECT_EQ(truncatingRemainder(-7, 2), -1);
}

}  // namespace
}  // namespace kq
