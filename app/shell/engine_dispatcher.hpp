#pragma once
// The engine dispatcher: the one call that runs a card deck through the selected engine
// (the in-process solver in double or extended precision, or a qir42 child), the
// hand-over of a finished run to the output window, and the opening of saved listings.
//
// The engine call blocks its caller (a model's run thread, or the main thread for the
// deck editor). The application's one run record is written on the main thread only:
// the call hands status, time and precision there and waits. qir42 is looked for beside
// the application's own binary, never on PATH, and runs in the model's directory, or in
// the private run directory when the model has no writable one; two children never share
// a working directory at the same time.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/auxiliary_wire.hpp"
#include "results/run_information.hpp"
#include "shell/output_link.hpp"
#include "shell/run_directory.hpp"

namespace kalvor {

struct EngineRun {
    std::int64_t status = 0;
    float elapsedTime = 0;
    bool useQuad = false;
};

class EngineDispatcher {
  public:
    static constexpr long kJobCount = 4;

    // engineDirectory: where qir42 is looked for (the directory of the application binary).
    EngineDispatcher(std::shared_ptr<RunDirectory> runs, std::string engineDirectory);

    // "QIREngineIndex" 0 selects the in-process solver, 1 qir42; anything else keeps the
    // selection (none).
    static std::optional<std::int64_t> engineForIndex(long long index);
    void setEngineType(long long index);

    std::string qir42Path() const { return engineDirectory_ + "/qir42"; }
    const std::shared_ptr<RunDirectory>& runDirectory() const { return runs_; }
    const std::shared_ptr<RunInformation>& runInfo() const { return runInfo_; }
    void setOutput(OutputLink* output) { output_ = output; }
    OutputLink* output() const { return output_; }

    // Runs the deck with `engine` (0 in-process, 2 qir42) on the calling thread; the
    // raised stop flag ends the run with status 15. The run record gets status, time and
    // precision and the summary reset, on the main thread.
    EngineRun runQIREngine(const std::string& deck, const std::string& lpt, const std::string& sourcePath,
                           bool useQuad, std::int64_t engine, std::int64_t documentNumber,
                           const std::atomic<bool>* stop);
    static std::int64_t runQir2c(const std::string& deck, const std::string& lpt, bool useQuad,
                                 const std::atomic<bool>* stop);

    // Main thread: files a finished run in the output window and shows it.
    void displayQIROutput(const std::string& name, const std::string& hollerith, const std::string& lpt,
                          const std::string& source, const std::vector<kq::Exception>& exceptions,
                          bool resetContext, float azimuthPlotRotation, std::int64_t engine);
    // Main thread: files a saved listing of qir42 (external) or the in-process solver.
    void openListing(const std::string& path, bool external);

  private:
    std::int64_t runExternal(const std::string& deck, const std::string& lpt, const std::string& sourcePath,
                             std::int64_t documentNumber, const std::atomic<bool>* stop);
    std::string workingDirectoryFor(const std::string& sourcePath) const;

    std::shared_ptr<RunDirectory> runs_;
    std::string engineDirectory_;
    std::shared_ptr<RunInformation> runInfo_;
    OutputLink* output_ = nullptr;
    std::mutex directoriesMutex_;
    std::condition_variable directoryFreed_;
    std::set<std::string> busyDirectories_;
};

// The summary figures as the dispatcher and the listing openers reset them.
void resetSummary(RunInformation& record);

}  // namespace kalvor
