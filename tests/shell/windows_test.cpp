// The windows a user meets around the runs: the menu bar of every top-level window (with
// the Window menu the print message sends the user to, the Edit menu acting on the
// focused text, Animate and Remove Output), the settings window, the About window, the
// deck editor's column field and whole cards, and the model window's fixed-pitch text
// with a listing whose wrapped lines keep clear of the line numbers.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextEdit>

#include "platform/gui/error_log_window.hpp"
#include "platform/gui/preferences.hpp"
#include "platform/gui/settings_store.hpp"
#include "shell/about_window.hpp"
#include "shell/application_delegate.hpp"
#include "shell/output_window_link.hpp"
#include "shell/settings_window.hpp"
#include "shell_fixture.hpp"

namespace kalvor {
namespace {

using shelltest::TempDir;
namespace keys = platform::settings_keys;

using shelltest::menuNamed;

// Drives the real windows offscreen and checks what a user would see. Most tests go through the
// fixture's ApplicationDelegate: they open models, decks or listings, trigger menu actions and
// read back widgets, settings or the error log. Focus, runs and deferred deletion need the event
// loop, so the tests wait or serve events before they look. The engine choice belongs to the whole
// process, and the fixture sets it before and after each test.
QStringList itemsOf(QMenu& menu) {
    emit menu.aboutToShow();  // menus that fill themselves do it now
    QStringList items;
    for (QAction* a : menu.actions())
        if (!a->isSeparator()) items << a->text();
    return items;
}

// Every character as wide as every other, in the font the widget draws with.
bool fixedPitch(const QWidget& widget) {
    // Compares narrow characters with wide ones: in a proportional font 'i' and 'M', or '.' and
    // 'W', differ in width.
    const QFontMetricsF metrics(widget.font());
    return metrics.horizontalAdvance(QChar('i')) == metrics.horizontalAdvance(QChar('M')) &&
           metrics.horizontalAdvance(QChar('.')) == metrics.horizontalAdvance(QChar('W'));
}

// The member order matters: settings opens its file inside dir, and the delegate is built on
// settings and alerts. Members are destroyed in reverse, so what the delegate uses outlives it.
struct WindowsFixture : ::testing::Test {
    TempDir dir, engineDir, base;
    platform::SettingsStore settings{
        std::make_unique<QSettings>((dir.path() / "settings.ini").string().c_str(), QSettings::IniFormat)};
    shelltest::ScriptedAlerts alerts;
    std::unique_ptr<ApplicationDelegate> delegate;

