// Plot colours from the settings (see pattern_colors.hpp).
#include "views/pattern_colors.hpp"

#include "views/view_geometry.hpp"

namespace kalvor {

// Looks up plot colours through one shared instance, created on first use, and falls back to blue.
PatternColors& PatternColors::sharedInstance() {
    static PatternColors instance;
    return instance;
}

platform::Color PatternColors::color(std::int64_t index) const {
    // Index 15 gives number 16; index 16 starts again at 1.
    const std::int64_t number = (index < 0 ? 0 : index) % numberOfColors() + 1;
    if (reader_) {
        if (const auto stored = reader_(formatText("PatternColor%ld", static_cast<long>(number))))
            return *stored;
    }
    return platform::Color{0, 0, 1, 1};
}

}  // namespace kalvor
