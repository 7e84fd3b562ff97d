/*
 * Constructing a System enters typed function symbols and constants into the language's symbol
 * table and keeps a callable for each built-in under the same name. A call from a script arrives
 * at perform, which logs the selector and looks up the callable. The hooks, the stack pointer and
 * the loop budget are public and are set by the owner after construction; until then printf
 * collects its text in a string, elementCount answers -1 and runModel answers 0. The random
 * built-ins draw from two generators held by the object, so their sequences last as long as it
 * does.
 */
#pragma once
// A small stand-in for the model library, for the language's tests and the kq driver:
// a handful of built-ins of each result kind (printf, vector, the rotations, a wire
// element, a raw card, the random numbers, runModel and a vswr query for control()) and
// two named constants, implemented just far enough to show what the language does with
// them. Header-only so that the tests and tools/kq_main.cpp share it without a library.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "language/integer_arithmetic.hpp"
#include "language/library_services.hpp"
#include "language/random_noise.hpp"
#include "language/runtime_stack.hpp"
#include "language/symbol.hpp"
#include "language/symbol_table.hpp"

namespace kq::standin {

// Records which built-in made it and with what numbers; nothing is computed from them. A wire
// keeps its eight arguments in call order, the final int as a double, and a card keeps none.
struct Element : KQElement {
    explicit Element(std::string k, std::vector<double> n = {}) : kind(std::move(k)), numbers(std::move(n)) {}
    std::string kind;
    std::vector<double> numbers;
};

struct Coax : KQCoax {
    explicit Coax(std::int64_t c) : code(c) {}
    std::int64_t code;
};

// printf of the stand-in: \n and \t escapes, one value per conversion (%d for ints,
// %e %f %g for reals, %% for a percent sign); a value of the other kind is converted.
inline std::string formatPrintf(const ArgList& args) {
    // Without a format string there is nothing to print, so the result is empty and not an error.
    if (args.empty() || args[0].type() != type::kString || args[0].stringValue() == nullptr) return {};
    std::string fmt;
    // Escapes are resolved in a pass of their own before conversions are looked for. Any other
    // backslash is copied as it stands, and p[1] at worst reads the terminating zero.
    for (const char* p = args[0].stringValue(); *p != '\0'; ++p) {
        if (*p == '\\' && p[1] == 'n') {
            fmt += '\n';
            ++p;
        } else if (*p == '\\' && p[1] == 't') {
            fmt += '\t';
            ++p;
        } else {
            fmt += *p;
        }
    }
    std::string out;
    // Argument 0 is the format, so values start at 1.
    std::size_t next = 1;
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != '%') {
            out += fmt[i];
            continue;
        }
        if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        // Passes over flags, width and precision, at most 16 characters of them.
        while (j < fmt.size() && j - i <= 16 &&
               std::string("-+ #0123456789.").find(fmt[j]) != std::string::npos)
            ++j;
        // An unknown conversion, or a text that ends too early, prints the percent sign itself and
        // uses up no value: "%s" comes out as "%s".
        if (j >= fmt.size() || std::string("deEfgG").find(fmt[j]) == std::string::npos) {
            out += fmt[i];
            continue;
        }
        // Includes the percent sign: for "%5.2f" this is "%5.2", and only the letter remains to be
        // added.
        const std::string flags = fmt.substr(i, j - i);
        // A conversion without a matching argument prints zero, so "%d %d" with the single value 7
        // gives "7 0".
        const KQValue v = next < args.size() ? args[next] : KQValue::valueWithInt(0);
        ++next;
        // snprintf cuts a longer result to fit, so "%600d" yields 511 characters.
        char buffer[512];
        if (fmt[j] == 'd') {
            // The argument is passed as long long, so "%5d" has to become "%5lld" for the format
            // to match it.
            std::snprintf(buffer, sizeof buffer, (flags + "lld").c_str(),
                          static_cast<long long>(v.integerValue()));
        } else {
            std::snprintf(buffer, sizeof buffer, (flags + fmt[j]).c_str(), v.doubleValue());
        }
        out += buffer;
        // Leaves i on the conversion letter; the loop's own increment then steps past it.
        i = j;
    }
    return out;
}

