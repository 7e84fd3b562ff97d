#pragma once
// One row of an antenna-input table: voltage, current, impedance, admittance and power at
// a source segment, with the frequency it was printed under. A row on the auxiliary wire
// of a current source is turned around so that it reports the model wire it stands for.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "results/auxiliary_wire.hpp"

namespace kalvor {

struct FeedpointInfo {
    double vr = 0, vi = 0;  // volts
    double cr = 0, ci = 0;  // amperes
    double zr = 0, zi = 0;  // ohms
    double gr = 0, gi = 0;  // mhos
    double power = 0;       // watts
    std::int64_t tag = 0;
    std::int64_t segment = 0;
    double frequency = 0;  // MHz
    bool currentSource = false;
    std::int64_t tagOfDestination = 0;
    std::int64_t segmentOfDestination = 0;
};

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
