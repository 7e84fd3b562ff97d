#pragma once
// Helpers of the listing-parser tests: fixture paths, and small listings written to
// temporary files so that a context parses them exactly as it parses a run's listing.

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../support/comma_locale.hpp"
#include "results/qir4_context.hpp"

namespace kalvor::testing {

inline std::string fixturePath(const std::string& name) {
    return std::string(KALVOR_FIXTURES) + "/results/" + name;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string writeTempFile(std::string_view text) {
    static std::atomic<int> counter{0};
    const std::string path = ::testing::TempDir() + "kalvor_results_" + std::to_string(::getpid()) + "_" +
                             std::to_string(counter++) + ".txt";
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

inline std::unique_ptr<OutputContext> parseInProcess(std::string_view text,
                                                     const std::vector<Exception>& exceptions = {},
                                                     const GeometryOptions& options = {}) {
    const std::string path = writeTempFile(text);
    return OutputContext::create("run", "", path, "model.kq", exceptions, options);
}

inline std::unique_ptr<QIR4Context> parseExternal(std::string_view text,
                                                  const GeometryOptions& options = {}) {
    const std::string path = writeTempFile(text);
    return QIR4Context::create("run", "", path, "model.kq", {}, options, OutputContext::kExternalEngine);
}

// Switches the process to a locale whose decimal separator is a comma, for the life of
// the object; active() is false (and the test has failed) when none can be had.
class CommaDecimalLocale {
  public:
    CommaDecimalLocale() {
        const char* name = kalvor_test::comma_decimal_locale();
        if (name != nullptr && std::setlocale(LC_ALL, name) != nullptr &&
            kalvor_test::comma_decimal_in_force()) {
            active_ = true;
            return;
        }
        std::setlocale(LC_ALL, "C");
    }
    ~CommaDecimalLocale() { std::setlocale(LC_ALL, "C"); }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;
    bool active() const { return active_; }

  private:
    bool active_ = false;
};

}  // namespace kalvor::testing
