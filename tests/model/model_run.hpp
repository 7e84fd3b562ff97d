#pragma once
// A model run driven straight from C++: a compile's globals with the real library in
// them, a run context, and call(), which calls a built-in by its KQ name the way the
// interpreter does (through the symbol's selector and prototype; an element or card
// result joins the run's geometry elements). Decks come out with a fixed date so they
// can be compared with expected decks.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "language/runtime_stack.hpp"
#include "language/symbol.hpp"
#include "language/symbol_table.hpp"
#include "model/deck_generator.hpp"
#include "model/model_system.hpp"

namespace kq::testing {

inline KQValue num(double x) { return KQValue::valueWithDouble(x); }
inline KQValue whole(std::int64_t i) { return KQValue::valueWithInt(i); }

class ModelRun {
  public:
    explicit ModelRun(std::int64_t documentNumber = 1)
        : globals(64, nullptr),
          system(std::make_shared<KQModelSystem>(globals, documentNumber)),
          stack(std::make_shared<RuntimeStack>()) {
        stack->setSystem(system);
        system->setRuntimeStack(stack);
    }

    // Calls the built-in named name with the given argument values.
    KQValue call(const std::string& name, std::vector<KQValue> args = {}) {
        const SymbolPtr symbol = globals.containsIdent(name);
        EXPECT_TRUE(symbol && symbol->symClass() == symclass::kBuiltin) << name;
        const auto* builtin = dynamic_cast<const KQFunctionObject*>(symbol.get());
        if (builtin == nullptr) return KQValue();
        const KQValue v =
            system->perform(builtin->selector(), args,
                            KQFunctionObject::arrayWithPrototypes(builtin->argPrototypes().data()));
        if ((builtin->type() == type::kElement || builtin->type() == type::kCard) && v.elementValue()) {
            stack->appendGeometryElement(v.elementValue());
        }
        return v;
    }

    // wire(x1, y1, z1, x2, y2, z2, radius, segments)
    KQValue wire(double x1, double y1, double z1, double x2, double y2, double z2, double r, std::int64_t n) {
        return call("wire", {num(x1), num(y1), num(z1), num(x2), num(y2), num(z2), num(r), whole(n)});
    }

    // The deck of the run written to path, with a fixed date card.
    std::vector<std::string> deck(const std::string& path, std::int64_t engine = 0,
                                  bool* accepted = nullptr) {
        DeckOptions options;
        options.engine = engine;
        options.timestamp = "2026-01-01 12:00";
        KQDeck generator(path, options);
        const bool ok = generator.generateDeck(*stack);
        if (accepted != nullptr) *accepted = ok;
        return generator.hollerithArray();
    }

    KQSymbolTable globals;
    std::shared_ptr<KQModelSystem> system;
    std::shared_ptr<RuntimeStack> stack;
};

inline std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The whole file at path as one string (empty when it cannot be read).
inline std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string fixture(const std::string& name) {
    return std::string(KALVOR_FIXTURES) + "/model/" + name;
}

// A scratch file of this test process: suites of several checkouts may run at once on one
// machine, and two processes writing one name would read each other's decks.
inline std::string scratchPath(const std::string& name) {
    return ::testing::TempDir() + "kalvor_model_" + std::to_string(::getpid()) + "_" + name;
}

}  // namespace kq::testing
