// The settings store with registered defaults, the pattern colours and the recent-file
// menus, over INI files in a temporary directory.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include "platform/gui/preferences.hpp"
#include "platform/gui/recent_files.hpp"
#include "platform/gui/settings_store.hpp"

namespace {

using platform::Preferences;
using platform::SettingsStore;

// Member order matters: path is built from dir, and store opens the file at path. Destruction runs
// in reverse, so the QSettings held by store is gone before the temporary directory is removed.
// The constructor body registers the defaults last, once all three members exist.
struct Store {
    QTemporaryDir dir;
    QString path = dir.filePath("kalvor.ini");
    SettingsStore store{std::make_unique<QSettings>(path, QSettings::IniFormat)};
    Store() { Preferences::RegisterDefaults(store); }
    // Asks the underlying QSettings rather than the store, so a default that the store can answer
    // for does not show up here unless it was really written.
    QStringList storedKeys() { return store.settings().allKeys(); }
};

TEST(SettingsStore, DefaultsAreReadButNeverWritten) {
    Store s;
    EXPECT_EQ(s.store.integerForKey("QIREngineIndex"), 0);
    EXPECT_EQ(s.store.doubleForKey("SmithChartReferenceZ0"), 50.0);
    // The key is registered in two spellings, with the digit 0 and with the letter o, and both
    // must answer 50.
    EXPECT_EQ(s.store.doubleForKey("SmithChartReferenceZo"), 50.0);
    EXPECT_EQ(s.store.doubleForKey("SmithChartSWRCircle"), 2.0);
    EXPECT_EQ(s.store.integerForKey("RadiationPatternScaleIndex"), 1);
    EXPECT_EQ(s.store.integerForKey("RadiationPatternPolarizationIndex"), 2);
    EXPECT_EQ(s.store.integerForKey("UseQIR42GN2"), 1);
    for (const char* off : {"GeometryDrawRadials", "GeometryDrawDistributedLoads", "PrintingDrawBorders",
                            "PrintingDrawBackground", "PrintingDrawFooter", "ScalarInterpolate",
                            "SmithChartInterpolate", "SmithChartSmartInterpolate"})
        EXPECT_EQ(s.store.integerForKey(off), 0) << off;
    // QSettings delays its writes; without this sync the file check below could pass merely
    // because nothing had been flushed yet.
    s.store.sync();
    EXPECT_TRUE(s.storedKeys().isEmpty());
    // A missing file and an empty one both pass, since opening the settings may leave either.
    EXPECT_FALSE(QFile::exists(s.path) && QFile(s.path).size() > 0);
}

TEST(SettingsStore, StoredValuesWinAndReadAsTheirReadersExpect) {
    // Both readings are listed because one stored value can differ between them: the text "true"
    // reads as integer 1 but as double 0.
    struct Case {
        const char* key;
        QVariant stored;
        long long asInteger;
        double asDouble;
    };
    // A stored value wins even when it cannot be read as a number: "garbage" under
    // SmithChartReferenceZ0 gives 0, not the registered 50. The text "75.5" is cut to 75 as an
    // integer and kept whole as a double.
    for (const Case& c :
         {Case{"PrintingDrawFooter", QVariant(true), 1, 1},
          Case{"PrintingDrawFooter", QVariant("true"), 1, 0},
          Case{"PrintingDrawFooter", QVariant("false"), 0, 0}, Case{"PrintingDrawFooter", QVariant(1), 1, 1},
          Case{"QIREngineIndex", QVariant(1), 1, 1},
          Case{"SmithChartReferenceZ0", QVariant("75.5"), 75, 75.5},
          Case{"SmithChartReferenceZ0", QVariant("garbage"), 0, 0}}) {
        Store s;
        s.store.setValue(c.key, c.stored);
        s.store.sync();
        // A second store over the same file: what the next start reads.
        SettingsStore again(std::make_unique<QSettings>(s.path, QSettings::IniFormat));
        // Registering after the file already holds a value must not replace that value.
        Preferences::RegisterDefaults(again);
        EXPECT_EQ(again.integerForKey(c.key), c.asInteger)
            << c.key << " " << c.stored.toString().toStdString();
        EXPECT_EQ(again.doubleForKey(c.key), c.asDouble) << c.key << " " << c.stored.toString().toStdString();
    }
}

TEST(SettingsStore, EveryWriteSignalsItsKey) {
    Store s;
    QStringList keys;
    // The lambda runs inside the call that emits the signal, so keys is complete as soon as
    // setValue or removeValue returns.
    QObject::connect(&s.store, &SettingsStore::changed, [&](const QString& key) { keys << key; });
    s.store.setValue("SmithChartSWRCircle", 3.0);
    // Removing a value counts as a write, hence the same key twice in the list.
    s.store.removeValue("SmithChartSWRCircle");
    EXPECT_EQ(keys, (QStringList{"SmithChartSWRCircle", "SmithChartSWRCircle"}));
    EXPECT_EQ(s.store.doubleForKey("SmithChartSWRCircle"), 2.0);  // back to the default

    int footerChanges = 0;
    {
        // This object is the context of the callback, and its scope ends before the last write,
        // which ends the subscription.
        QObject window;
        s.store.onKeyChanged("PrintingDrawFooter", &window, [&] { ++footerChanges; });
        s.store.setValue("PrintingDrawFooter", 1);
        s.store.setValue("PrintingDrawBorders", 1);  // another key
    }
    s.store.setValue("PrintingDrawFooter", 0);  // the window has gone
    // Three writes give one call: the first matches the key, the second has another key, and the
    // third comes after the context object was destroyed.
    EXPECT_EQ(footerChanges, 1);
}

// A channel is either off or at one fixed level: red 0.75, green 0.53, blue 1. Pattern 7 has green
// and blue on, giving 0, 0.53, 1, while pattern 5 has none and is black.
TEST(PatternColors, DefaultsFromTheBitMasks) {
    struct Case {
        int n;
        float r, g, b;
    };
    Store s;
    for (const Case c :
         {Case{1, 0, 0.53f, 0}, Case{2, 0, 0, 1}, Case{3, 0.75f, 0, 0}, Case{4, 0.75f, 0, 1},
          Case{5, 0, 0, 0}, Case{6, 0.75f, 0.53f, 0}, Case{7, 0, 0.53f, 1}, Case{8, 0, 0.53f, 0},
          Case{9, 0, 0, 1}, Case{10, 0, 0.53f, 1}, Case{11, 0.75f, 0.53f, 0}, Case{12, 0, 0, 0},
          Case{13, 0.75f, 0, 1}, Case{14, 0.75f, 0, 0}, Case{15, 0, 0.53f, 0}, Case{16, 0, 0, 1}}) {
        EXPECT_EQ(platform::defaultPatternColor(c.n), (platform::Color{c.r, c.g, c.b, 1})) << c.n;
        // The same colour must come back through the store, which shows that the registered
        // default survives being stored as a setting and decoded again.
        EXPECT_EQ(Preferences::patternColor(s.store, c.n), (platform::Color{c.r, c.g, c.b, 1})) << c.n;
    }
}

TEST(PatternColors, StoredAsColourTextAndBlueWhenAbsentOrUndecodable) {
    struct Case {
        const char* name;
        QVariant stored;  // invalid: leave unstored
        platform::Color expected;
    };
    const platform::Color blue{0, 0, 1, 1};
    // Three components are enough, and alpha then becomes 1. One component out of range rejects
    // the whole colour instead of being clamped, so "2 0 0 1" gives blue and not red.
    for (const Case& c :
         {Case{"colour text", QVariant("0.25 0.5 0.75 1"), {0.25f, 0.5f, 0.75f, 1}},
          Case{"without alpha", QVariant("1 0 0"), {1, 0, 0, 1}},
          Case{"garbage", QVariant("not a colour"), blue}, Case{"out of range", QVariant("2 0 0 1"), blue},
          Case{"archived bytes", QVariant(QByteArray("bplist00\xd4\x01\x02", 11)), blue},
          Case{"a number", QVariant(7), blue}}) {
        QTemporaryDir dir;
        // No defaults are registered here. With them, pattern 3 would have a dark red default, and
        // the fallback would be harder to tell from it.
        SettingsStore store(std::make_unique<QSettings>(dir.filePath("k.ini"), QSettings::IniFormat));
        if (c.stored.isValid()) store.setValue("PatternColor3", c.stored);
        EXPECT_EQ(Preferences::patternColor(store, 3), c.expected) << c.name;
    }
    // Unregistered and unstored: blue.
    QTemporaryDir dir;
    SettingsStore bare(std::make_unique<QSettings>(dir.filePath("k.ini"), QSettings::IniFormat));
    // The registered default of pattern 1 is green, so blue can come only from the fallback.
    EXPECT_EQ(Preferences::patternColor(bare, 1), blue);
    // A colour written is read back as written, in the C locale.
    Store s;
    // These components are exact in binary, so both the text and the floats can be compared
    // without rounding.
    Preferences::setPatternColor(s.store, 5, {0.125f, 0.5f, 1, 1});
    EXPECT_EQ(s.store.value("PatternColor5").toString(), "0.125 0.5 1 1");
    EXPECT_EQ(Preferences::patternColor(s.store, 5), (platform::Color{0.125f, 0.5f, 1, 1}));
}

// Emits by hand the signal Qt sends before a menu opens, so the rebuild runs without showing a
// window. The titles are read afterwards, with "-" standing for a separator. Calling this
// therefore changes the menu as well as reading it.
QStringList menuTitles(QMenu& menu) {
    emit menu.aboutToShow();
    QStringList titles;
    for (QAction* a : menu.actions()) titles << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return titles;
}

TEST(RecentFiles, ListMovesDropsAndClears) {
    struct Case {
        const char* name;
        QStringList before;
        QString touched;
        QStringList after;
    };
    // A list already at its limit of ten, newest first; touching "/10" must push out "/0" at the
    // end.
    const QStringList ten = {"/9", "/8", "/7", "/6", "/5", "/4", "/3", "/2", "/1", "/0"};
    for (const Case& c :
         {Case{"new path to the front", {"/a", "/b"}, "/c", {"/c", "/a", "/b"}},
          Case{"third moves to the front", {"/a", "/b", "/c", "/d"}, "/c", {"/c", "/a", "/b", "/d"}},
          Case{"first stays", {"/a", "/b"}, "/a", {"/a", "/b"}},
          Case{"an 11th drops the oldest",
               ten,
               "/10",
               {"/10", "/9", "/8", "/7", "/6", "/5", "/4", "/3", "/2", "/1"}}}) {
        EXPECT_EQ(platform::touchedList(c.before, c.touched), c.after) << c.name;
    }
}

TEST(RecentFiles, MenuIsRebuiltEachTimeItOpens) {
    Store s;
    QStringList opened;
    platform::RecentKQ models(s.store, [&](const QString& path) { opened << path; });
    // Shares the store with models but keeps its list under another key, so touching one must
    // leave the other empty.
    platform::RecentHollerith decks(s.store, [](const QString&) {});
    QMenu menu, otherMenu, deckMenu;
    models.awakeFromNib(&menu);
    decks.awakeFromNib(&deckMenu);

    EXPECT_TRUE(menuTitles(menu).isEmpty());  // empty list: no "Clear Menu" either
    models.touchedPath("/home/u/a.kq");
    models.touchedPath("/home/u/b.kq");
    EXPECT_EQ(menuTitles(menu), (QStringList{"/home/u/b.kq", "/home/u/a.kq", "-", "Clear Menu"}));
    EXPECT_TRUE(menuTitles(deckMenu).isEmpty());  // its own key
    EXPECT_EQ(s.store.stringListForKey("RecentKQ Files"), (QStringList{"/home/u/b.kq", "/home/u/a.kq"}));

    // Index 1 is the second entry, the older path, which shows that an action opens its own file
    // and not just the newest.
    menu.actions().at(1)->trigger();
    EXPECT_EQ(opened, QStringList{"/home/u/a.kq"});
    models.openRecentFile(7);  // outside the list
    EXPECT_EQ(opened.size(), 1);

    // Called for its rebuild alone; the titles are not needed.
    menuTitles(menu);
    menu.actions().last()->trigger();  // "Clear Menu"
    EXPECT_TRUE(s.store.stringListForKey("RecentKQ Files").isEmpty());
    EXPECT_TRUE(menuTitles(menu).isEmpty());

    decks.touchedPath("/d/x.deck");
    // A separate object that was told nothing of the touched path: it can list it only by reading
    // the shared store.
    platform::RecentHollerith secondView(s.store, {});
    secondView.awakeFromNib(&otherMenu);
    EXPECT_EQ(menuTitles(otherMenu),
              (QStringList{"/d/x.deck", "-", "Clear Menu"}));  // menus on one key agree
}

}  // namespace
