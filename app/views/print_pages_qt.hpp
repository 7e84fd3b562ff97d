#pragma once
// Puts a laid-out print container on paper: a PDF file or a printer the caller set up.
// The page is the container's frame (fit across); what does not fit is clipped.

#include <QString>
#include <string>

#include "views/print_pages.hpp"

class QPrinter;

namespace kalvor {

// Lays the container out with the choices and writes its page; false when nothing was
// written.
bool writeContainerPdf(const QString& path, PrintContainer& container, const PrintChoices& choices,
                       const std::string& date);
bool printContainer(QPrinter& printer, PrintContainer& container, const PrintChoices& choices,
                    const std::string& date);

}  // namespace kalvor
