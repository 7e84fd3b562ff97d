#pragma once
// The radial-screen record of a model document: a ground screen of n radials the
// solver models in its ground card instead of as wires. The document owns it; the run's
// library fills it (built-in qirRadials) and the deck generator reads it. The flag is
// cleared by the run controller before every model run.

#include <atomic>
#include <cstdint>

namespace kq {

struct QIRRadials {
    std::atomic<bool> useQIRRadials{false};
    std::int64_t n = 0;
    double length = 0.0;
    double wireRadius = 0.0;
};

}  // namespace kq
