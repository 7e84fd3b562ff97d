#pragma once
// Where the user manual is: an installed Kalvor (PREFIX/bin/Kalvor) has it in
// PREFIX/share/kalvor/manual; one run from the build tree (build/bin/Kalvor) uses the
// source tree's docs/. The bundled examples sit beside the manual the same way, so the
// manual's links to them ("../examples/...") hold in both layouts.

#include <filesystem>
#include <optional>
#include <string>

namespace kalvor {

// The page every manual has; a directory without it is not a manual.
inline constexpr const char* kManualIndexPage = "index.md";

// The manual's directory for a Kalvor whose binary lies in `binaryDirectory`, or none.
std::optional<std::filesystem::path> findManual(const std::filesystem::path& binaryDirectory);

}  // namespace kalvor
