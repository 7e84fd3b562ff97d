// Registration of the built-in catalogue and the named constants into a compile's globals.

#include <gtest/gtest.h>

#include <set>

#include "model/builtin_catalogue.hpp"
#include "model/coax_type.hpp"
#include "model_run.hpp"

namespace kq {
namespace {

using testing::ModelRun;
using testing::num;

// Looks a global up by name and copies its stored argument types, closing 0 included. An unknown
// name and a symbol that is not a function object both give an empty vector, because the cast
// yields null in either case.
std::vector<std::int16_t> prototypeOf(const KQSymbolTable& globals, const std::string& name) {
    const auto f = std::dynamic_pointer_cast<KQFunctionObject>(globals.containsIdent(name));
    if (!f) return {};
    return {f->argPrototypes().begin(), f->argPrototypes().end()};
}

// Walks the whole global table, so a built-in registered twice under one name is caught as well as
// a wrong total. The count is pinned: adding or removing a built-in means changing it here too.
TEST(BuiltinTable, EveryBuiltinIsRegisteredOnceAndControlOnlyOnesAreNot) {
    ModelRun run;
    std::size_t builtins = 0;
    std::set<std::string> names;
    for (const SymbolPtr& s : run.globals.actualArray()) {
        if (s->symClass() == symclass::kBuiltin) {
            ++builtins;
            // insert() reports false in its second member when the name is already in the set,
            // which is how a duplicate shows up.
            EXPECT_TRUE(names.insert(s->name()).second) << s->name();
        }
    }
    EXPECT_EQ(builtins, 147u);
    // These names must not resolve as globals, so a model cannot call them. runModel can still be
    // performed by its selector, as EveryBuiltinIsBuilt does.
    for (const char* name : {"vswr", "feedpointImpedanceReal", "feedpointCurrentImaginary", "runModel"}) {
        EXPECT_EQ(run.globals.containsIdent(name), nullptr) << name;
    }
}

// Checks three things for a sample of built-ins: the result type, the selector the call is sent
// to, and the argument types in order. Name and selector often differ, as with resistiveLoad and
// lumpedRLoad, and two names may share one selector, as ln and log do.
TEST(BuiltinTable, ResultTypesSelectorsAndPrototypesFollowTheCatalogue) {
    ModelRun run;
    struct Expect {
        const char* name;
        TypeCode result;
        const char* selector;
        std::vector<std::int16_t> prototype;  // without the terminating 0
    };
    using namespace type;
    // An empty prototype stands for a built-in without arguments; its stored form is then just the
    // closing 0.
    const std::vector<Expect> cases = {
        {"wire", kElement, "wire", {kReal, kReal, kReal, kReal, kReal, kReal, kReal, kInt}},
        {"arcCard",
         kElement,
         "arcCard",
         {kReal, kReal, kReal, kReal, kInt, kReal, kReal, kReal, kReal, kReal, kReal}},
        {"multiplePatchCard",
         kElement,
         "multiplePatchCard",
         {kInt, kInt, kReal, kReal, kReal, kReal, kReal, kReal, kReal, kReal, kReal, kReal, kReal, kReal,
          kReal, kReal, kReal}},
        {"resistiveLoad", kInt, "lumpedRLoad", {kElement, kReal}},
        {"lumpedSeriesTermination", kInt, "seriesRLCTermination", {kElement, kReal, kReal, kReal}},
        {"seriesLoadAtSegments",
         kInt,
         "seriesLoadAtSegments",
         {kElement, kReal, kReal, kReal, kInt, kInt, kInt}},
        {"voltageFeedAtSegment", kInt, "voltageFeedAtSegment", {kElement, kReal, kReal, kInt}},
        {"rightPolarizedIncidentPlaneWave", kInt, "righthandPlaneWave", {kElement, kReal, kReal, kReal}},
        {"networkAtSegments",
         kInt,
         "networkAtSegments",
         {kElement, kInt, kElement, kInt, kReal, kReal, kReal, kReal, kReal, kReal}},
        {"endFedTerminatedCoax",
         kInt,
         "endFedTerminatedCoax",
         {kElement, kInt, kElement, kInt, kCoax, kReal, kReal, kReal, kReal}},
        {"coaxModel", kCoax, "coaxModel", {kReal, kReal, kReal, kReal, kReal, kReal, kReal, kReal}},
        {"frequencySweep", kInt, "frequencySweep", {kReal, kReal, kInt}},
        {"radials", kInt, "radials", {kReal, kReal, kReal, kReal, kReal, kInt}},
        {"ln", kReal, "log", {kReal}},
        {"log", kReal, "log", {kReal}},
        {"abs", kInt, "abs", {kInt}},
        {"freespace", kInt, "freeSpace", {}},
        {"freshWaterGround", kInt, "freshWater", {}},
        {"qirRadials", kInt, "useQIRRadials", {kReal, kReal, kInt}},
        {"printf", kInt, "print", {kAny}},
        {"gwCard", kCard, "gw", {kInt, kInt, kReal, kReal, kReal, kReal, kReal, kReal, kReal}},
        {"exCard", kCard, "ex", {kInt, kInt, kInt, kInt, kReal, kReal, kReal, kReal, kReal, kReal}},
        {"identityTransform", kTransform, "identityTransform", {}},
        {"translateTransform", kTransform, "translateTransform", {kVector}},
        {"wirev", kElement, "wirev", {kTransform, kVector, kVector, kReal, kInt}},
        {"vect", kVector, "vect", {kReal, kReal, kReal}},
        {"rand", kReal, "rand", {}},
    };
    for (const Expect& e : cases) {
        const auto f = std::dynamic_pointer_cast<KQFunctionObject>(run.globals.containsIdent(e.name));
        // Stops the test here on a missing name, since the pointer is dereferenced on the next
        // lines.
        ASSERT_TRUE(f) << e.name;
        EXPECT_EQ(f->type(), e.result) << e.name;
        EXPECT_EQ(f->selector(), e.selector) << e.name;
        // The table leaves out the closing 0, so it is added before comparing. For ln the expected
        // list becomes {kReal, 0}.
        std::vector<std::int16_t> expected = e.prototype;
        expected.push_back(0);
        const auto stored = prototypeOf(run.globals, e.name);
        // Compares only as many stored entries as are expected, so whatever follows the closing 0
        // does not matter. The 0 itself is compared, so an extra argument in the stored prototype
        // fails the test. The slice needs the stored prototype to be at least this long.
        EXPECT_EQ(
            std::vector<std::int16_t>(stored.begin(), stored.begin() + static_cast<long>(expected.size())),
            expected)
            << e.name;
    }
}

TEST(BuiltinTable, NamedConstants) {
    ModelRun run;
    ASSERT_TRUE(run.globals.containsIdent("pi"));
    EXPECT_DOUBLE_EQ(run.globals.containsIdent("pi")->realValue(), 3.141592653589793);
    EXPECT_EQ(run.globals.containsIdent("pi")->type(), type::kReal);
    // The speed of light in metres per microsecond, so dividing it by a frequency in MHz gives a
    // wavelength in metres: 299.792458 / 14.2 is about 21.1 m.
    EXPECT_DOUBLE_EQ(run.globals.containsIdent("c")->realValue(), 299.792458);
    // nil is typed as a transform but holds no transform value, so code that takes a transform has
    // to allow for an empty one.
    const SymbolPtr nil = run.globals.containsIdent("nil");
    ASSERT_TRUE(nil);
    EXPECT_EQ(nil->type(), type::kTransform);
    EXPECT_FALSE(nil->value()->transformValue().has_value());

    std::size_t cables = 0;
    for (const SymbolPtr& s : run.globals.actualArray()) {
        // The class test matters: coaxModel is a global of type kCoax too, since a function's type
        // is its result type, and it must not count as a cable.
        cables += s->type() == type::kCoax && s->symClass() == symclass::kVariable ? 1 : 0;
    }
    EXPECT_EQ(cables, 37u);
    // A sample of constants with the catalogue number each must carry. The number cannot be worked
    // out from the name: RG58 has 8240, while LMR400 has 400.
    for (const auto& [name, number] : std::vector<std::pair<const char*, std::int64_t>>{
             {"RG6", 8215}, {"RG58", 8240}, {"LMR400", 400}, {"Wireman554wet", 2554}, {"JSC1318", 11318}}) {
        const SymbolPtr s = run.globals.containsIdent(name);
        ASSERT_TRUE(s) << name;
        const auto coax = std::dynamic_pointer_cast<KQCoaxType>(s->value()->coaxValue());
        ASSERT_TRUE(coax) << name;
        EXPECT_EQ(coax->catalogueNumber(), number) << name;
    }
}

TEST(BuiltinTable, EveryBuiltinIsBuilt) {
    ModelRun run;
    for (const BuiltinEntry& e : builtinCatalogue()) EXPECT_NE(e.method, nullptr) << e.name;
    // A control() built-in lands in the library by its selector too: without a run host
    // to run model(), runModel() runs nothing and ends the loop budget.
    run.stack->setErrors({});
    // Starts from a budget other than zero, so that the zero read back below proves runModel
    // cleared it.
    run.system->setRunLoops(5);
    // Performs by selector directly, because runModel has no entry in the globals to be called
    // through.
    EXPECT_EQ(run.system->perform("runModel", {}, {}).integerValue(), 0);
    EXPECT_EQ(run.system->runLoops(), 0);
    EXPECT_TRUE(run.stack->errors().empty());
}

// Looks up catalogue entries by selector instead of by name. Where ln and log share the selector,
// the entry named log is the one returned. An unknown selector gives null, so a caller has to
// check before using the result.
TEST(BuiltinTable, LnAndLogAreOneMethod) {
    EXPECT_EQ(builtinForSelector("log")->name, "log");
    EXPECT_EQ(builtinForSelector("freeSpace")->name, "freespace");
    EXPECT_EQ(builtinForSelector("no such selector"), nullptr);
}

}  // namespace
}  // namespace kq
