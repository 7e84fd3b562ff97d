// The run controller of a model document (see run_controller.hpp).
#include "shell/run_controller.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "model/application_context.hpp"
#include "model/deck_generator.hpp"
#include "headless/model_run_steps.hpp"
#include "platform/gui/main_thread.hpp"
#include "shell/engine_dispatcher.hpp"
#include "shell/external_engine.hpp"
#include "shell/listing_errors.hpp"

namespace kalvor {

namespace {

// Carries one document's model from editor text to filed result. runInSeparateThread() fetches the
// text and calls runWorkFlowCompile(), which compiles it and lets execute() run control() or a
// single runModel(). A runModel() that is not cut short goes through dispatchQIR2() for the deck
// and dispatchEngine() for the engine, and its figures stay in members that Host hands to the
// running model. Window calls go to the main thread through onMain(). tryBeginRun() must succeed
// before the thread starts, and finishRun() ends the run.
void post(const std::string& message) { kq::ApplicationContext::sharedInstance().postErrorMessage(message); }

// The deck must be a file of our own in the run directory: made here, never through a link.
bool makeRunFile(const std::string& path) {
    // O_TRUNC empties the deck an earlier run left under the same name; mode 0600 counts only when
    // the file is created.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        post("The card deck " + path + " could not be made: " + std::strerror(errno));
        return false;
    }
    ::close(fd);
    return true;
}

}  // namespace

// The controller as its stack's run host; the stack dies with the controller.
class KQBase::Host : public kq::KQRunHost {
  public:
    explicit Host(KQBase& base) : base_(base) {}
    void postErrorMessage(const std::string& message) override { post(message); }
    const kq::QIRInformation* qirResults() const override { return &base_.qirResults_; }
    bool runModel() override { return base_.runModel(); }
    std::vector<kq::FeedpointInfo> feedpoints() const override { return base_.feedpoints_; }
    void appendToOutputView(const std::string& text) override {
        base_.onMain([&text](RunHooks& h) { h.appendToOutputView(text); }, true);
    }

  private:
    KQBase& base_;
};

KQBase::KQBase(EngineDispatcher& dispatcher, std::int64_t documentNumber)
    : dispatcher_(dispatcher),
      documentNumber_(documentNumber),
      stack_(std::make_shared<kq::RuntimeStack>()),
      host_(std::make_shared<Host>(*this)) {
    stack_->setHost(host_);
}

KQBase::~KQBase() { stack_->clearAfterRun(); }

std::shared_ptr<kq::KQModelSystem> KQBase::system() const {
    std::lock_guard lock(systemMutex_);
    // A counted copy lets Stop raise the abort flag even while releaseCompiler() drops the
    // library.
    return system_;
}

// hooks_ is tested inside the main-thread call, since the window may detach before its turn comes.
// With wait the call may borrow the caller's locals; without it the call outlives the caller and
// must capture by value.
void KQBase::onMain(const std::function<void(RunHooks&)>& call, bool wait) {
    if (wait) {
        platform::runOnMainSync([&] {
            if (hooks_) call(*hooks_);
        });
        return;
    }
    // The controller stays alive until the posted call has run.
    auto self = shared_from_this();
    platform::runOnMainAsync([self, call] {
        if (self->hooks_) call(*self->hooks_);
    });
}

bool KQBase::tryBeginRun() {
    bool expected = false;
    // Only the winner of the exchange lowers the stop flag, so a refused second Run cannot cancel
    // a Stop given to the active one.
    if (!running_.compare_exchange_strong(expected, true)) return false;
    stopFlag_.store(false);
    return true;
}

void KQBase::stop() {
    // The flag goes up before the library is looked up. If there is no library yet, execute()
    // finds the flag later; if execute() has already read it, its clearAbort() is past and cannot
    // undo this setAbort().
    stopFlag_.store(true);
    if (const auto system = this->system()) system->setAbort();
}

void KQBase::runInSeparateThread() {
    std::string source;
    onMain([&source](RunHooks& h) { source = h.listingInput(); }, true);
    runWorkFlowCompile(true, true, true, true, source);
    // A Stop the user gave is no failure: one quiet line where the model prints.
    if (stopFlag_.load()) onMain([](RunHooks& h) { h.appendToOutputView("Run stopped.\n"); }, true);
    onMain([](RunHooks& h) { h.runFinished(); }, true);
    finishRun();
}

