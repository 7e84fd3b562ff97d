#pragma once
// Symbols of a KQ program. A KQObject is a variable, an array, an array element or a
// named constant of the built-in library; a KQFunctionObject is something callable: a
// user function bound to its definition node or a built-in bound to a selector of the
// library with its argument prototypes; a KQForwardReference is a function symbol the
// pre-parser entered before the definition was parsed, so calls may precede definitions.
//
// Function symbols do not own their definition node (the compile owns every node): a
// node's scope holds its own symbol, so ownership the other way would form cycles.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "language/library_services.hpp"
#include "language/value.hpp"

namespace kq {

class RuntimeStack;

namespace symclass {
constexpr std::int64_t kVariable = 2;  // also arrays, array elements and constants
constexpr std::int64_t kUserFunction = 3;
constexpr std::int64_t kBuiltin = 4;
}  // namespace symclass

// The definition node of a user function, as its symbol calls it: binds the argument
// values, runs the body and answers the returned value (or none).
class KQFunctionBody {
  public:
    virtual ValuePtr executeInitArguments(RuntimeStack& stack, const ArgList& args) = 0;
    // Runs the body without binding arguments (model() and control()).
    virtual ValuePtr executeBody(RuntimeStack& stack) = 0;

  protected:
    ~KQFunctionBody() = default;
};

class KQObject {
  public:
    KQObject();  // no name, type 0, a new undefined value
    virtual ~KQObject() = default;
    KQObject(const KQObject&) = delete;
    KQObject& operator=(const KQObject&) = delete;

    static SymbolPtr init();
    static SymbolPtr initWithoutValue();
    static SymbolPtr initWithArrayElement(std::int64_t index, TypeCode t);
    static SymbolPtr initWithVariable(const std::string& name, TypeCode t);
    static SymbolPtr initWithArray(const std::string& name, std::size_t dimension, TypeCode t);
    // An array parameter with no elements of its own (bound to the caller's array).
    static SymbolPtr initWithPointer(const std::string& name, TypeCode t);
    static SymbolPtr initWithRealVariable(const std::string& name, double x);
    // A named coax constant of the library (the library makes the coax type).
    static SymbolPtr initWithCoaxVariable(const std::string& name, std::shared_ptr<KQCoax> coax);
    static SymbolPtr initAsNil(const std::string& name);

    const std::string& name() const { return name_; }
    TypeCode type() const { return type_; }
    TypeCode arrayType() const { return arrayType_; }
    std::int64_t symClass() const { return symClass_; }
    const ValuePtr& value() const { return value_; }
    std::int64_t integerValue() const { return value_ ? value_->integerValue() : 0; }
    double realValue() const { return value_ ? value_->doubleValue() : 0.0; }
    void setRealValue(double x);
    std::int64_t arrayIndex() const { return arrayIndex_; }
    bool isForwardReference() const { return forwardReference_; }
    virtual bool isFunction() const { return false; }
    virtual bool isRunModelFunction() const { return false; }
    virtual KQFunctionBody* function() const { return nullptr; }
    virtual void setFunction(KQFunctionBody*) {}

    // The variable's value, or none (after the "uninitialized" warning, when it was never
    // set; the variable then holds the zero of its type).
    ValuePtr get(RuntimeStack& stack, std::int64_t line);
    // Every assignment and argument binding: the value converted to the declared type
    // (into an int: the truncated number, real view included).
    void put(const KQValue& v, RuntimeStack& stack, std::int64_t line);
    // Appends "text (line n)" to the stack's errors.
    static void runtimeMessage(const std::string& text, RuntimeStack& stack, std::int64_t line);

  protected:
    TypeCode type_ = type::kUndefined;
    TypeCode arrayType_ = type::kUndefined;
    std::int64_t symClass_ = symclass::kVariable;
    std::string name_;
    ValuePtr value_;
    bool forwardReference_ = false;
    std::int64_t arrayIndex_ = 0;
};

class KQFunctionObject : public KQObject {
  public:
    static constexpr std::size_t kMaxArguments = 64;
    using PrototypeArray = std::array<std::int16_t, kMaxArguments + 1>;

    // A user function with return type t.
    KQFunctionObject(const std::string& name, TypeCode t);
    // A built-in of the library (symbol class 4); prototypes end with 0.
    KQFunctionObject(const std::string& name, TypeCode t, std::string selector,
                     const std::int16_t* prototypes);

    // Copies up to and including the first 0; a list without 0 in 64 entries is cut there.
    void setArgPrototypes(const std::int16_t* list);
    const PrototypeArray& argPrototypes() const { return argPrototypes_; }
    // The prototype codes before the terminator, at most 64.
    static Prototypes arrayWithPrototypes(const std::int16_t* list);
    const std::string& selector() const { return selector_; }

    bool isFunction() const override { return true; }
    bool isRunModelFunction() const override { return name_ == "runModel"; }
    KQFunctionBody* function() const override { return function_; }
    void setFunction(KQFunctionBody* node) override { function_ = node; }

    // A built-in runs on the library of the run being executed (the stack's system); a
    // user function runs its definition node.
    std::int64_t evalFunctionAsInt(RuntimeStack& stack, const ArgList& args);
    double evalFunctionAsReal(RuntimeStack& stack, const ArgList& args);
    std::shared_ptr<KQElement> evalFunctionAsElement(RuntimeStack& stack, const ArgList& args);
    std::shared_ptr<KQCoax> evalFunctionAsCoax(RuntimeStack& stack, const ArgList& args);
    std::optional<KQVector> evalFunctionAsVector(RuntimeStack& stack, const ArgList& args);
    std::optional<KQTransform> evalFunctionAsTransform(RuntimeStack& stack, const ArgList& args);
    KQValue evalFunctionAsCard(RuntimeStack& stack, const ArgList& args);
    void evalFunctionAsVoid(RuntimeStack& stack, const ArgList& args);
    // Runs a bound user function's body, result dropped (the run controller's entry to
    // model() and control()).
    void runBlock(RuntimeStack& stack);

  private:
    ValuePtr invoke(RuntimeStack& stack, const ArgList& args);

    PrototypeArray argPrototypes_{};
    std::string selector_;
    KQFunctionBody* function_ = nullptr;
};

class KQForwardReference : public KQFunctionObject {
  public:
    KQForwardReference(const std::string& name, TypeCode t);
};

using FunctionPtr = std::shared_ptr<KQFunctionObject>;

}  // namespace kq
