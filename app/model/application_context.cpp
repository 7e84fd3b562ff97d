// The shared application context (see application_context.hpp).

#include "model/application_context.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "model/colour_tables.hpp"

namespace kq {

// Keeps process-wide state behind one mutex: the error sink, a weak link to the current system and
// the default directory. The getters for the last two lock and answer copies, so callers hold no
// reference into guarded data. The colour tables are const members filled here, which is why
// reading them takes no lock.
ApplicationContext::ApplicationContext()
    : magnitudeColors_(makeCurrentMagnitudeColors()), magnitudeAndPhaseColors_(makeCurrentMagnitudeAndPhaseColors()) {}

ApplicationContext& ApplicationContext::sharedInstance() {
    static ApplicationContext context;
    return context;
}

// The sink runs with the mutex held, which keeps messages in order. It must not call back into a
// method here that locks, since the mutex is not recursive.
void ApplicationContext::postErrorMessage(const std::string& message) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (sink_) {
        sink_(message);
    } else {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
}

void ApplicationContext::setErrorSink(ErrorSink sink) {
    std::lock_guard<std::mutex> lock(mutex_);
    sink_ = std::move(sink);
}

// Answers null once the system's last owner has let go; the context does not keep it alive.
std::shared_ptr<KQSystem> ApplicationContext::currentKQSystem() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return currentKQSystem_.lock();
}

void ApplicationContext::setCurrentKQSystem(const std::shared_ptr<KQSystem>& system) {
    std::lock_guard<std::mutex> lock(mutex_);
    currentKQSystem_ = system;
}

std::optional<std::string> ApplicationContext::defaultDirectory() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return defaultDirectory_;
}

void ApplicationContext::setDefaultDirectory(const std::optional<std::string>& directory) {
    std::lock_guard<std::mutex> lock(mutex_);
    defaultDirectory_ = directory ? std::optional<std::string>(expandTilde(*directory)) : std::nullopt;
}

std::string expandTilde(const std::string& path) {
    if (path.empty() || path[0] != '~') return path;
    const std::size_t slash = path.find('/');
    // "~guest/x" splits into user "guest" and rest "/x"; "~/x" leaves the user empty, meaning the
    // current account.
    const std::string user = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    const std::string rest = slash == std::string::npos ? std::string() : path.substr(slash);
    std::string home;
    // HOME takes precedence for the current account; unset or empty, it gives way to the account
    // database.
    if (user.empty()) {
        const char* env = std::getenv("HOME");
        if (env != nullptr && *env != '\0') home = env;
    }
    if (home.empty()) {
        // getpwnam_r / getpwuid_r: thread-safe lookups of the account's home.
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        const int status = user.empty() ? getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)
                                        : getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found);
        if (status != 0 || found == nullptr || found->pw_dir == nullptr) return path;
        // The entry's strings live in the local buffer, so the directory is copied out before that
        // buffer goes.
        home = found->pw_dir;
    }
    return home + rest;
}

}  // namespace kq
