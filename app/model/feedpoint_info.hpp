#pragma once
// The values of one feedpoint as a solved run reports them: voltage, current, impedance,
// admittance and power at a source segment, with the frequency. The listing parsers fill
// it; the model library hands it to a program that asks for its feedpoints.

#include <cstdint>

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

}  // namespace kalvor
