#pragma once
// A run host for tests: records printf text, counts model runs, and hands out feedpoints
// the test sets, so the control() built-ins can be driven without an engine.

#include <cstdint>
#include <string>
#include <vector>

#include "model/run_host.hpp"

namespace kq::testing {

class RecordingRunHost : public KQRunHost {
  public:
    void postErrorMessage(const std::string& message) override { messages.push_back(message); }
    const QIRInformation* qirResults() const override { return nullptr; }
    bool runModel() override {
        ++modelRuns;
        return hasModel;
    }
    std::vector<FeedpointInfo> feedpoints() const override { return feedpointList; }
    void appendToOutputView(const std::string& text) override { output += text; }

    std::string output;
    std::vector<std::string> messages;
    std::vector<FeedpointInfo> feedpointList;
    std::int64_t modelRuns = 0;
    bool hasModel = true;
};

}  // namespace kq::testing
