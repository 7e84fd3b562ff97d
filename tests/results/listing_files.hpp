#pragma once
// Helpers of the listing-parser tests: fixture paths, and small listings written to
// temporary files so that a context parses them exactly as it parses a run's listing.

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "results/qir4_context.hpp"

namespace kalvor::testing {

inline std::string fixturePath(const std::string& name) {
    return std::string(KALVOR_FIXTURES) + "/results/" + name;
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
// the object; active() is false when no such locale is installed.
class CommaDecimalLocale {
  public:
    CommaDecimalLocale() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8", "de_DE"}) {
            if (std::setlocale(LC_ALL, name) == nullptr) continue;
            char text[16];
            std::snprintf(text, sizeof text, "%.1f", 1.5);
            if (std::string(text) == "1,5") {
                active_ = true;
                return;
            }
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
