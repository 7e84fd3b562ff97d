// Steps shared by the run controllers (see model_run_steps.hpp).
#include "headless/model_run_steps.hpp"

#include "language/symbol.hpp"

namespace kq {

// Finds a program's functions by name, prepares the system and the stack for a model run, and
// moves summary figures and wire records out of a finished one. The functions keep no state and
// work only on the objects passed in. The order matters: prepareModelRun() comes before model()
// executes, resetRunFigures() before the deck is written, and copySummary() once the summary has
// been computed.
std::shared_ptr<KQFunctionObject> functionNamed(const KQCompiler& compiler, const char* name) {
    return std::dynamic_pointer_cast<KQFunctionObject>(compiler.symbolTable()->containsIdent(name));
}

void prepareModelRun(const KQCompiler& compiler, RuntimeStack& stack, KQModelSystem& system,
                     std::int64_t engine) {
    const KQFunction* node = compiler.modelFunction();
    // A program without a model() node passes a null name.
    system.setModelName(node ? node->modelName().c_str() : nullptr);
    stack.setGeometryElements({});
    system.radialScreen()->useQIRRadials.store(false);
    system.clearAbort();
    system.clearRadialsAndPlots();
    system.setRunEngine(engine);
}

void resetRunFigures(QIRInformation& figures) {
    for (double* figure :
         {&figures.directivity, &figures.maxGain, &figures.azimuthAngleAtMaxGain,
          &figures.elevationAngleAtMaxGain, &figures.frontToBackRatio, &figures.frontToRearRatio})
        *figure = 0.0;
}

void copySummary(const kalvor::RunInformation& record, QIRInformation& figures) {
    // All eight fields are overwritten, including the average gain and the efficiency that
    // resetRunFigures() leaves alone.
    figures.directivity = record.directivity();
    figures.maxGain = record.maxGain();
    figures.averageGain = record.averageGain();
    figures.efficiency = record.efficiency();
    figures.azimuthAngleAtMaxGain = record.azimuthAngleAtMaxGain();
    figures.elevationAngleAtMaxGain = record.elevationAngleAtMaxGain();
    figures.frontToBackRatio = record.frontToBackRatio();
    figures.frontToRearRatio = record.frontToRearRatio();
}

std::vector<Exception> exceptionRecords(const RuntimeStack& stack) {
    std::vector<Exception> out;
    for (const auto& e : stack.exceptions()) {
        // Null entries are skipped, so the result can be shorter than the stack's list.
        if (e) out.push_back(*e);
    }
    return out;
}

}  // namespace kq
