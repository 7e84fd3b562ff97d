// Feedpoint combo box kept in step with the menu model (see feedpoint_menu_widget.hpp).
#include "views/feedpoint_menu_widget.hpp"

#include <QSignalBlocker>

namespace kalvor {

void syncFeedpointMenu(QComboBox& box, const FeedpointMenu& menu) {
    const QSignalBlocker blocker(box);
    if (box.count() != menu.itemCount) {
        box.clear();
        for (std::int64_t i = 1; i <= menu.itemCount; ++i) box.addItem(QString::number(i));
    }
    box.setCurrentIndex(static_cast<int>(menu.selected));
    box.setEnabled(menu.enabled);
}

}  // namespace kalvor
