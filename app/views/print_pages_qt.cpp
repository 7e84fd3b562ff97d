// PDF and printer output of the print containers (see print_pages_qt.hpp).
#include "views/print_pages_qt.hpp"

#include "platform/gui/page_targets.hpp"

namespace kalvor {

namespace {

template <typename Document>
bool drawOn(Document& document, PrintContainer& container, const std::string& date) {
    if (!document.isOpen()) return false;
    container.draw(document.consumer(), date);
    return document.finish();
}

}  // namespace

bool writeContainerPdf(const QString& path, PrintContainer& container, const PrintChoices& choices,
                       const std::string& date) {
    if (!container.setUpWithPrintInfo(choices)) return false;
    const ViewRect frame = container.frame();
    platform::PdfDocument document(path, frame.width, frame.height);
    return drawOn(document, container, date);
}

bool printContainer(QPrinter& printer, PrintContainer& container, const PrintChoices& choices,
                    const std::string& date) {
    if (!container.setUpWithPrintInfo(choices)) return false;
    const ViewRect frame = container.frame();
    platform::PrinterDocument document(printer, frame.width, frame.height);
    return drawOn(document, container, date);
}

}  // namespace kalvor
