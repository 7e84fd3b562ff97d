// Runs a piece of qir42 with the listing in memory and reports whether it stopped.
#pragma once

#include <string>
#include <utility>

#include "qir42/common/array.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/common/units.hpp"

namespace qir42::testing {

struct captured {
    std::string listing;
    bool stopped = false;
};

template <class F>
captured capture_listing(F&& body) {
    units().open_output_memory(unit_numbers::listing);
    captured result;
    try {
        std::forward<F>(body)();
    } catch (const stop_run&) {
        result.stopped = true;
    }
    result.listing = units().memory_text(unit_numbers::listing);
    units().close(unit_numbers::listing);
    return result;
}

// Lowers the bytes any one array may take for the lifetime of the guard.
class allocation_ceiling_guard {
  public:
    explicit allocation_ceiling_guard(std::size_t bytes) : saved_(allocation_ceiling()) {
        allocation_ceiling() = bytes;
    }
    ~allocation_ceiling_guard() { allocation_ceiling() = saved_; }
    allocation_ceiling_guard(const allocation_ceiling_guard&) = delete;
    allocation_ceiling_guard& operator=(const allocation_ceiling_guard&) = delete;

  private:
    std::size_t saved_;
};

}  // namespace qir42::testing
