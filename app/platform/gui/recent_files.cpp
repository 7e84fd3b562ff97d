// Recent-file lists and menus (see recent_files.hpp).
#include "platform/gui/recent_files.hpp"

#include <QAction>
#include <QMenu>
#include <cstdio>

#include "platform/gui/preferences.hpp"
#include "platform/gui/settings_store.hpp"

namespace platform {

// Keeps a list of paths in the settings store and shows it as a menu. No copy of the list is held
// here: each use reads it from the store again, and the menu is refilled on every aboutToShow. A
// chosen entry travels by index to openRecentFile, which looks its path up and passes it to
// performOpen.
QStringList touchedList(QStringList list, const QString& path) {
    list.removeOne(path);
    list.prepend(path);
    while (list.size() > kRecentFileLimit) list.removeLast();
    return list;
}

RecentFile::RecentFile(SettingsStore& store, QString plistKey, Opener open)
    : store_(store), plistKey_(std::move(plistKey)), open_(std::move(open)) {}

QStringList RecentFile::list() const {
    return plistKey_.isEmpty() ? QStringList{} : store_.stringListForKey(plistKey_);
}

void RecentFile::awakeFromNib(QMenu* menu) {
    recentMenu_ = menu;
    if (menu == nullptr) return;
    // With this as the context, the connection ends when either the menu or this object is
    // destroyed.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { menuNeedsUpdate(menu); });
}

void RecentFile::touchedPath(const QString& path) {
    if (plistKey_.isEmpty() || path.isEmpty()) return;
    store_.setValue(plistKey_, touchedList(list(), path));
}

void RecentFile::menuNeedsUpdate(QMenu* menu) {
    // A menu replaced by a later awakeFromNib call stays connected; this test leaves it untouched.
    if (menu == nullptr || menu != recentMenu_) return;
    menu->clear();
    const QStringList paths = list();
    if (paths.isEmpty()) return;
    for (int tag = 0; tag < paths.size(); ++tag) {
        QAction* item = menu->addAction(paths[tag]);
        item->setData(tag);
        connect(item, &QAction::triggered, this, [this, tag] { openRecentFile(tag); });
    }
    menu->addSeparator();
    QAction* clear = menu->addAction(QStringLiteral("Clear Menu"));
    connect(clear, &QAction::triggered, this, [this] { clearItems(); });
}

void RecentFile::openRecentFile(int tag) {
    const QStringList paths = list();
    // The list may have shrunk since the menu was built, so the index is checked against the
    // current one.
    if (tag < 0 || tag >= paths.size()) return;
    performOpen(paths[tag]);
}

void RecentFile::clearItems() {
    // Storing an empty list, not removing the key, keeps a registered default from showing
    // through.
    if (!plistKey_.isEmpty()) store_.setValue(plistKey_, QStringList{});
}

void RecentFile::performOpen(const QString& path) {
    if (open_) {
        open_(path);
        return;
    }
    std::printf("need to implement performOpen in a RecentFile subclass\n");
    std::fflush(stdout);
}

RecentKQ::RecentKQ(SettingsStore& store, Opener openModel)
    : RecentFile(store, QString::fromLatin1(settings_keys::kRecentKQFiles), std::move(openModel)) {}

RecentHollerith::RecentHollerith(SettingsStore& store, Opener openDeck)
    : RecentFile(store, QString::fromLatin1(settings_keys::kRecentHollerithDecks), std::move(openDeck)) {}

}  // namespace platform
