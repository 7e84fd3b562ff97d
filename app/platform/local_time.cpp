// Local time for printed dates (see local_time.hpp).
#include "platform/local_time.hpp"

namespace platform {

std::tm localTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace platform
