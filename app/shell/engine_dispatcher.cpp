// The engine dispatcher (see engine_dispatcher.hpp).
#include "shell/engine_dispatcher.hpp"

#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "model/application_context.hpp"
#include "platform/gui/main_thread.hpp"
#include "shell/external_engine.hpp"
#include "solver/solver_entry.hpp"

namespace kalvor {

// Runs a deck through the in-process solver or a qir42 child, then passes results and saved
// listings to the output window. A run checks both paths, blocks in the chosen engine, and then
// writes status, time and precision into the one shared run record on the main thread. The display
// calls hand that same record to the window, so it must be filled before they are made. Child runs
// also share a set of busy working directories, guarded by a mutex, which makes runs in one
// directory take turns.
void resetSummary(RunInformation& record) {
    record.setElevationAngleAtMaxGain(0);
    record.setAzimuthAngleAtMaxGain(0);
    record.setAverageGain(0);
    record.setMaxGain(0);
    record.setDirectivity(0);
    record.setFrontToRearRatio(0);
    record.setFrontToBackRatio(0);
    // Efficiency starts at 100 percent, not 0 like the other figures.
    record.setEfficiency(100);
}

EngineDispatcher::EngineDispatcher(std::shared_ptr<RunDirectory> runs, std::string engineDirectory)
    : runs_(std::move(runs)),
      engineDirectory_(std::move(engineDirectory)),
      runInfo_(std::make_shared<RunInformation>()) {}

std::optional<std::int64_t> EngineDispatcher::engineForIndex(long long index) {
    if (index == 0) return kq::ApplicationContext::kInProcessEngine;
    if (index == 1) return kq::ApplicationContext::kExternalEngine;
    return std::nullopt;
}

void EngineDispatcher::setEngineType(long long index) {
    // An unknown index gives no engine, so the current selection stays.
    if (const auto engine = engineForIndex(index))
        kq::ApplicationContext::sharedInstance().setEngineType(*engine);
}

std::int64_t EngineDispatcher::runQir2c(const std::string& deck, const std::string& lpt, bool useQuad,
                                        const std::atomic<bool>* stop) {
    // The two builds take the same arguments and differ in precision alone; the choice is made
    // anew for each run.
    const int status = useQuad ? qir2c::ext::solver_run_stoppable(deck.c_str(), lpt.c_str(), kJobCount, stop)
                               : qir2c::dbl::solver_run_stoppable(deck.c_str(), lpt.c_str(), kJobCount, stop);
    return status;
}

std::string EngineDispatcher::workingDirectoryFor(const std::string& sourcePath) const {
    const std::filesystem::path dir = std::filesystem::path(sourcePath).parent_path();
    // A bare file name such as "dipole.deck" has an empty parent and so goes to the run directory.
    // Creating files in a directory needs both write and search permission, hence the two access
    // bits.
    if (!dir.empty() && std::filesystem::is_directory(dir) && ::access(dir.c_str(), W_OK | X_OK) == 0)
        return dir.string();
    return runs_ ? runs_->path() : std::string();
}

std::int64_t EngineDispatcher::runExternal(const std::string& deck, const std::string& lpt,
                                           const std::string& sourcePath, std::int64_t documentNumber,
                                           const std::atomic<bool>* stop) {
    auto& context = kq::ApplicationContext::sharedInstance();
    // The log path comes from the run directory, so without one the run ends here, before any
    // directory is marked busy.
    if (!runs_) {
        context.postErrorMessage("There is no run directory for the engine's files.");
        return kEngineNotStarted;
    }
    ExternalRun run;
    run.executable = qir42Path();
    run.deckPath = deck;
    run.listingPath = lpt;
    run.workingDirectory = workingDirectoryFor(sourcePath);
    run.logPath = runs_->logPath(documentNumber);
    run.stop = stop;
    {
        // qir42 writes its scratch and plot files into its working directory.
        std::unique_lock lock(directoriesMutex_);
        // The predicate is tested under the lock, so finding the directory free and marking it
        // busy in the next line are one step. The lock is dropped before the child starts, which
        // lets runs in other directories go on meanwhile.
        directoryFreed_.wait(lock, [&] { return busyDirectories_.count(run.workingDirectory) == 0; });
        busyDirectories_.insert(run.workingDirectory);
    }
    std::string problem;
    const std::int64_t status = runExternalEngine(run, problem);
    {
        std::lock_guard lock(directoriesMutex_);
        // Must use the same string that was inserted, or later runs in this directory would wait
        // forever.
        busyDirectories_.erase(run.workingDirectory);
    }
    // Waiters may want different directories; waking just one could pick a thread whose directory
    // is still busy and leave the right one asleep.
    directoryFreed_.notify_all();
    // A missing executable comes back with problem empty, so its message is built here. A child
    // that ran and ended with a nonzero status also leaves problem empty, and then nothing is
    // posted.
    if (status == kEngineMissing) {
        context.postErrorMessage("Kalvor cannot find a QIR-4 executable file at\n\n    " + run.executable +
                                 "\n\nPlease select the qir2c engine in the Kalvor Settings window");
    } else if (!problem.empty()) {
        context.postErrorMessage(problem);
    }
    return status;
}

EngineRun EngineDispatcher::runQIREngine(const std::string& deck, const std::string& lpt,
                                         const std::string& sourcePath, bool useQuad, std::int64_t engine,
                                         std::int64_t documentNumber, const std::atomic<bool>* stop) {
    const auto start = std::chrono::steady_clock::now();
    EngineRun result;
    std::optional<std::string> problem = runPathProblem(deck);
    // The listing path is checked only when the deck path passed, so at most one path message is
    // posted.
    if (!problem) problem = runPathProblem(lpt);
    if (problem) {
        kq::ApplicationContext::sharedInstance().postErrorMessage(*problem);
        // No engine runs, but control still falls through to the record update below, so the
        // record shows this failure and not the previous run's status.
        result.status = kEngineNotStarted;
    } else if (engine == kq::ApplicationContext::kExternalEngine) {
        result.status = runExternal(deck, lpt, sourcePath, documentNumber, stop);
        result.useQuad = false;  // qir42 has one precision
    } else {
        result.status = runQir2c(deck, lpt, useQuad, stop);
        result.useQuad = useQuad;
    }
    // Seconds as a float, measured from entry: for qir42 this includes any wait for a busy working
    // directory.
    result.elapsedTime = std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
    const std::shared_ptr<RunInformation> record = runInfo_;
    // The call waits for the main thread to finish the block, which is why capturing the local
    // result by reference is valid.
    platform::runOnMainSync([&] {
        record->setElapsedTime(result.elapsedTime);
        record->setErrorCode(result.status);
        record->setUseQuad(result.useQuad);
        resetSummary(*record);
    });
    return result;
}

void EngineDispatcher::displayQIROutput(const std::string& name, const std::string& hollerith,
                                        const std::string& lpt, const std::string& source,
                                        const std::vector<kq::Exception>& exceptions, bool resetContext,
                                        float azimuthPlotRotation, std::int64_t engine) {
    if (output_ == nullptr) return;
    output_->setAzimuthPlotRotation(azimuthPlotRotation);
    // The window is given the shared record itself, not a copy; the next run writes into the same
    // object.
    output_->newOutputFor(name, hollerith, lpt, source, exceptions, resetContext, runInfo_, engine);
    output_->openWindow();
}

void EngineDispatcher::openListing(const std::string& path, bool external) {
    // A saved listing has no run behind it, so the figures of the last run are cleared first, even
    // when no output window is set.
    runInfo_->setElapsedTime(0);
    runInfo_->setErrorCode(0);
    runInfo_->setUseQuad(false);
    resetSummary(*runInfo_);
    if (output_ == nullptr) return;
    // The name is the file name without directory and last extension: "/tmp/dipole.lpt" gives
    // "dipole".
    const std::string name = std::filesystem::path(path).stem().string();
    output_->newListingFor(
        name, path, true, runInfo_,
        external ? kq::ApplicationContext::kExternalEngine : kq::ApplicationContext::kInProcessEngine);
    output_->openWindow();
}

}  // namespace kalvor
