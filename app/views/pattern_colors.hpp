#pragma once
// The 16 plot colours of the pattern views and the Smith chart, read from the user
// settings "PatternColor1" ... "PatternColor16" at every call, so a colour changed in the
// settings shows at the next redraw.
//
// Design: the settings store is reached through a reader the application installs (the
// Qt half decodes its stored colour); without a reader, or for a key that is absent or
// does not decode, the colour is blue.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/pdf_consumer.hpp"

namespace kalvor {

class PatternColors {
  public:
    using SettingReader = std::function<std::optional<platform::Color>(const std::string& key)>;

    static PatternColors& sharedInstance();
    static constexpr std::int64_t numberOfColors() { return 16; }

    // Colour of plot index (index mod 16) + 1; a negative index counts as 0.
    platform::Color color(std::int64_t index) const;
    void setSettingReader(SettingReader reader) { reader_ = std::move(reader); }

  private:
    PatternColors() = default;
    SettingReader reader_;
};

}  // namespace kalvor