class System : public KQSystem {
  public:
    using Builtin = std::function<KQValue(const ArgList&)>;

    System(KQSymbolTable& globals, std::int64_t documentNumber) : documentNumber_(documentNumber) {
        // Prototype lists have no length and end with a 0, so each new list needs that entry as
        // its last.
        const std::int16_t none[] = {0};
        const std::int16_t anyArgs[] = {type::kAny, 0};
        const std::int16_t oneInt[] = {type::kInt, 0};
        const std::int16_t oneReal[] = {type::kReal, 0};
        const std::int16_t threeReal[] = {type::kReal, type::kReal, type::kReal, 0};
        const std::int16_t wireArgs[] = {type::kReal, type::kReal, type::kReal,
                                         type::kReal, type::kReal, type::kReal,
                                         type::kReal, type::kInt,  0};
        // The callables capture this, so a System must stay where it was built: a copy would hold
        // callables that still act on the original.
        add(globals, "printf", type::kInt, anyArgs, [this](const ArgList& a) {
            const std::string text = formatPrintf(a);
            if (printHook) {
                printHook(text);
            } else {
                output += text;
            }
            return KQValue::valueWithInt(1);
        });
        // -1 tells a missing stack apart from a stack whose element list is empty, which gives 0.
        add(globals, "elementCount", type::kInt, none, [this](const ArgList&) {
            return KQValue::valueWithInt(stack ? static_cast<std::int64_t>(stack->geometryElements().size())
                                               : -1);
        });
        // The callable reads a[0] to a[2] without checking the size, and perform does not check it
        // either, so the caller must supply all three.
        add(globals, "vect", type::kVector, threeReal, [](const ArgList& a) {
            return KQValue::vectorWithXYZ(static_cast<float>(a[0].doubleValue()),
                                          static_cast<float>(a[1].doubleValue()),
                                          static_cast<float>(a[2].doubleValue()));
        });
        add(globals, "rotateZ", type::kTransform, oneReal, [](const ArgList& a) {
            return KQValue::valueWithTransform(
                KQTransform::transformWithRotateZ(static_cast<float>(a[0].doubleValue())));
        });
        const std::int16_t oneVector[] = {type::kVector, 0};
        add(globals, "translateTransform", type::kTransform, oneVector, [](const ArgList& a) {
            return KQValue::valueWithTransform(
                KQTransform::transformWithTranslation(a[0].vectorValue().value_or(KQVector())));
        });
        add(globals, "wire", type::kElement, wireArgs, [](const ArgList& a) {
            std::vector<double> n;
            for (const KQValue& v : a) n.push_back(v.doubleValue());
            return KQValue::valueWithElement(std::make_shared<Element>("wire", std::move(n)));
        });
        add(globals, "card", type::kCard, none,
            [](const ArgList&) { return KQValue::valueWithElement(std::make_shared<Element>("card")); });
        add(globals, "sqrt", type::kReal, oneReal,
            [](const ArgList& a) { return KQValue::valueWithDouble(std::sqrt(a[0].doubleValue())); });
        // The raw sample, centred on zero from -0.5 to below 0.5, not a number from 0 to 1.
        add(globals, "rand", type::kReal, none, [this](const ArgList&) {
            return KQValue::valueWithDouble(static_cast<double>(uniform.noiseSample()));
        });
        add(globals, "norm", type::kReal, none,
            [this](const ArgList&) { return KQValue::valueWithDouble(gaussian.noiseSample()); });
        add(globals, "seed", type::kInt, oneInt, [this](const ArgList& a) {
            const auto s = static_cast<std::uint32_t>(saturatingTruncate(a[0].doubleValue()));
            // Both generators get the same seed but keep separate states, so calls to rand do not
            // shift what norm answers next.
            uniform.setRandomSeed(s);
            gaussian.setRandomSeed(s);
            return KQValue::valueWithInt(0);
        });
        // The control() built-ins are entered by the language itself; their selectors land here.
        builtins_["runModel"] = [this](const ArgList&) {
            // runLoops is the number of runs still allowed. With the initial 1, a second call
            // answers 0 without running anything.
            if (runLoops <= 0 || !runModelHook) return KQValue::valueWithInt(0);
            if (!runModelHook()) {
                // A failed run uses up the whole budget, so a script that loops on runModel stops
                // instead of trying again.
                runLoops = 0;
                return KQValue::valueWithInt(0);
            }
            --runLoops;
            return KQValue::valueWithInt(1);
        };
        builtins_["vswr"] = [](const ArgList&) { return KQValue::valueWithDouble(99.0); };
        for (const char* name :
             {"feedpointImpedanceReal", "feedpointImpedanceImaginary", "feedpointVoltageReal",
              "feedpointVoltageImaginary", "feedpointCurrentReal", "feedpointCurrentImaginary"}) {
            builtins_[name] = [](const ArgList&) { return KQValue::valueWithDouble(0.0); };
        }
        globals.addObject(KQObject::initWithRealVariable("pi", 3.14159265358979));
        globals.addObject(KQObject::initWithCoaxVariable("RG58", std::make_shared<Coax>(58)));
        globals.addObject(KQObject::initAsNil("nil"));
    }

