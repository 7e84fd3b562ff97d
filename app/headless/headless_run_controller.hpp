#pragma once
// HeadlessRunController: the run controller of one model without any window, for the kq
// driver and the tests. It compiles the text with the model library, runs control() when
// the program defines it (each runModel() is one model run) and model() once otherwise.
// A model run executes model(), writes the deck for the engine latched at its start and,
// when asked, solves it with the in-process solver and keeps the listing's feedpoints of
// the first frequency for the feedpoint built-ins. It is the run host of its own stack.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "language/compiler.hpp"
#include "language/runtime_stack.hpp"
#include "model/deck_generator.hpp"
#include "model/model_system.hpp"
#include "model/run_host.hpp"

namespace kq {

struct HeadlessRunOptions {
    std::string deckPath;        // every model run's deck; empty: a file in a private scratch folder
    bool solveModelRun = false;  // solve the deck of a model() run; control() runs always solve
    std::int64_t engine = 0;     // ApplicationContext::kInProcessEngine or kExternalEngine
    std::optional<std::string> timestamp;            // the decks' date card; none: now
    std::function<void(const std::string&)> output;  // printf text; none: standard output
    std::function<void(const std::string&)> log;     // error-log messages; none: kept only
};

class HeadlessRunController {
  public:
    static constexpr std::int64_t kRunLoops = 20000;

    HeadlessRunController(const std::string& text, const std::string& sourcePath, HeadlessRunOptions options);
    ~HeadlessRunController();
    HeadlessRunController(const HeadlessRunController&) = delete;
    HeadlessRunController& operator=(const HeadlessRunController&) = delete;

    // Compile errors as "line N: message" (with the file for included text).
    bool compiled() const { return compiled_; }
    std::vector<std::string> compileErrors() const;

    // control() when the program has one, else model() once. False when neither ran.
    bool execute();
    // One model run; false when the program has no model().
    bool runModel();

    const std::vector<FeedpointInfo>& feedpoints() const { return feedpoints_; }
    const QIRInformation& qirResults() const { return qirResults_; }
    const Cards& lastDeck() const { return lastDeck_; }
    const std::string& deckPath() const { return deckPath_; }
    std::int64_t modelRuns() const { return modelRuns_; }
    std::int64_t solvedRuns() const { return solvedRuns_; }
    std::int64_t engineFailures() const { return engineFailures_; }
    // Error-log messages in order (engine failures among them).
    const std::vector<std::string>& logMessages() const { return logMessages_; }
    std::vector<std::string> runtimeErrors() const { return stack_->errors(); }
    const std::shared_ptr<KQModelSystem>& system() const { return system_; }
    const std::shared_ptr<RuntimeStack>& stack() const { return stack_; }

  private:
    class Host;

    void dispatchDeck(bool solve);
    void dispatchEngine();
    void postErrorMessage(const std::string& message);

    HeadlessRunOptions options_;
    std::string sourcePath_;
    std::shared_ptr<Host> host_;
    std::unique_ptr<KQCompiler> compiler_;
    std::shared_ptr<RuntimeStack> stack_;
    std::shared_ptr<KQModelSystem> system_;
    bool compiled_ = false;
    bool inControl_ = false;
    std::filesystem::path scratch_;
    std::string deckPath_;
    std::int64_t engine_ = 0;  // latched per model run
    bool externalEngineNoted_ = false;
    Cards lastDeck_;
    std::vector<FeedpointInfo> feedpoints_;
    QIRInformation qirResults_;
    std::int64_t modelRuns_ = 0;
    std::int64_t solvedRuns_ = 0;
    std::int64_t engineFailures_ = 0;
    std::vector<std::string> logMessages_;
};

}  // namespace kq
