#pragma once
// KQBase: the run controller of one model document. One workflow call compiles the
// document's text, runs control() (each runModel() is one model run) or model() once,
// writes each model run's deck into the private run directory, runs it through the
// engine dispatcher and files the listing in the output window; the summary of the shown
// run comes back as the document's QIRInformation, which control() reads.
//
// Ownership and threads: the controller is shared (std::shared_ptr) between its window
// and the run thread, so it outlives both; it never holds a widget. The window's hooks
// are attached and detached on the main thread and called there only (through
// runOnMainSync / runOnMainAsync), so a closed window is simply no longer called. The
// controller is its stack's run host: built-ins of a run reach this document only.
//
// The run lock is an atomic flag: the main thread sets it by compare-exchange before it
// starts a run thread, the run thread clears it as its last act. Stop raises the
// library's abort flag and the run's own stop flag, which the in-process solver and a
// qir42 child obey (status 15); a model run stopped early writes no deck.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "language/compiler.hpp"
#include "language/runtime_stack.hpp"
#include "model/model_element.hpp"
#include "model/model_system.hpp"
#include "model/run_host.hpp"
#include "shell/source_listing.hpp"

namespace kalvor {

class EngineDispatcher;

// The user-interface side of a document; every call comes on the main thread.
class RunHooks {
  public:
    virtual ~RunHooks() = default;
    virtual void outputListing(const SourceListing& listing) = 0;
    virtual void makeListingViewVisible() = 0;
    virtual void setProgress(bool running) = 0;
    virtual void displayStop(bool shown) = 0;
    virtual void appendToOutputView(const std::string& text) = 0;
    // The editor's current text.
    virtual std::string listingInput() = 0;
    // The run thread is done: bring the window up, enable Run.
    virtual void runFinished() = 0;
};

class KQBase : public std::enable_shared_from_this<KQBase> {
  public:
    static constexpr std::int64_t kRunLoops = 20000;

    KQBase(EngineDispatcher& dispatcher, std::int64_t documentNumber);
    virtual ~KQBase();
    KQBase(const KQBase&) = delete;
    KQBase& operator=(const KQBase&) = delete;

    // Workflow: 0 done, 1 compile errors, 2 execution did not run.
    int runWorkFlowCompile(bool compile, bool execute, bool allowLoops, bool runQIR,
                           const std::string& source);
    // The body of a model run's thread: capture the text, run the workflow, hand back.
    void runInSeparateThread();

    // Main thread: takes the run flag (false: a run is active); the run thread gives it back.
    bool tryBeginRun();
    bool running() const { return running_.load(); }
    // Gives the run flag back (the run thread's last act, or a run that never started).
    void finishRun() { running_.store(false); }
    // Main thread: stops a run in progress.
    void stop();

    // Main thread only.
    void attachHooks(RunHooks* hooks) { hooks_ = hooks; }
    void detachHooks() { hooks_ = nullptr; }

    // Writes the cards of the last generated deck (atomically). False after posting why.
    bool outputHollerithToFile(const std::string& path) const;

    std::int64_t documentNumber() const { return documentNumber_; }
    std::string sourcePath() const { return stack_->sourcePath(); }
    void setSourcePath(const std::string& path) { stack_->setSourcePath(path); }
    const std::string& inputPath() const { return inputPath_; }
    const std::string& outputPath() const { return outputPath_; }
    const kq::Cards& hollerithArray() const { return hollerithArray_; }
    void clearHollerithArray() { hollerithArray_.clear(); }
    const kq::QIRInformation& qirResults() const { return qirResults_; }
    const std::vector<kq::FeedpointInfo>& feedpoints() const { return feedpoints_; }
    std::int64_t runModelCount() const { return runModelCount_; }
    const std::shared_ptr<kq::RuntimeStack>& stack() const { return stack_; }
    // The library of the compile in progress (none between runs).
    std::shared_ptr<kq::KQModelSystem> system() const;

    bool execute(bool runQIR, bool allowLoops);
    bool runModel();

  private:
    class Host;

    bool dispatchQIR2();
    void dispatchEngine();
    void processQIR2Output(kq::QIRInformation& figures, std::vector<kq::FeedpointInfo>& feedpoints);
    void outputListing();
    void reportRuntimeErrors();
    void releaseCompiler();
    void onMain(const std::function<void(RunHooks&)>& call, bool wait);

    EngineDispatcher& dispatcher_;
    const std::int64_t documentNumber_;
    std::shared_ptr<kq::RuntimeStack> stack_;
    std::shared_ptr<Host> host_;
    std::unique_ptr<kq::KQCompiler> compiler_;
    mutable std::mutex systemMutex_;  // system_ is read by Stop on the main thread
    std::shared_ptr<kq::KQModelSystem> system_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopFlag_{false};
    RunHooks* hooks_ = nullptr;  // main thread only
    std::int64_t runModelCount_ = 0;
    std::int64_t engine_ = 0;  // latched per model run
    bool sendCardToQIR_ = true;
    std::size_t errorsPosted_ = 0;  // run-time errors already in the error log
    std::string inputPath_;
    std::string outputPath_;
    kq::Cards hollerithArray_;
    kq::QIRInformation qirResults_;
    std::vector<kq::FeedpointInfo> feedpoints_;
};

}  // namespace kalvor