int KQBase::runWorkFlowCompile(bool compile, bool execute, bool allowLoops, bool runQIR,
                               const std::string& source) {
    const auto progress = [this](bool on) { onMain([on](RunHooks& h) { h.setProgress(on); }, false); };
    const auto showStop = [this](bool on) { onMain([on](RunHooks& h) { h.displayStop(on); }, true); };
    if (!compile) {
        releaseCompiler();
        progress(false);
        return 0;
    }
    progress(true);
    compiler_ = std::make_unique<kq::KQCompiler>(source, documentNumber_, kq::KQModelSystem::factory(),
                                                 stack_->sourcePath(), host_);
    {
        std::lock_guard lock(systemMutex_);
        system_ = std::dynamic_pointer_cast<kq::KQModelSystem>(compiler_->system());
    }
    kq::ApplicationContext::sharedInstance().setCurrentKQSystem(compiler_->system());
    const bool precompiled = compiler_->precompile();
    const bool compiled = compiler_->compile();
    if (!compiled || !precompiled || !system_) {
        // The listing takes its error marks from compiler_, so it must be made before
        // releaseCompiler().
        outputListing();
        progress(false);
        releaseCompiler();
        return 1;
    }
    showStop(true);
    // Only a program with neither control() nor model() ends here; run-time and engine errors
    // still give 0.
    if (execute && !this->execute(runQIR, allowLoops)) {
        showStop(false);
        progress(false);
        releaseCompiler();
        return 2;
    }
    outputListing();
    showStop(false);
    releaseCompiler();
    progress(false);
    return 0;
}

void KQBase::releaseCompiler() {
    compiler_.reset();
    {
        std::lock_guard lock(systemMutex_);
        system_.reset();
    }
    stack_->clearAfterRun();
}

bool KQBase::execute(bool runQIR, bool allowLoops) {
    kq::KQModelSystem& system = *system_;
    system.clearAbort();
    // Without this, the clearAbort() above would wipe out a Stop given during the compile.
    if (stopFlag_.load()) system.setAbort();
    system.setRunLoops(0);
    stack_->setSystem(compiler_->system());
    system.setRuntimeStack(stack_);
    sendCardToQIR_ = runQIR;
    runModelCount_ = 0;
    errorsPosted_ = 0;
    system.setKeepDataBetweenModelRuns(false);
    if (const auto control = kq::functionNamed(*compiler_, "control")) {
        system.setRunLoops(allowLoops ? kRunLoops : 1);
        control->runBlock(*stack_);
        return true;
    }
    return runModel();
}

bool KQBase::runModel() {
    const auto model = compiler_ ? kq::functionNamed(*compiler_, "model") : nullptr;
    if (!model || !system_) {
        std::printf("did not find model function?\n");
        std::fflush(stdout);
        return false;
    }
    // One reading serves prepareModelRun(), the deck options and dispatchEngine(), so a change of
    // engine during the run cannot send a deck made for one engine to another.
    engine_ = kq::ApplicationContext::sharedInstance().engine();
    stack_->setSystem(compiler_->system());
    kq::prepareModelRun(*compiler_, *stack_, *system_, engine_);
    // prepareModelRun lowered the library's flag; a Stop already given still holds.
    if (stopFlag_.load()) system_->setAbort();
    model->runBlock(*stack_);
    // A model run cut short has no whole model to write.
    if (!stopFlag_.load() && !system_->abort()) dispatchQIR2();
    // Counted after the dispatch, because processQIR2Output() takes a count of 0 as the first run.
    // The true returned next means that model() was run; the result of dispatchQIR2() is not
    // passed on.
    ++runModelCount_;
    return true;
}

void KQBase::reportRuntimeErrors() {
    const std::vector<std::string> errors = stack_->errors();
    // errorsPosted_ is the index of the first error not yet in the log: with 2 posted and 5 on the
    // stack, entries 2, 3 and 4 go out and it becomes 5.
    for (std::size_t i = errorsPosted_; i < errors.size(); ++i) post(errors[i]);
    errorsPosted_ = std::max(errorsPosted_, errors.size());
}

