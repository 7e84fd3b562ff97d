#pragma once
// The application-wide context a model run needs without any window: the engine
// selection, the 3-D pattern request, the document counter, the error log and the link
// to the library compiled last. One shared instance, created on first use.
//
// A running model never reaches its document or library through here: built-ins and the
// deck generator work on the library and radial screen of the run they belong to, so
// activating another window during a run redirects nothing. The flags here are written
// on the main thread and read on run threads, so they are atomic.
//
// The error log is a sink the application installs (the log window); until one is
// installed, messages go to standard error.
//
// The two current colour tables are built once with the context and never change, so
// any thread may read them. The default directory (where file panels start) is kept
// with its tilde expanded.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/pdf_consumer.hpp"

namespace kq {

class KQSystem;

class ApplicationContext {
  public:
    static constexpr std::int64_t kInProcessEngine = 0;
    static constexpr std::int64_t kExternalEngine = 2;

    using ErrorSink = std::function<void(const std::string&)>;

    static ApplicationContext& sharedInstance();

    std::int64_t engine() const { return engineType_.load(); }
    void setEngineType(std::int64_t engine) { engineType_.store(engine); }
    bool enabled3d() const { return enabled3d_.load(); }

    // The next document number (1, 2, ...), shared by decks and models.
    std::int64_t takeDocumentNumber() { return documentNumber_.fetch_add(1); }

    // Callable from any thread; messages keep their order.
    void postErrorMessage(const std::string& message);
    void setErrorSink(ErrorSink sink);

    std::shared_ptr<KQSystem> currentKQSystem() const;
    void setCurrentKQSystem(const std::shared_ptr<KQSystem>& system);

    const std::vector<platform::Color>& currentMagnitudeColors() const { return magnitudeColors_; }
    const std::vector<platform::Color>& currentMagnitudeAndPhaseColors() const { return magnitudeAndPhaseColors_; }

    // Empty until a model is saved; setting nothing clears it.
    std::optional<std::string> defaultDirectory() const;
    void setDefaultDirectory(const std::optional<std::string>& directory);

  private:
    ApplicationContext();

    std::atomic<std::int64_t> engineType_{kInProcessEngine};
    std::atomic<bool> enabled3d_{true};
    std::atomic<std::int64_t> documentNumber_{1};
    mutable std::mutex mutex_;
    ErrorSink sink_;
    std::weak_ptr<KQSystem> currentKQSystem_;
    std::optional<std::string> defaultDirectory_;
    const std::vector<platform::Color> magnitudeColors_;
    const std::vector<platform::Color> magnitudeAndPhaseColors_;
};

// "~" and "~/..." with the home directory, "~user/..." with that user's; anything else
// (and an unknown user) as given.
std::string expandTilde(const std::string& path);

}  // namespace kq