    // Differs from the initial 0.0, so a caller can tell that the reset took place.
    void resetFarFieldDisplacement() override { farFieldDisplacement = 999.5; }
    void setHasFrequencyDependentNetwork(bool d) override { frequencyDependentNetwork = d; }
    void setModelName(const char* name) override {
        // Only a null name gets the default; an empty one stays empty. Longer names are cut to 256
        // characters.
        modelName = name ? std::string(name).substr(0, 256) : "miniKalvor";
    }

    KQValue perform(const std::string& selector, const ArgList& args, const Prototypes&) override {
        // Logged before the lookup, so selectors with no callable appear in the list too; those
        // answer a default KQValue.
        calls.push_back(selector);
        auto it = builtins_.find(selector);
        return it == builtins_.end() ? KQValue() : it->second(args);
    }

    std::function<void(const std::string&)> printHook;  // where printf goes, when set
    // Not owned: whoever sets it has to keep the stack alive for as long as scripts may call
    // elementCount.
    const RuntimeStack* stack = nullptr;                // the run's context, for elementCount()
    std::string output;                                 // what printf printed
    std::vector<std::string> calls;                     // selectors in call order
    std::function<bool()> runModelHook;
    std::int64_t runLoops = 1;
    double farFieldDisplacement = 0.0;
    bool frequencyDependentNetwork = true;
    std::string modelName;
    UniformNoise uniform;
    GaussianNoise gaussian;
    std::int64_t documentNumber() const { return documentNumber_; }

  private:
    void add(KQSymbolTable& globals, const char* name, TypeCode t, const std::int16_t* prototypes,
             Builtin fn) {
        // The name serves as both symbol and selector, which is what lets perform find the
        // callable stored in the next step. The control() entries skip this function and so add no
        // symbol here.
        globals.addObject(std::make_shared<KQFunctionObject>(name, t, name, prototypes));
        builtins_[name] = std::move(fn);
    }

    std::int64_t documentNumber_;
    std::map<std::string, Builtin> builtins_;
};

inline KQSystemFactory factory() {
    // Each call builds a fresh System and hands it out as its base type. The driver casts it back
    // with static_pointer_cast, which checks nothing, so this must go on returning a System or a
    // class derived from it.
    return [](KQSymbolTable& globals, std::int64_t documentNumber) -> std::shared_ptr<KQSystem> {
        return std::make_shared<System>(globals, documentNumber);
    };
}

}  // namespace kq::standin
