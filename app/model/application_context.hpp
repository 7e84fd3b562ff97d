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

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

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

  private:
    ApplicationContext() = default;

    std::atomic<std::int64_t> engineType_{kInProcessEngine};
    std::atomic<bool> enabled3d_{true};
    std::atomic<std::int64_t> documentNumber_{1};
    mutable std::mutex mutex_;
    ErrorSink sink_;
    std::weak_ptr<KQSystem> currentKQSystem_;
};

}  // namespace kq
