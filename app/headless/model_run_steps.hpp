#pragma once
// The steps of a model run that every run controller takes the same way: the headless
// one of the kq driver and the application's document controller. Finding control() and
// model(), preparing the library and the stack before model() executes, resetting a
// document's run figures before a deck is written, and copying the summary of a shown
// run back into them.

#include <memory>
#include <vector>

#include "language/compiler.hpp"
#include "language/function_node.hpp"
#include "language/runtime_stack.hpp"
#include "model/auxiliary_wire.hpp"
#include "model/model_system.hpp"
#include "results/run_information.hpp"

namespace kq {

// The symbol `name` of the compiled program when it names a function; none otherwise (a
// global variable called control does not start control()).
std::shared_ptr<KQFunctionObject> functionNamed(const KQCompiler& compiler, const char* name);

// Before model() executes: the model's name, no elements, radial screen off, stop flag
// down, no radials or plots, and the engine latched for the elements and the deck.
void prepareModelRun(const KQCompiler& compiler, RuntimeStack& stack, KQModelSystem& system,
                     std::int64_t engine);

// Before a deck is written: the six figures of the pattern go to 0; average gain and
// efficiency keep their values.
void resetRunFigures(QIRInformation& figures);

// After a run is shown: the eight summary figures in the order the language reads them.
void copySummary(const kalvor::RunInformation& record, QIRInformation& figures);

// The auxiliary-wire records of the run, by value.
std::vector<Exception> exceptionRecords(const RuntimeStack& stack);

}  // namespace kq
