// runModel() and the feedpoint built-ins of control(): model runs and their results go
// through the run host of the run's document (see run_host.hpp).

#include <cmath>
#include <complex>
#include <limits>

#include "model/model_system.hpp"

namespace kq {

// Lets a model start runs and read feedpoint results through the run host. runLoops_ is the budget
// of runs: a successful run takes one, while a failed run or an absent host sets it to zero, so
// further calls return 0 without trying. The feedpoint built-ins share one path: feedpointIndex
// converts the number, currentFeedpointInfo fetches the entry, and the built-in picks its value.
// An absent feedpoint gives 0, or 99 for vswr.
KQValue KQModelSystem::runModel(const ArgList&, const Prototypes&) {
    if (runLoops_ <= 0) return KQValue::valueWithInt(0);
    const auto host = runHost();
    if (!host || !host->runModel()) {
        runLoops_ = 0;
        return KQValue::valueWithInt(0);
    }
    runLoops_ = runLoops_ - 1 > 0 ? runLoops_ - 1 : 0;
    return KQValue::valueWithInt(1);
}

const FeedpointInfo* KQModelSystem::currentFeedpointInfo(std::int64_t index) {
    const auto host = runHost();
    if (!host || index < 0) return nullptr;
    const std::vector<FeedpointInfo> feedpoints = host->feedpoints();
    if (index >= static_cast<std::int64_t>(feedpoints.size())) return nullptr;
    // The list is local to this call, so the entry is copied into a member and the returned
    // pointer stays valid. The next successful call overwrites it.
    feedpointInfo_ = feedpoints[static_cast<std::size_t>(index)];
    return &feedpointInfo_;
}

namespace {

// The feedpoint numbered from 1 in the language, as an index from 0 (saturated).
std::int64_t feedpointIndex(const ArgList& args) {
    const std::int64_t i = argumentAsInteger(args, 0);
    // Number 1 gives index 0, and number 0 gives -1, which currentFeedpointInfo rejects. The
    // smallest integer is caught first because subtracting 1 would overflow.
    return i > std::numeric_limits<std::int64_t>::min() ? i - 1 : -1;
}

}  // namespace

KQValue KQModelSystem::vswr(const ArgList& args, const Prototypes&) {
    const FeedpointInfo* f = currentFeedpointInfo(feedpointIndex(args));
    if (f == nullptr) return KQValue::valueWithDouble(99.0);
    const std::complex<double> z(f->zr, f->zi);
    // The reference is 50 ohms. For z = 100 rho is 50/150, or 1/3, and the result is (4/3)/(2/3) =
    // 2.
    const double rho = std::abs((z - 50.0) / (z + 50.0));
    // A reflection that is not a number (a zero-ohm sum) counts as total.
    if (!(rho <= 0.99)) return KQValue::valueWithDouble(99.0);
    // rho is at most 0.99 here, so the divisor cannot reach zero.
    return KQValue::valueWithDouble((1 + rho) / (1 - rho));
}

KQValue KQModelSystem::feedpointImpedanceReal(const ArgList& args, const Prototypes&) {
    const FeedpointInfo* f = currentFeedpointInfo(feedpointIndex(args));
    // A zero can be a real result or an absent feedpoint; the caller cannot tell them apart.
    return KQValue::valueWithDouble(f ? f->zr : 0.0);
}

KQValue KQModelSystem::feedpointImpedanceImaginary(const ArgList& args, const Prototypes&) {
    const FeedpointInfo* f = currentFeedpointInfo(feedpointIndex(args));
    return KQValue::valueWithDouble(f ? f->zi : 0.0);
}

KQValue KQModelSystem::feedpointVoltageReal(const ArgList& args, const Prototypes&) {
    const FeedpointInfo* f = currentFeedpointInfo(feedpointIndex(args));
    return KQValue::valueWithDouble(f ? f->vr : 0.0);
}

KQValue KQModelSystem::feedpointVoltageImaginary(const ArgList& args, const Prototypes&) {
    const FeedpointInfo* f = currentFeedpointInfo(feedpointIndex(args));
    return KQValue::valueWithDouble(f ? f->vi : 0.0);
}

KQValue KQModelSystem::feedpointCurrentReal(const ArgList& args, const Prototypes&) {
    const FeedpointInfo* f = currentFeedpointInfo(feedpointIndex(args));
    // The host is asked again on each call, so the value follows the feedpoints it holds at that
    // moment.
    return KQValue::valueWithDouble(f ? f->cr : 0.0);
}

KQValue KQModelSystem::feedpointCurrentImaginary(const ArgList& args, const Prototypes&) {
    const FeedpointInfo* f = currentFeedpointInfo(feedpointIndex(args));
    return KQValue::valueWithDouble(f ? f->ci : 0.0);
}

}  // namespace kq
