#pragma once
// One run of the external solver qir42 as a child process. The two file names (deck,
// then listing, one a line) reach it through a pipe on its standard input, so no
// hand-over file with a fixed name exists; its standard output goes to the run's log,
// opened without following a symbolic link and readable by the user only. The calling
// thread blocks until the child ends; a raised stop flag sends it SIGTERM and, when it
// does not go within a grace period, SIGKILL.

#include <atomic>
#include <cstdint>
#include <string>

namespace kalvor {

inline constexpr std::int64_t kEngineMissing = -43;
inline constexpr std::int64_t kEngineStopped = 15;
// The child could not be started, or a file it needs could not be made.
inline constexpr std::int64_t kEngineNotStarted = -1;

struct ExternalRun {
    std::string executable;
    std::string deckPath;
    std::string listingPath;
    std::string workingDirectory;
    std::string logPath;
    const std::atomic<bool>* stop = nullptr;
};

// The child's exit status (0 a normal end, qir42's input errors included); a child ended
// by a signal gives 128 + the signal number, one ended by the stop flag 15; a missing
// executable -43. Failures other than the child's own status leave their reason in
// `problem`.
std::int64_t runExternalEngine(const ExternalRun& run, std::string& problem);

}  // namespace kalvor
