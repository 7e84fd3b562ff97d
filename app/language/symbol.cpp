// Variables, constants and function symbols (see symbol.hpp).

#include "language/symbol.hpp"

#include <cstdio>

#include "language/runtime_stack.hpp"
#include "language/text_format.hpp"

namespace kq {

// Creates the symbols of a program and moves values in and out of them. A symbol starts with a
// fresh undefined value; put converts what it is given to the declared type, and get hands back
// the shared value or warns when nothing was ever stored. Function symbols funnel their typed
// evaluations through invoke, which sends a built-in to the library of the running stack and a
// user function to its bound definition node. A missing result becomes 0, null, an empty optional
// or an undefined value, depending on the wrapper.
KQObject::KQObject() : value_(std::make_shared<KQValue>()) {}

SymbolPtr KQObject::init() { return std::make_shared<KQObject>(); }

// Drops the value the constructor made. setRealValue, get and put each create one on demand, so a
// null value_ is a legal state that code reading value() has to check.
SymbolPtr KQObject::initWithoutValue() {
    auto o = std::make_shared<KQObject>();
    o->value_.reset();
    return o;
}

// Elements stay unnamed, so a name lookup cannot reach them; they are found by position through
// the array value.
SymbolPtr KQObject::initWithArrayElement(std::int64_t index, TypeCode t) {
    auto o = std::make_shared<KQObject>();
    o->type_ = t;
    o->arrayIndex_ = index;
    return o;
}

SymbolPtr KQObject::initWithVariable(const std::string& name, TypeCode t) {
    auto o = std::make_shared<KQObject>();
    o->name_ = name;
    o->type_ = t;
    return o;
}

// The symbol itself is typed kArray while t is kept in arrayType_. A dimension of 3 creates
// element symbols 0 to 2, all still undefined.
SymbolPtr KQObject::initWithArray(const std::string& name, std::size_t dimension, TypeCode t) {
    auto o = std::make_shared<KQObject>();
    o->name_ = name;
    o->type_ = type::kArray;
    o->arrayType_ = t;
    *o->value_ = KQValue::initAsArray(dimension, t);
    return o;
}

// The empty list is a placeholder. When put binds the caller's array, the list pointer is copied,
// so the parameter and the caller then refer to the same element symbols.
SymbolPtr KQObject::initWithPointer(const std::string& name, TypeCode t) { return initWithArray(name, 0, t); }

SymbolPtr KQObject::initWithRealVariable(const std::string& name, double x) {
    auto o = std::make_shared<KQObject>();
    o->name_ = name;
    o->type_ = type::kReal;
    o->value_->setDoubleValue(x);
    return o;
}

SymbolPtr KQObject::initWithCoaxVariable(const std::string& name, std::shared_ptr<KQCoax> coax) {
    auto o = std::make_shared<KQObject>();
    o->name_ = name;
    o->type_ = type::kCoax;
    o->value_->setCoaxValue(std::move(coax));
    return o;
}

SymbolPtr KQObject::initAsNil(const std::string& name) {
    auto o = std::make_shared<KQObject>();
    o->name_ = name;
    o->type_ = type::kTransform;
    *o->value_ = KQValue(type::kTransform);
    return o;
}

// Bypasses put, so no conversion to type_ takes place and the value becomes a real.
void KQObject::setRealValue(double x) {
    if (!value_) value_ = std::make_shared<KQValue>();
    value_->setDoubleValue(x);
}

// The returned pointer is the symbol's live value, not a copy, so a later put shows through it.
ValuePtr KQObject::get(RuntimeStack& stack, std::int64_t line) {
    if (!value_) value_ = std::make_shared<KQValue>();
    if (value_->type() != type::kUndefined) return value_;
    runtimeMessage(format("Warning - variable '%s' uninitialized", name_.c_str()), stack, line);
    if (type_ == type::kElement || type_ == type::kVector) {
        value_->setElementValue(nullptr);
    } else if (type_ == type::kReal) {
        value_->setDoubleValue(0.0);
    } else {
        value_->setIntegerValue(0);
    }
    // Only this first read answers none. The default stored above gives the value a type, so the
    // next get returns it without a warning.
    return nullptr;
}

// Overwrites the existing value object in place. Storing 2.7 in an int variable first copies
// integer 2 and real 2.7; the last step then resets the real view to 2.0.
void KQObject::put(const KQValue& v, RuntimeStack&, std::int64_t) {
    if (!value_) value_ = std::make_shared<KQValue>();
    value_->setFromWithType(v, type_);
    // An int variable holds the truncated number only, never a hidden real part.
    if (type_ == type::kInt) value_->setIntegerValue(value_->integerValue());
}

void KQObject::runtimeMessage(const std::string& text, RuntimeStack& stack, std::int64_t line) {
    stack.appendError(format("%s (line %ld)", text.c_str(), static_cast<long>(line)));
}

// function_ is still null here, and calls yield no result until setFunction binds the definition
// node.
KQFunctionObject::KQFunctionObject(const std::string& name, TypeCode t) {
    name_ = name;
    type_ = t;
    symClass_ = symclass::kUserFunction;
}

KQFunctionObject::KQFunctionObject(const std::string& name, TypeCode t, std::string selector,
                                   const std::int16_t* prototypes)
    : selector_(std::move(selector)) {
    name_ = name;
    type_ = t;
    symClass_ = symclass::kBuiltin;
    setArgPrototypes(prototypes);
}

// Clearing first leaves zeros behind a short list: 66, 67, 0 is stored as those codes followed by
// zeros. A null list means no prototypes.
void KQFunctionObject::setArgPrototypes(const std::int16_t* list) {
    argPrototypes_.fill(0);
    if (list == nullptr) return;
    for (std::size_t i = 0; i < kMaxArguments; ++i) {
        argPrototypes_[i] = list[i];
        if (list[i] == 0) return;
    }
    argPrototypes_[kMaxArguments] = 0;
}

// The bound is tested before list[i] is read, so a list without a terminator is not read past its
// 64th entry.
Prototypes KQFunctionObject::arrayWithPrototypes(const std::int16_t* list) {
    Prototypes out;
    if (list == nullptr) return out;
    for (std::size_t i = 0; i < kMaxArguments && list[i] != 0; ++i) out.push_back(list[i]);
    return out;
}

ValuePtr KQFunctionObject::invoke(RuntimeStack& stack, const ArgList& args) {
    if (symClass_ == symclass::kBuiltin) {
        // The local shared pointer keeps the library alive for the whole call.
        const std::shared_ptr<KQSystem> system = stack.system();
        if (!system) return nullptr;
        return std::make_shared<KQValue>(
            system->perform(selector_, args, arrayWithPrototypes(argPrototypes_.data())));
    }
    if (symClass_ == symclass::kUserFunction && function_ != nullptr) {
        return function_->executeInitArguments(stack, args);
    }
    return nullptr;
}

std::int64_t KQFunctionObject::evalFunctionAsInt(RuntimeStack& stack, const ArgList& args) {
    const ValuePtr v = invoke(stack, args);
    return v ? v->integerValue() : 0;
}

double KQFunctionObject::evalFunctionAsReal(RuntimeStack& stack, const ArgList& args) {
    const ValuePtr v = invoke(stack, args);
    return v ? v->doubleValue() : 0.0;
}

std::shared_ptr<KQElement> KQFunctionObject::evalFunctionAsElement(RuntimeStack& stack, const ArgList& args) {
    const ValuePtr v = invoke(stack, args);
    return v ? v->elementValue() : nullptr;
}

std::shared_ptr<KQCoax> KQFunctionObject::evalFunctionAsCoax(RuntimeStack& stack, const ArgList& args) {
    const ValuePtr v = invoke(stack, args);
    return v ? v->coaxValue() : nullptr;
}

std::optional<KQVector> KQFunctionObject::evalFunctionAsVector(RuntimeStack& stack, const ArgList& args) {
    const ValuePtr v = invoke(stack, args);
    return v ? v->vectorValue() : std::nullopt;
}

std::optional<KQTransform> KQFunctionObject::evalFunctionAsTransform(RuntimeStack& stack,
                                                                     const ArgList& args) {
    const ValuePtr v = invoke(stack, args);
    return v ? v->transformValue() : std::nullopt;
}

// Cards come from built-ins only; a user function is not run and yields an undefined value.
KQValue KQFunctionObject::evalFunctionAsCard(RuntimeStack& stack, const ArgList& args) {
    if (symClass_ != symclass::kBuiltin) return KQValue();
    const ValuePtr v = invoke(stack, args);
    return v ? *v : KQValue();
}

// A built-in is not run here, only a notice is printed. For user functions the returned value is
// dropped.
void KQFunctionObject::evalFunctionAsVoid(RuntimeStack& stack, const ArgList& args) {
    if (symClass_ == symclass::kBuiltin) {
        std::puts("evalFunctionAsVoid should never call a system function?");
        return;
    }
    invoke(stack, args);
}

// Goes straight to executeBody, so no arguments are bound; a built-in or an unbound symbol does
// nothing.
void KQFunctionObject::runBlock(RuntimeStack& stack) {
    if (symClass_ == symclass::kUserFunction && function_ != nullptr) function_->executeBody(stack);
}

KQForwardReference::KQForwardReference(const std::string& name, TypeCode t) : KQFunctionObject(name, t) {
    forwardReference_ = true;
}

}  // namespace kq
