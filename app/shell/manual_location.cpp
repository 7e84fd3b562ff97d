// Finding the manual (see manual_location.hpp).
#include "shell/manual_location.hpp"

#include <system_error>

namespace kalvor {

std::optional<std::filesystem::path> findManual(const std::filesystem::path& binaryDirectory) {
    // The installed layout comes first: an installed copy must not pick up a stray docs/
    // two levels above its prefix.
    const std::filesystem::path candidates[] = {binaryDirectory / ".." / "share" / "kalvor" / "manual",
                                                binaryDirectory / ".." / ".." / "docs"};
    for (const std::filesystem::path& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate / kManualIndexPage, error))
            return std::filesystem::weakly_canonical(candidate, error);
    }
    return std::nullopt;
}

}  // namespace kalvor