bool KQBase::dispatchQIR2() {
    if (stack_->errorCount() != 0) {
        reportRuntimeErrors();
        return false;
    }
    kq::resetRunFigures(qirResults_);
    // Cleared ahead of the deck and the engine, so a failure in either leaves no feedpoints of the
    // previous run for control() to read.
    feedpoints_.clear();
    const auto& runs = dispatcher_.runDirectory();
    if (!runs) {
        post("There is no run directory for the card deck.");
        return false;
    }
    inputPath_ = runs->deckPath(documentNumber_);
    outputPath_ = runs->listingPath(documentNumber_);
    for (const std::string* path : {&inputPath_, &outputPath_}) {
        if (const auto problem = runPathProblem(*path)) {
            post(*problem);
            return false;
        }
    }
    if (!makeRunFile(inputPath_)) return false;
    kq::DeckOptions options;
    options.engine = engine_;
    options.request3d = kq::ApplicationContext::sharedInstance().enabled3d();
    kq::KQDeck deck(inputPath_, options);
    const bool generated = deck.generateDeck(*stack_);
    // The cards are kept even when generation failed or no engine is to run, since
    // outputHollerithToFile() writes from this array and not from the deck file.
    hollerithArray_ = deck.hollerithArray();
    if (!generated || stack_->errorCount() != 0) {
        reportRuntimeErrors();
        return true;
    }
    if (!sendCardToQIR_) return true;
    dispatchEngine();
    return dispatcher_.runInfo()->errorCode() == 0;
}

void KQBase::dispatchEngine() {
    const EngineRun run =
        dispatcher_.runQIREngine(inputPath_, outputPath_, stack_->sourcePath(), system_->useQuadPrecision(),
                                 engine_, documentNumber_, &stopFlag_);
    // The engine ended because the user stopped it: nothing to report or file.
    if (run.status != 0 && stopFlag_.load()) return;
    if (run.status == kEngineMissing) {
        post("QIR engine not found");
        return;
    }
    if (run.status != 0) {
        // The reason is in the listing, which lives in the private run directory.
        post("Engine returned error code: " + std::to_string(run.status) +
             listingErrorText(readListingErrors(outputPath_)));
        return;
    }
    const CleanRunReport report =
        reportCleanRun(outputPath_, engine_ == kq::ApplicationContext::kExternalEngine);
    if (!report.message.empty()) post(report.message);
    if (!report.hasResult) return;
    // The record and the output window are the main thread's: the figures come back by value.
    kq::QIRInformation figures = qirResults_;
    std::vector<kq::FeedpointInfo> points;
    // The run thread waits here, so the references to its locals stay valid. The members are
    // assigned afterwards on the run thread, not in the main-thread call.
    platform::runOnMainSync([&] { processQIR2Output(figures, points); });
    qirResults_ = figures;
    feedpoints_ = std::move(points);
}

void KQBase::processQIR2Output(kq::QIRInformation& figures, std::vector<kq::FeedpointInfo>& points) {
    // With data kept between runs, counts 0, 1 and 2 give true, false, false; without it all three
    // give true.
    const bool resetContext = runModelCount_ == 0 || !system_->keepDataBetweenModelRuns();
    const std::string source = stack_->sourcePath();
    dispatcher_.displayQIROutput(source, inputPath_, outputPath_, source, kq::exceptionRecords(*stack_),
                                 resetContext, system_->azimuthPlotRotation(), engine_);
    const RunInformation& record = *dispatcher_.runInfo();
    kq::copySummary(record, figures);
    if (const auto array = record.feedpointArray()) {
        for (const Feedpoint& f : *array) points.push_back(*f.info());
    }
}

void KQBase::outputListing() {
    onMain(
        [this](RunHooks& h) {
            std::vector<ListingError> errors;
            // The run thread is blocked in onMain() meanwhile, so compiler_ cannot be released
            // during the loop. With no compiler the listing is made without errors.
            if (compiler_) {
                for (const kq::KQError& e : compiler_->parseErrors())
                    errors.push_back({e.file().empty() ? e.fileLine() : e.line(), e.string()});
            }
            const SourceListing listing = makeSourceListing(h.listingInput(), errors);
            h.outputListing(listing);
            if (listing.hasErrors) h.makeListingViewVisible();
        },
        true);
}

bool KQBase::outputHollerithToFile(const std::string& path) const {
    if (hollerithArray_.empty()) {
        post("Error found in the interpreter. The Hollerith card deck is not created.");
        return false;
    }
    QSaveFile file(QString::fromStdString(path));
    bool ok = file.open(QIODevice::WriteOnly);
    for (const std::string& card : hollerithArray_) {
        if (!ok) break;
        ok = file.write(card.data(), static_cast<qint64>(card.size())) == static_cast<qint64>(card.size()) &&
             file.write("\n", 1) == 1;
    }
    // After a failed or short write commit() is not called, and QSaveFile leaves an earlier file
    // at this path as it was.
    if (!ok || !file.commit()) {
        post("The card deck could not be written to " + path + ": " + file.errorString().toStdString());
        return false;
    }
    return true;
}

}  // namespace kalvor
