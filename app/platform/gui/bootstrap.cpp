// Application bootstrap (see bootstrap.hpp).
#include "platform/gui/bootstrap.hpp"

#include <clocale>

namespace platform {

std::unique_ptr<QApplication> makeApplication(int& argc, char** argv) {
    QCoreApplication::setOrganizationName(QString::fromLatin1(kOrganizationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationName));
    auto app = std::make_unique<QApplication>(argc, argv);
    // Must follow the constructor, which would otherwise overwrite it. Only the numeric category
    // changes; the others stay as Qt set them.
    std::setlocale(LC_NUMERIC, "C");
    return app;
}

}  // namespace platform
