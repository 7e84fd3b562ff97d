#pragma once
// The run summary: the block of text the output window appends each time it displays a
// context (ground, frequencies, feedpoints with VSWR, directivity, efficiency, maximum
// gain, receive directivity factor, front-to-back and front-to-rear ratios, average gain
// and compute time), and the same figures written into the context's run record.
//
// A pure function of the context, the engine, the stored reference impedance and the
// clock, so every line and figure can be checked without a window. Numbers are written
// in the C locale whatever the user's locale. Figures that cannot be computed are not
// printed: a directivity that comes out non-finite (a pattern of -999.99 dB everywhere)
// leaves the record's -1, and the average gain line needs a positive average gain.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/local_time.hpp"
#include "results/output_context.hpp"

namespace kalvor {

struct RunSummary {
    std::string text;      // the block, ending in an empty line
    PatternPtr pattern3d;  // the full-sphere pattern for the 3-D view, or none
};

// Writes the summary figures of `context` into its run record (when it has one) and
// returns the block. `engine` is the application's engine (2: qir42), `storedZ0` the
// setting "SmithChartReferenceZ0" (below 0.1 means 50), `localNow` the local time.
RunSummary runSummary(OutputContext& context, std::int64_t engine, double storedZ0, const std::tm& localNow);

// The current local time, for runSummary's clock.
inline std::tm localTimeNow() { return platform::localTimeNow(); }

// Appends a block to the running summary log and keeps only its newest `limit`
// characters (code points; a log of exactly `limit` is left whole).
inline constexpr std::size_t kSummaryLogLimit = 10000;
void appendToSummaryLog(std::string& log, std::string_view block, std::size_t limit = kSummaryLogLimit);

// Feedpoint value formats: "+ i %.3f" or "- i %.3f" with the magnitude (imagStr4: %.4f).
std::string imagStr(float value);
std::string imagStr4(float value);

}  // namespace kalvor
