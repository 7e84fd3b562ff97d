// Holds the listing (unit 3) in memory while a test runs and hands back its lines.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "qir42/common/units.hpp"

namespace qir42::testing {

class ListingCapture {
  public:
    ListingCapture() { units().open_output_memory(unit_numbers::listing); }
    ~ListingCapture() { units().close(unit_numbers::listing); }
    ListingCapture(const ListingCapture&) = delete;
    ListingCapture& operator=(const ListingCapture&) = delete;

    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::istringstream in(units().memory_text(unit_numbers::listing));
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
};

}  // namespace qir42::testing
