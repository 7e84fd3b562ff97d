#pragma once
// A locale whose decimal separator is a comma, for the tests that numbers are read and
// written in the C form whatever the process locale. An installed one is used where there
// is one; otherwise one is built once per test process by localedef from the small
// definition and charmap in fixtures/locale into a private directory named by LOCPATH, so
// these tests run (and never skip) on machines without such a locale.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace kalvor_test {

// True when the numeric category of the process locale writes 1.5 as "1,5".
inline bool comma_decimal_in_force() {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    return std::string(text) == "1,5";
}

namespace detail {

// True when `name` is a locale whose decimal separator is a comma; the process locale is
// left as it was.
inline bool is_comma_locale(const char* name) {
    const char* current = std::setlocale(LC_ALL, nullptr);
    const std::string saved = current != nullptr ? current : "C";
    const bool ok = std::setlocale(LC_ALL, name) != nullptr && comma_decimal_in_force();
    std::setlocale(LC_ALL, saved.c_str());
    return ok;
}

// The private locale directory, removed when the test process ends.
class PrivateLocaleDir {
  public:
    PrivateLocaleDir() {
        std::string pattern = testing::TempDir() + "kalvor_locale_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr) path_ = buffer.data();
    }
    ~PrivateLocaleDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    PrivateLocaleDir(const PrivateLocaleDir&) = delete;
    PrivateLocaleDir& operator=(const PrivateLocaleDir&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

inline std::string find_or_build_comma_locale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
        if (is_comma_locale(name)) return name;
    }
    static PrivateLocaleDir dir;
    if (dir.path().empty()) return "";
    const std::string fixtures = std::string(KALVOR_FIXTURES) + "/locale/";
    const std::string name = "kalvor_comma";
    // localedef warns about the categories left to their defaults (status 1): the files it
    // wrote decide.
    const std::string command = "localedef -c -i '" + fixtures + "comma_decimal.def' -f '" + fixtures +
                                "ascii.charmap' '" + dir.path() + "/" + name + "' >/dev/null 2>&1";
    [[maybe_unused]] const int status = std::system(command.c_str());
    if (!std::filesystem::exists(dir.path() + "/" + name + "/LC_NUMERIC")) return "";
    setenv("LOCPATH", dir.path().c_str(), 1);
    return is_comma_locale(name.c_str()) ? name : "";
}

}  // namespace detail

// The name of a comma-decimal locale that setlocale accepts. When none can be had (no
// localedef on the machine) the calling test fails and nullptr is returned.
inline const char* comma_decimal_locale() {
    static const std::string name = detail::find_or_build_comma_locale();
    if (name.empty()) {
        ADD_FAILURE() << "no comma-decimal locale is installed and localedef could not build one";
        return nullptr;
    }
    return name.c_str();
}

}  // namespace kalvor_test
