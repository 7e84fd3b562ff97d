// Symbols and scoped tables: copies of the enclosing scope, duplicate names, reads of
// never-assigned variables, stores with the declared type, prototypes, and calls of
// built-ins through the run's own library.

#include "language/symbol.hpp"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

#include "language/parser.hpp"
#include "language/runtime_stack.hpp"
#include "language/symbol_table.hpp"
#include "support/stand_in_system.hpp"

namespace kq {
namespace {

// Exercises symbols and scoped tables as the parser and a run use them. Most table tests build a
// KQParser and hand its address to a KQSymbolTable, so duplicate definitions surface in
// parser.errors(), while run-time messages such as uninitialized reads collect in
// RuntimeStack::errors(). Symbols come from the KQObject factories as shared pointers, go into a
// table or are used alone, and are read with get and written with put. Function symbols are called
// through the evalFunctionAs methods, which need a system on the stack before a built-in can run.
TEST(KQSymbolTable, InnerScopeIsACopyOfTheOuter) {
    KQParser parser("", nullptr);
    KQSymbolTable globals(64, &parser);
    globals.addObject(KQObject::initWithVariable("before", type::kInt));
    // The copy is taken at this point, so statement order matters: "before" is already in globals
    // and is carried over, while "after" arrives too late to be visible from inner.
    KQSymbolTable inner(globals, &parser);
    globals.addObject(KQObject::initWithVariable("after", type::kInt));
    inner.addObject(KQObject::initWithVariable("local", type::kReal));

    EXPECT_NE(inner.containsIdent("before"), nullptr);
    EXPECT_EQ(inner.containsIdent("after"), nullptr);
    EXPECT_EQ(globals.containsIdent("local"), nullptr);
    EXPECT_EQ(inner.containsIdent("before"), globals.containsIdent("before"));  // shared symbol
    EXPECT_TRUE(parser.errors().empty());
}

TEST(KQSymbolTable, DuplicateNamesAreReportedAndTheOldSymbolKept) {
    KQParser parser("", nullptr);
    KQSymbolTable globals(64, &parser);
    const SymbolPtr global = globals.addObject(KQObject::initWithVariable("x", type::kInt));
    KQSymbolTable inner(globals, &parser);
    // addObject returns the symbol already held under the name, not the rejected one, so a caller
    // has to continue with the returned pointer. The int x copied from globals wins over the new
    // real x.
    EXPECT_EQ(inner.addObject(KQObject::initWithVariable("x", type::kReal)), global);
    EXPECT_EQ(inner.addFunctionObject(std::make_shared<KQFunctionObject>("x", type::kInt)), global);
    ASSERT_EQ(parser.errors().size(), 2u);
    EXPECT_EQ(parser.errors()[0].string(), "variable 'x' has been defined previously");
    EXPECT_EQ(parser.errors()[1].string(), "function 'x' has been defined previously");
    // Neither rejected addition changed the table: inner still holds just the x it copied.
    EXPECT_EQ(inner.count(), 1u);

    // Unnamed array elements never collide.
    globals.addObject(KQObject::initWithArrayElement(0, type::kInt));
    globals.addObject(KQObject::initWithArrayElement(1, type::kInt));
    EXPECT_EQ(parser.errors().size(), 2u);

    // The table writes through the shared pointer, so the symbol returned by addObject sees the
    // change. x is declared int, yet its real slot keeps the fraction of 4.5.
    globals.setDouble(4.5, "x");
    EXPECT_EQ(global->realValue(), 4.5);
    globals.setDouble(1.0, "missing");  // nothing happens
}

// The first get on a never-assigned variable returns null and logs a warning, but leaves a zero
// behind, so the next get finds a value and stays silent. That zero does not always have the
// declared type: a vector leaves an element-typed zero and a string an int one.
TEST(KQObject, NeverAssignedReadWarnsOnceAndZeroesByType) {
    RuntimeStack stack;
    struct Case {
        TypeCode declared;
        TypeCode zeroType;
    } cases[] = {{type::kReal, type::kReal},
                 {type::kInt, type::kInt},
                 {type::kVector, type::kElement},
                 {type::kElement, type::kElement},
                 {type::kString, type::kInt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declared);
        // One stack serves all cases, so its messages are emptied first; otherwise the expected
        // count of one would fail from the second case on.
        stack.setErrors({});
        const SymbolPtr x = KQObject::initWithVariable("x", c.declared);
        EXPECT_EQ(x->get(stack, 12), nullptr);
        ASSERT_EQ(stack.errors().size(), 1u);
        EXPECT_EQ(stack.errors()[0], "Warning - variable 'x' uninitialized (line 12)");
        const ValuePtr second = x->get(stack, 13);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->type(), c.zeroType);
        EXPECT_EQ(second->doubleValue(), 0.0);
        EXPECT_EQ(stack.errors().size(), 1u);
    }
}

TEST(KQObject, PutConvertsToTheDeclaredType) {
    RuntimeStack stack;
    const SymbolPtr i = KQObject::initWithVariable("i", type::kInt);
    // The real 2.7 is truncated on its way into an int variable, and realValue then reads 2.0.
    // This differs from KQValue::setFromWithType, which keeps 2.7 in the real slot.
    i->put(KQValue::valueWithDouble(2.7), stack, 1);
    EXPECT_EQ(i->value()->type(), type::kInt);
    EXPECT_EQ(i->integerValue(), 2);
    EXPECT_EQ(i->realValue(), 2.0);
    EXPECT_EQ(i->get(stack, 1), i->value());  // the value itself, not a copy

    const SymbolPtr byReference = KQObject::initWithPointer("p", type::kReal);
    const SymbolPtr caller = KQObject::initWithArray("a", 4, type::kReal);
    // A pointer symbol declared real still takes the array type when an array is put into it, and
    // its array() equals the caller's.
    byReference->put(*caller->value(), stack, 1);
    EXPECT_EQ(byReference->value()->type(), type::kArray);
    EXPECT_EQ(byReference->value()->array(), caller->value()->array());
    EXPECT_TRUE(stack.errors().empty());
}

TEST(KQFunctionObject, Prototypes) {
    // Seventy codes with no zero among them are more than a function keeps: setArgPrototypes stops
    // after index 63, and index 64 holds the zero that ends the list.
    std::array<std::int16_t, 70> seventy{};
    seventy.fill(type::kReal);
    KQFunctionObject f("f", type::kInt);
    f.setArgPrototypes(seventy.data());
    EXPECT_EQ(f.argPrototypes()[63], type::kReal);
    EXPECT_EQ(f.argPrototypes()[64], 0);
    EXPECT_EQ(KQFunctionObject::arrayWithPrototypes(f.argPrototypes().data()).size(), 64u);

    // The zero ends the list and is not part of the result: four entries give three prototypes,
    // and a lone zero gives none.
    const std::int16_t three[] = {67, 67, 69, 0};
    EXPECT_EQ(KQFunctionObject::arrayWithPrototypes(three), (Prototypes{67, 67, 69}));
    const std::int16_t none[] = {0};
    EXPECT_TRUE(KQFunctionObject::arrayWithPrototypes(none).empty());

    // Both the exact name and the kind of symbol count: a longer name does not match, nor does a
    // plain variable called runModel.
    EXPECT_TRUE(KQFunctionObject("runModel", type::kInt).isRunModelFunction());
    EXPECT_FALSE(KQFunctionObject("runModel2", type::kInt).isRunModelFunction());
    EXPECT_FALSE(KQObject::initWithVariable("runModel", type::kInt)->isRunModelFunction());
    KQForwardReference forward("g", type::kReal);
    EXPECT_TRUE(forward.isForwardReference());
    EXPECT_EQ(forward.symClass(), symclass::kUserFunction);
}

TEST(KQFunctionObject, BuiltinsRunOnTheStacksOwnLibrary) {
    KQParser parser("", nullptr);
    KQSymbolTable globals(64, &parser);
    // A new table starts empty; the system receives globals here, before the lookups of vect,
    // sqrt, wire and RG58 below.
    auto system = std::make_shared<standin::System>(globals, 7);
    RuntimeStack stack;

    // containsIdent hands back the base symbol type, so the cast is needed to reach the
    // evalFunctionAs methods.
    auto vector = std::dynamic_pointer_cast<KQFunctionObject>(globals.containsIdent("vect"));
    ASSERT_NE(vector, nullptr);
    const ArgList args{KQValue::valueWithDouble(1), KQValue::valueWithInt(2), KQValue::valueWithDouble(3)};
    EXPECT_FALSE(vector->evalFunctionAsVector(stack, args));  // no library on the stack: no call
    stack.setSystem(system);
    const auto v = vector->evalFunctionAsVector(stack, args);
    ASSERT_TRUE(v);
    // y comes from the int argument 2, so int and real arguments can be mixed.
    EXPECT_EQ(v->y(), 2.0f);

    auto sqrtFn = std::dynamic_pointer_cast<KQFunctionObject>(globals.containsIdent("sqrt"));
    EXPECT_EQ(sqrtFn->evalFunctionAsReal(stack, {KQValue::valueWithInt(16)}), 4.0);
    auto wire = std::dynamic_pointer_cast<KQFunctionObject>(globals.containsIdent("wire"));
    EXPECT_NE(wire->evalFunctionAsElement(stack, ArgList(8, KQValue::valueWithInt(1))), nullptr);
    EXPECT_NE(globals.containsIdent("RG58")->value()->coaxValue(), nullptr);

    testing::internal::CaptureStdout();
    // The void form does not call a library function; it prints a message to standard output
    // instead, hence the capture.
    vector->evalFunctionAsVoid(stack, args);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "evalFunctionAsVoid should never call a system function?\n");
    // Five attempts leave three entries: the vect call made before setSystem and the void call did
    // not reach the library.
    EXPECT_EQ(system->calls, (std::vector<std::string>{"vect", "sqrt", "wire"}));

    // A user function without a bound node answers the empty results.
    KQFunctionObject user("u", type::kInt);
    EXPECT_EQ(user.evalFunctionAsInt(stack, {}), 0);
    EXPECT_EQ(user.evalFunctionAsElement(stack, {}), nullptr);
}

TEST(KQSystem, AbortFlagIsSharedAcrossThreads) {
    KQParser parser("", nullptr);
    KQSymbolTable globals(64, &parser);
    standin::System system(globals, 1);
    EXPECT_FALSE(system.abort());
    std::thread stopper([&] { system.setAbort(); });
    // Joining orders the other thread's write before the read below, so the result does not depend
    // on timing.
    stopper.join();
    EXPECT_TRUE(system.abort());
    system.clearAbort();
    EXPECT_FALSE(system.abort());
}

}  // namespace
}  // namespace kq
