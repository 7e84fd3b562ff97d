#pragma once
// Application start: makes the one QApplication with the organisation and application
// names the settings store is filed under, then puts the numeric locale back to "C".
// Qt sets the process locale from the user's environment when it starts; a comma
// decimal locale would then leak into every printf and strtod of decks and listings.

#include <QApplication>
#include <memory>

namespace platform {

inline constexpr const char* kOrganizationName = "Kalvor";
inline constexpr const char* kApplicationName = "Kalvor";

// `argc` must outlive the application (Qt keeps a reference to it).
std::unique_ptr<QApplication> makeApplication(int& argc, char** argv);

}  // namespace platform
