#pragma once
// The recent-file menus: one list of full paths per settings key, most recent first, at
// most 10, no duplicates. A menu is rebuilt from the stored list every time it is about
// to show, so every menu bound to one key agrees. Choosing a path hands it to the open
// callback the application gives (model or card deck); a path whose file has gone stays
// listed, the opener reports it.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QMenu;

namespace platform {

class SettingsStore;

inline constexpr int kRecentFileLimit = 10;

// The list after touching `path`: moved (or put) to the front, the oldest dropped past 10.
QStringList touchedList(QStringList list, const QString& path);

class RecentFile : public QObject {
    Q_OBJECT
  public:
    using Opener = std::function<void(const QString& path)>;

    // plistKey empty: the base class, which has nothing to open.
    RecentFile(SettingsStore& store, QString plistKey, Opener open = {});

    const QString& plistKey() const { return plistKey_; }
    QStringList list() const;

    // Becomes the menu's delegate: the menu is rebuilt whenever it is about to show.
    void awakeFromNib(QMenu* menu);
    void touchedPath(const QString& path);
    void menuNeedsUpdate(QMenu* menu);
    // Opens entry `tag` of the current list; a tag outside it does nothing.
    void openRecentFile(int tag);
    void clearItems();
    virtual void performOpen(const QString& path);

  private:
    SettingsStore& store_;
    QString plistKey_;
    Opener open_;
    QPointer<QMenu> recentMenu_;
};

// "RecentKQ Files": opens models.
class RecentKQ : public RecentFile {
  public:
    RecentKQ(SettingsStore& store, Opener openModel);
};

// "Recent Hollerith Decks": opens card decks.
class RecentHollerith : public RecentFile {
  public:
    RecentHollerith(SettingsStore& store, Opener openDeck);
};

}  // namespace platform
