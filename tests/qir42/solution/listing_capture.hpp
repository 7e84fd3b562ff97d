// Collects the listing lines the solution routines write while a test runs.
#pragma once

#include <string>
#include <vector>

#include "qir42/solution/solution_services.hpp"

namespace qir42::testing {

class ListingCapture {
public:
    ListingCapture() {
        set_listing_sink([this](const std::string& line) { lines_.push_back(line); });
    }
    ~ListingCapture() { set_listing_sink({}); }
    ListingCapture(const ListingCapture&) = delete;
    ListingCapture& operator=(const ListingCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

}  // namespace qir42::testing
