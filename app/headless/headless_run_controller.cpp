// The headless run controller (see headless_run_controller.hpp).

#include "platform/local_time.hpp"
#include "headless/headless_run_controller.hpp"
#include "headless/model_run_steps.hpp"

#include <unistd.h>

#include <cstdio>

#include "language/function_node.hpp"
#include "language/symbol.hpp"
#include "model/application_context.hpp"
#include "model/auxiliary_wire.hpp"
#include "results/output_context.hpp"
#include "results/run_summary.hpp"
#include "solver/solver_entry.hpp"

namespace kq {

// The controller as its stack's host. The stack lives no longer than the controller.
class HeadlessRunController::Host : public KQRunHost {
  public:
    explicit Host(HeadlessRunController& controller) : controller_(controller) {}

    // Messages posted by the compiler or by running code end up in the controller's own log, next
    // to its engine messages.
    void postErrorMessage(const std::string& message) override { controller_.postErrorMessage(message); }
    const QIRInformation* qirResults() const override { return &controller_.qirResults_; }
    // Control code reaches the controller again through this call: execute() is still inside
    // runBlock() when runModel() starts.
    bool runModel() override { return controller_.runModel(); }
    // Returns a copy, so a list already handed out does not change when the next run clears
    // feedpoints_.
    std::vector<FeedpointInfo> feedpoints() const override { return controller_.feedpoints_; }
    void appendToOutputView(const std::string& text) override {
        if (controller_.options_.output) {
            controller_.options_.output(text);
        } else {
            std::fwrite(text.data(), 1, text.size(), stdout);
        }
    }

