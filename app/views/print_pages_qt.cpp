// PDF output of the print containers (see print_pages_qt.hpp).
#include "views/print_pages_qt.hpp"

#include "platform/gui/print_target.hpp"

namespace kalvor {

bool writeContainerPdf(const QString& path, platform::PrintContainer& container,
                       const platform::PrintChoices* output) {
    platform::PdfFileTarget target(path);
    platform::PrintInfo info;
    info.target = &target;
    return container.printWithInfo(info, output);
}

}  // namespace kalvor