    void SetUp() override {
        // Registered defaults can be read but do not count as stored, which the settings test
        // relies on.
        platform::Preferences::RegisterDefaults(settings);
        kq::ApplicationContext::sharedInstance().setEngineType(kq::ApplicationContext::kInProcessEngine);
        DelegateSetup setup;
        setup.engineDirectory = engineDir.str();
        setup.runs = RunDirectory::create(base.str());
        delegate = std::make_unique<ApplicationDelegate>(settings, alerts, setup);  // its own output window
    }
    void TearDown() override {
        // The delegate goes first; work it left queued then runs while the settings, alerts and
        // directories still exist.
        delegate.reset();
        shelltest::serveEvents();
        // A test may have switched the engine, and the next one in this process would inherit it.
        kq::ApplicationContext::sharedInstance().setEngineType(kq::ApplicationContext::kInProcessEngine);
    }
    // The cast to a reference throws std::bad_cast if the delegate's output is not a window link.
    OutputWindow& outputWindow() { return dynamic_cast<OutputWindowLink&>(delegate->output()).window(); }
    std::string model(const std::string& name, const std::string& text) {
        return shelltest::writeIn(dir, name, text);
    }
    std::string logText() {
        // Messages still queued for the main thread must arrive before the text is read.
        shelltest::serveEvents();
        return delegate->errorLog().text().toStdString();
    }
};

TEST_F(WindowsFixture, EveryTopLevelWindowCarriesTheMenus) {
    KQ* kq = delegate->openKQModelAtPath(KALVOR_EXAMPLES "/dipole.kq");
    Hollerith* deck = delegate->openHollerithAtPath(KALVOR_EXAMPLES "/dipole.deck");
    ASSERT_TRUE(kq && deck);
    // The four kinds of window are checked alike; each must hold a menu bar of its own among its
    // children.
    const std::pair<const char*, QWidget*> windows[] = {
        {"model", kq}, {"deck editor", deck}, {"output window", &outputWindow()}, {"error log", &delegate->errorLog()}};
    for (const auto& [name, window] : windows) {
        SCOPED_TRACE(name);
        QMenuBar* bar = window->findChild<QMenuBar*>();
        // An assertion, because the pointer is dereferenced below.
        ASSERT_NE(bar, nullptr);
        for (const char* title : {"File", "Edit", "Model", "Output", "Window", "Help"})
            EXPECT_NE(menuNamed(*bar, title), nullptr) << title;
        const QStringList file = itemsOf(*menuNamed(*bar, "File"));
        for (const char* item : {"Save", "Print...", "Quit", "Close Window"}) EXPECT_TRUE(file.contains(item)) << item;
        const QStringList windowItems = itemsOf(*menuNamed(*bar, "Window"));
        // The print error sends the user to "Output Viewer in the Window Menu".
        for (const char* item : {"Output Viewer", "Error Log", "Minimize", "dipole"})
            EXPECT_TRUE(windowItems.contains(item)) << item;
        // Both files are called dipole, so the name must appear twice and not be merged into one
        // item.
        EXPECT_EQ(windowItems.count("dipole"), 2);  // the model and the deck
        EXPECT_TRUE(itemsOf(*menuNamed(*bar, "Edit")).contains("Select All"));
        EXPECT_TRUE(itemsOf(*menuNamed(*bar, "Output")).contains("Remove Output"));
    }
    // The message that names the menu, as the user gets it.
    outputWindow().hide();
    // Printing with the output window hidden logs an error in place of a printout; the menu item
    // it names must then really bring the window back.
    delegate->print();
    EXPECT_NE(logText().find("Select Output Viewer in the Window Menu."), std::string::npos);
    delegate->action("Output Viewer")->trigger();
    EXPECT_TRUE(outputWindow().isVisible());
}

TEST_F(WindowsFixture, EditCommandsActOnTheFocusedText) {
    KQ* kq = delegate->newKQModel();
    // The first tab holds the model's text; the cast gives null if another kind of widget stands
    // there.
    auto* editor = qobject_cast<QPlainTextEdit*>(kq->tabs()->widget(0));
    ASSERT_NE(editor, nullptr);
    kq->setText("// one\n");
    editor->setFocus();
    // Focus arrives through the event loop, and the Edit actions go to whichever widget has it, so
    // triggering them earlier could miss the editor.
    ASSERT_TRUE(shelltest::waitUntil([&] { return QApplication::focusWidget() == editor; }, 10));
    delegate->action("Select All")->trigger();
    // Cut also fills the clipboard that the two pastes below draw on; Undo and Redo leave it
    // alone.
    delegate->action("Cut")->trigger();
    EXPECT_EQ(kq->text(), "");
    delegate->action("Undo")->trigger();
    EXPECT_EQ(kq->text(), "// one\n");
    delegate->action("Redo")->trigger();
    EXPECT_EQ(kq->text(), "");
    // Redo has emptied the text again, so two pastes give exactly two copies.
    delegate->action("Paste")->trigger();
    delegate->action("Paste")->trigger();
    EXPECT_EQ(kq->text(), "// one\n// one\n");

    // The deck editor's card field takes them too.
    Hollerith* deck = delegate->openHollerithAtPath(KALVOR_EXAMPLES "/dipole.deck");
    // Choosing the cell in column 1, the card text, loads it into the edit field and moves the
    // focus there.
    deck->cellChosen(0, 1);
    ASSERT_TRUE(shelltest::waitUntil([&] { return QApplication::focusWidget() == deck->editField(); }, 10));
    const QString card = deck->editField()->text();
    delegate->action("Select All")->trigger();
    delegate->action("Copy")->trigger();
    // Clearing the field does not touch the clipboard, so Paste must restore the card exactly.
    deck->editField()->clear();
    delegate->action("Paste")->trigger();
    EXPECT_EQ(deck->editField()->text(), card);
}

TEST_F(WindowsFixture, AnimateIsCheckedFromStartAndStillsTheBusyBar) {
    QAction* animate = delegate->action("Animate");
    ASSERT_TRUE(animate->isCheckable());
    EXPECT_TRUE(animate->isChecked());
    KQ* kq = delegate->newKQModel();
    auto* bar = kq->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    kq->setProgress(true);
    EXPECT_EQ(bar->maximum(), 0);  // the moving busy bar
    animate->trigger();
    EXPECT_FALSE(animate->isChecked());
    // Asked again after the toggle, setProgress picks the still form: a maximum of 1 gives Qt a
    // normal range, where 0 made the bar move.
    kq->setProgress(true);
    EXPECT_EQ(bar->maximum(), 1);
    kq->setProgress(false);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(WindowsFixture, RemoveOutputRemovesTheSelectedRun) {
    EXPECT_FALSE(delegate->action("Remove Output")->isEnabled());
    delegate->dispatcher().openListing(KALVOR_FIXTURES "/results/inprocess_sweep.txt", false);
    delegate->dispatcher().openListing(KALVOR_FIXTURES "/results/qir42_sweep.txt", true);
    // Brings the enabled states up to date after the listings were opened directly through the
    // dispatcher. After the removals below no such call is needed.
    delegate->validateMenus();
    ASSERT_EQ(outputWindow().modelList().count(), 2);
    EXPECT_TRUE(delegate->action("Remove Output")->isEnabled());
    delegate->action("Remove Output")->trigger();
    ASSERT_EQ(outputWindow().modelList().count(), 1);
    // The listing opened last was the selected one, so the first remains.
    EXPECT_EQ(outputWindow().modelList().itemText(0), "inprocess_sweep");
    delegate->action("Remove Output")->trigger();
    EXPECT_EQ(outputWindow().modelList().count(), 0);
    // With the last run gone there is nothing to select, and the action must switch itself off.
    EXPECT_FALSE(delegate->action("Remove Output")->isEnabled());
}

TEST_F(WindowsFixture, SettingsWindowWritesEachKeyAndOpenWindowsFollow) {
    delegate->showPrefs();
    // The reference is used again after hide and a second showPrefs, so the window must be kept
    // and not built anew.
    SettingsWindow& prefs = *delegate->settingsWindow();
    EXPECT_EQ(prefs.windowTitle(), "Kalvor Settings");
    // The defaults show first.
    EXPECT_EQ(prefs.engines()->checkedId(), 0);
    EXPECT_EQ(prefs.patternScale()->currentIndex(), 1);
    EXPECT_EQ(prefs.polarization()->currentText(), "Total");
    EXPECT_DOUBLE_EQ(prefs.referenceZ0()->value(), 50.0);
    EXPECT_DOUBLE_EQ(prefs.swrCircle()->value(), 2.0);

    // One row for each setting: the key, the user's change to its control, and the value that must
    // then be stored.
    struct Control {
        const char* key;
        std::function<void()> change;
        QVariant stored;
    };
    const Control controls[] = {
        {keys::kRadiationPatternScaleIndex, [&] { prefs.patternScale()->setCurrentIndex(2); }, 2},
        {keys::kRadiationPatternPolarizationIndex, [&] { prefs.polarization()->setCurrentIndex(0); }, 0},
        {keys::kSmithChartSWRCircle, [&] { prefs.swrCircle()->setValue(3.0); }, 3.0},
        {keys::kGeometryDrawRadials, [&] { prefs.drawRadials()->setChecked(true); }, 1},
        {keys::kGeometryDrawDistributedLoads, [&] { prefs.drawDistributedLoads()->setChecked(true); }, 1},
        {keys::kPrintingDrawBorders, [&] { prefs.printBorders()->setChecked(true); }, 1},
        {keys::kPrintingDrawBackground, [&] { prefs.printBackgrounds()->setChecked(true); }, 1},
        {keys::kPrintingDrawFooter, [&] { prefs.printFooter()->setChecked(true); }, 1},
        {keys::kQIREngineIndex, [&] { prefs.engines()->button(1)->click(); }, 1},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.key);
        // Checked before the change, so a value found afterwards can only come from the control.
        EXPECT_FALSE(settings.isStored(c.key));
        c.change();
        // Compared as text, so that the stored type does not matter: 3.0 and 3 both read "3", and
        // a checked box reads "1".
        EXPECT_EQ(settings.value(c.key).toString(), c.stored.toString());
    }
    // The engine button also switched the engine.
    EXPECT_EQ(kq::ApplicationContext::sharedInstance().engine(), kq::ApplicationContext::kExternalEngine);
    // Unchecking must be written too, as 0.
    prefs.printFooter()->setChecked(false);
    EXPECT_EQ(settings.integerForKey(keys::kPrintingDrawFooter), 0);

    // A value stored elsewhere shows when the window is opened again.
    prefs.hide();
    // Written behind the window's back while it is hidden; showPrefs has to read the settings
    // again.
    settings.setValue(keys::kSmithChartSWRCircle, 4.5);
    delegate->showPrefs();
    EXPECT_DOUBLE_EQ(prefs.swrCircle()->value(), 4.5);

    // Z0 reaches an open output window's summary at once.
    kq::ApplicationContext::sharedInstance().setEngineType(kq::ApplicationContext::kInProcessEngine);
    delegate->dispatcher().openListing(KALVOR_FIXTURES "/results/inprocess_sweep.txt", false);
    // Reads the text afresh on each call, since it grows when Z0 changes.
    const auto summary = [&] { return outputWindow().summaryText().toPlainText(); };
    ASSERT_TRUE(summary().contains(QStringLiteral("VSWR(Zo=50 \u03a9)")));
    prefs.referenceZ0()->setValue(75.0);
    EXPECT_DOUBLE_EQ(settings.doubleForKey(keys::kSmithChartReferenceZ0), 75.0);
    // The summary is a log of what was shown: the newest block is the run against 75 ohms.
    const QString newest = summary().mid(summary().lastIndexOf(QStringLiteral("---------  ")));
    EXPECT_TRUE(newest.contains(QStringLiteral("VSWR(Zo=75 \u03a9)")));
    // The block for 50 ohms stays further up in the log, so this holds for the newest block only.
    EXPECT_FALSE(newest.contains(QStringLiteral("VSWR(Zo=50 \u03a9)")));
}

TEST_F(WindowsFixture, PatternColoursThroughTheColourDialog) {
    std::vector<QString> asked;
    std::optional<QColor> answer = QColor(255, 128, 0);
    SettingsWindow prefs(settings, {}, [&](const QColor& initial, const QString& title) {
        asked.push_back(title + " " + initial.name());
        return answer;
    });
    // Colours are numbered from 1, not 0.
    for (int n = 1; n <= platform::kPatternColorCount; ++n) ASSERT_NE(prefs.colorButton(n), nullptr);
    // The buttons show the default colours (1 green, 3 red) before any choice.
    EXPECT_TRUE(prefs.colorButton(1)->styleSheet().contains(QColor::fromRgbF(0, 0.53f, 0).name()));
    EXPECT_TRUE(prefs.colorButton(3)->styleSheet().contains(QColor::fromRgbF(0.75f, 0, 0).name()));
    prefs.colorButton(3)->click();
    ASSERT_EQ(asked.size(), 1u);
    // The dialog must open on the button's present colour, here still the default red.
    EXPECT_EQ(asked[0], "Pattern colour 3 " + QColor::fromRgbF(0.75f, 0, 0).name());
    const platform::Color stored = platform::Preferences::patternColor(settings, 3);
    // The choice 255, 128, 0 is stored as fractions: 1, 128/255 (about 0.502) and 0. The tolerance
    // allows for rounding on the way.
    EXPECT_NEAR(stored.r, 1.0, 1e-3);
    EXPECT_NEAR(stored.g, 128.0 / 255.0, 1e-3);
    EXPECT_NEAR(stored.b, 0.0, 1e-3);
    // 128 is 80 in hexadecimal, hence #ff8000 on the button.
    EXPECT_TRUE(prefs.colorButton(3)->styleSheet().contains("#ff8000"));
    answer.reset();  // cancelled: nothing changes
    prefs.colorButton(4)->click();
    EXPECT_FALSE(settings.isStored(platform::patternColorKey(4)));
}

TEST_F(WindowsFixture, AboutWindowSaysWhatIsRunning) {
    delegate->showAboutWindow();
    QWidget* about = delegate->splashWindow();
    ASSERT_TRUE(about->isVisible());
    QStringList texts;
    for (QLabel* label : about->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains("Kalvor"));
    EXPECT_TRUE(texts.contains(QStringLiteral("Version " KALVOR_VERSION)));
    EXPECT_TRUE(AboutWindow::buildText().startsWith("Build "));
    EXPECT_FALSE(AboutWindow::buildText().contains("unknown"));  // built from this checkout
    EXPECT_TRUE(texts.contains(AboutWindow::buildText()));
    EXPECT_GE(about->width(), 380);
    QPushButton* ok = nullptr;
    // The mnemonic mark is removed before comparing, as the button's text may contain it.
    for (QPushButton* b : about->findChildren<QPushButton*>())
        if (b->text().remove('&') == "OK") ok = b;
    ASSERT_NE(ok, nullptr);
    ok->click();
    // The pointer is read after the click, so OK may hide the window but must not delete it.
    EXPECT_FALSE(about->isVisible());
}

TEST_F(WindowsFixture, DeckEditorColumnFieldFollowsTheCursorOverWholeCards) {
    // Two letters and 78 digits fill a card of exactly 80 columns. In the file it is the second
    // card, so row 1 shows number 2.
    const std::string card80 = "GW" + std::string(78, '1');
    Hollerith* deck = delegate->openHollerithAtPath(model("w.deck", "CM wide\n" + card80 + "\nEN\n"));
    ASSERT_NE(deck, nullptr);
    ASSERT_TRUE(shelltest::waitUntil([&] { return deck->isVisible(); }, 10));
    QTableWidget* table = deck->table();
    EXPECT_FALSE(table->verticalHeader()->isVisible());  // one number per card: the first column
    EXPECT_EQ(table->item(1, 0)->text(), "2");
    EXPECT_TRUE(fixedPitch(*table));
    // The whole card fits its column: no elision.
    EXPECT_GE(table->columnWidth(1), QFontMetrics(table->font()).horizontalAdvance(QString::fromStdString(card80)));
    EXPECT_EQ(table->textElideMode(), Qt::ElideNone);

    // Puts the wide card into the edit field, whose cursor the position label follows.
    deck->cellChosen(1, 1);
    EditField* field = deck->editField();
    ASSERT_EQ(field->text().toStdString(), card80);
    struct At {
        int cursor;
        const char* shown;
    };
    std::vector<int> xs;
    // The label counts from 1 and the cursor from 0: the start, the step to two digits and the
    // last column are tried.
    for (const At at : {At{0, "1"}, At{9, "10"}, At{79, "80"}}) {
        SCOPED_TRACE(at.shown);
        field->setCursorPosition(at.cursor);
        EXPECT_EQ(deck->positionText()->text(), at.shown);
        // Both positions are converted to the deck window's coordinates, since field and label
        // each measure from their own corner.
        const int cursorX = field->mapTo(deck, QPoint(field->cursorX(), 0)).x();
        const int labelX = deck->positionText()->mapTo(deck, QPoint(0, 0)).x();
        EXPECT_NEAR(labelX, cursorX, 2);
        xs.push_back(labelX);
    }
    const double advance = QFontMetricsF(field->font()).horizontalAdvance(QChar('0'));
    // The distances are checked against the character width as well: 9 and 79 characters from the
    // first position. A small error per character would show clearly at the last one.
    EXPECT_NEAR(xs[1] - xs[0], 9 * advance, 2);
    EXPECT_NEAR(xs[2] - xs[0], 79 * advance, 2);
    // Closed in the middle of a card edit: the window goes, the edit with it.
    const QPointer<Hollerith> window(deck);
    deck->close();
    shelltest::serveEvents();
    EXPECT_TRUE(window.isNull());
}

TEST_F(WindowsFixture, ModelTextLinesUpInFixedPitch) {
    // The comment line has 173 characters, fewer than the 180 at which the listing itself splits a
    // line. A break seen below therefore comes from the narrow window.
    std::string text = "// " + std::string(170, 'x') + "\nmodel(\"m\") { }\n";
    KQ* kq = delegate->openKQModelAtPath(model("wide.kq", text));
    ASSERT_NE(kq, nullptr);
    EXPECT_TRUE(fixedPitch(*kq->outputView()));
    EXPECT_TRUE(fixedPitch(*kq->cardsTable()));
    kq->resize(500, 500);
    kq->run();
    // The run works beside the main thread and needs its event loop, so the test serves events
    // until it ends, and once more for results still queued.
    ASSERT_TRUE(shelltest::waitUntil([&] { return !kq->controller()->running(); }));
    shelltest::serveEvents();
    QTextEdit* listing = kq->listView();
    EXPECT_TRUE(fixedPitch(*listing));
    // The listing tab is brought to the front and events are served so that its text is laid out
    // at the width it really has.
    kq->tabs()->setCurrentIndex(KQ::kListingTab);
    shelltest::serveEvents();
    const QTextBlock first = listing->document()->findBlockByNumber(0);
    ASSERT_TRUE(first.text().startsWith(" 0001  // xxx"));
    QTextLayout* layout = first.layout();
    ASSERT_GT(layout->lineCount(), 1);  // the long line wraps in the narrow window
    // Where the source text begins on the first line, the wrapped part begins too.
    const qreal textStart = layout->lineAt(0).cursorToX(7) + layout->position().x();
    const qreal wrapStart = layout->lineAt(1).x() + layout->position().x();
    EXPECT_NEAR(wrapStart, textStart, 1.0);
}

}  // namespace
}  // namespace kalvor
