// The stop frame of a qir42 process.
#include "qir42/common/run_until_stop.hpp"

#include <cstdio>

#include "qir42/common/stop.hpp"
#include "qir42/common/units.hpp"

namespace qir42 {

int run_until_stop(const std::function<void()>& body) {
    try {
        body();
    } catch (const stop_run& s) {
        if (!s.text().empty()) std::fprintf(stderr, "%s\n", s.text().c_str());
    }
    units().close_all();
    return 0;
}

}  // namespace qir42