  private:
    HeadlessRunController& controller_;
};

HeadlessRunController::HeadlessRunController(const std::string& text, const std::string& sourcePath,
                                             HeadlessRunOptions options)
    : options_(std::move(options)),
      sourcePath_(sourcePath),
      host_(std::make_shared<Host>(*this)),
      stack_(std::make_shared<RuntimeStack>()) {
    // Built in the body and not in the initializer list: the compiler may post messages through
    // host_ while it preprocesses, and postErrorMessage() needs options_ and logMessages_ to be
    // constructed by then.
    compiler_ = std::make_unique<KQCompiler>(text, ApplicationContext::sharedInstance().takeDocumentNumber(),
                                             KQModelSystem::factory(), sourcePath, host_);
    system_ = std::dynamic_pointer_cast<KQModelSystem>(compiler_->system());
    // Both always run, as in the application.
    const bool precompiled = compiler_->precompile();
    // compile() stands first in the condition so that it runs even when precompiled is false. A
    // true compiled_ also guarantees a non-null system_, which execute() and runModel() rely on.
    compiled_ = compiler_->compile() && precompiled && system_ != nullptr;
    stack_->setSourcePath(sourcePath);
    stack_->setSystem(compiler_->system());
    stack_->setHost(host_);
    if (system_) system_->setRuntimeStack(stack_);
    deckPath_ = options_.deckPath;
}

HeadlessRunController::~HeadlessRunController() {
    // Members are destroyed only after this body, so the compiler, the system and the host still
    // exist while the stack is cleared.
    stack_->clearAfterRun();
    if (!scratch_.empty()) {
        // The error_code overload does not throw, so a folder that cannot be removed is left
        // behind silently. A deck path given in the options leaves scratch_ empty, and that deck
        // stays on disk.
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
    }
}

std::vector<std::string> HeadlessRunController::compileErrors() const {
    std::vector<std::string> out;
    for (const KQError& e : compiler_->parseErrors()) {
        out.push_back((e.file().empty() ? std::string() : e.file() + " ") + "line " +
                      std::to_string(e.fileLine()) + ": " + e.string());
    }
    return out;
}

void HeadlessRunController::postErrorMessage(const std::string& message) {
    logMessages_.push_back(message);
    if (options_.log) options_.log(message);
}

bool HeadlessRunController::execute() {
    if (!compiled_) return false;
    system_->clearAbort();
    system_->setRunLoops(0);
    system_->setKeepDataBetweenModelRuns(false);
    modelRuns_ = 0;
    const auto control = functionNamed(*compiler_, "control");
    if (control) {
        system_->setRunLoops(kRunLoops);
        // While this is set, runModel() solves its deck even when solveModelRun is false.
        inControl_ = true;
        control->runBlock(*stack_);
        inControl_ = false;
        // True means that control() was run, not that it succeeded; runtime errors are read from
        // the stack.
        return true;
    }
    return runModel();
}

bool HeadlessRunController::runModel() {
    const auto model = functionNamed(*compiler_, "model");
    if (!compiled_ || !model) {
        std::printf("did not find model function?\n");
        return false;
    }
    // One engine for the whole model run: the elements, the deck and the solve agree.
    engine_ = options_.engine;
    prepareModelRun(*compiler_, *stack_, *system_, engine_);
    model->runBlock(*stack_);
    // The deck comes after model() because it is generated from what that call left on the stack.
    // Until then feedpoints_ and qirResults_ still hold the earlier run's results, so model() can
    // read them.
    dispatchDeck(inControl_ || options_.solveModelRun);
    // Counts runs of model(), including those whose deck was not written or not solved.
    ++modelRuns_;
    return true;
}

void HeadlessRunController::dispatchDeck(bool solve) {
    // After a runtime error no deck is written, and the figures, the feedpoints and lastDeck_ stay
    // as they were.
    if (stack_->errorCount() != 0) return;
    resetRunFigures(qirResults_);
    feedpoints_.clear();
    if (deckPath_.empty()) {
        char pattern[] = "/tmp/kq-run-XXXXXX";  // a private folder, not a guessable name
        // mkdtemp() overwrites the X characters in place, so the pattern has to be a writable
        // array. This happens once per controller: deckPath_ is then set, and later runs write to
        // the same path.
        if (mkdtemp(pattern) == nullptr) {
            stack_->appendError("The card deck could not be written: no scratch folder.");
            return;
        }
        scratch_ = pattern;
        deckPath_ = (scratch_ / "model.deck").string();
    }
    DeckOptions deckOptions;
    deckOptions.engine = engine_;
    deckOptions.request3d = ApplicationContext::sharedInstance().enabled3d();
    deckOptions.timestamp = options_.timestamp;
    KQDeck deck(deckPath_, deckOptions);
    const bool generated = deck.generateDeck(*stack_);
    // Kept before the checks below, so lastDeck() shows the cards even when generation reported
    // errors or no solve was asked for.
    lastDeck_ = deck.hollerithArray();
    // Errors found while the cards were written (a tapered wire cut too fine) stop it too.
    if (!generated || stack_->errorCount() != 0 || !solve) return;
    dispatchEngine();
}

void HeadlessRunController::dispatchEngine() {
    if (engine_ == ApplicationContext::kExternalEngine) {
        // Said once per execution, not once per model run of a loop.
        if (!externalEngineNoted_) {
            postErrorMessage(
                "The deck was written for qir42; this driver solves decks with the in-process solver only.");
        }
        externalEngineNoted_ = true;
        return;
    }
    const std::string listingPath = deckPath_ + ".listing";
    const int status = system_->useQuadPrecision()
                           ? qir2c::ext::solver_run(deckPath_.c_str(), listingPath.c_str(), 4)
                           : qir2c::dbl::solver_run(deckPath_.c_str(), listingPath.c_str(), 4);
    // On failure the feedpoints stay empty and the pattern figures stay 0, because dispatchDeck()
    // cleared them before the deck was written.
    if (status != 0) {
        ++engineFailures_;
        postErrorMessage("Engine returned error code: " + std::to_string(status));
        return;
    }
    const std::vector<Exception> exceptions = exceptionRecords(*stack_);
    const auto listing =
        kalvor::OutputContext::create(sourcePath_, deckPath_, listingPath, sourcePath_, exceptions, {});
    // Only the first group of feedpoints is kept. The list may be empty or its first entry null,
    // and both are tested before the loop.
    if (!listing->arrayOfFeedpoints().empty() && listing->arrayOfFeedpoints().front()) {
        for (const kalvor::Feedpoint& f : *listing->arrayOfFeedpoints().front())
            feedpoints_.push_back(*f.info());
    }
    // The summary's figures, as the output window would file them for the run.
    const auto record = std::make_shared<kalvor::RunInformation>();
    // The record is attached before runSummary() so that the figures computed there are in it when
    // copySummary() reads it.
    listing->setRunInfo(record);
    kalvor::runSummary(*listing, engine_, 50.0, platform::localTimeNow());
    copySummary(*record, qirResults_);
    ++solvedRuns_;
}

}  // namespace kq
