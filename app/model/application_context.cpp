// The shared application context (see application_context.hpp).

#include "model/application_context.hpp"

#include <cstdio>

namespace kq {

ApplicationContext& ApplicationContext::sharedInstance() {
    static ApplicationContext context;
    return context;
}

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

std::shared_ptr<KQSystem> ApplicationContext::currentKQSystem() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return currentKQSystem_.lock();
}

void ApplicationContext::setCurrentKQSystem(const std::shared_ptr<KQSystem>& system) {
    std::lock_guard<std::mutex> lock(mutex_);
    currentKQSystem_ = system;
}

}  // namespace kq
