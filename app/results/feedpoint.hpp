#pragma once
// One row of an antenna-input table: voltage, current, impedance, admittance and power at
// a source segment, with the frequency it was printed under. A row on the auxiliary wire
// of a current source is turned around so that it reports the model wire it stands for.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "model/auxiliary_wire.hpp"
#include "model/feedpoint_info.hpp"

namespace kalvor {

class Feedpoint {
  public:
    Feedpoint() = default;

    // A feedpoint from one table row, or nothing when the row does not parse.
    static std::optional<Feedpoint> initWithLine(std::string_view line, double frequency,
                                                 const std::vector<Exception>& exceptions);

    static bool isVoltageSource(std::int64_t tag, const std::vector<Exception>& exceptions);
    void actualLocation(std::int64_t tag, const std::vector<Exception>& exceptions);
    bool parseFeedpoint(std::string_view line, double frequency, const std::vector<Exception>& exceptions);

    const FeedpointInfo* info() const { return &w_; }
    FeedpointInfo* info() { return &w_; }

  private:
    FeedpointInfo w_;
};

using FeedpointArray = std::vector<Feedpoint>;

}  // namespace kalvor
