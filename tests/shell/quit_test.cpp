// Quitting Kalvor on a real QApplication event loop: through the File menu's Quit item
// (clicked in the open menu, so the menu is still handling the click when the windows
// go), the Ctrl+Q shortcut, during a run, from the deck editor's menu and by closing the
// last window. Each way ends the loop with status 0, leaves no Qt warning, deletes every
// window and, with the delegate, removes the run directory.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QTest>
#include <mutex>

#include "platform/gui/preferences.hpp"
#include "platform/gui/settings_store.hpp"
#include "shell/application_delegate.hpp"
#include "shell_fixture.hpp"

namespace kalvor {
namespace {

using shelltest::TempDir;

// Qt's own warnings ("QObject: ...") while the handler is installed.
class QtMessages {
  public:
    QtMessages() { previous_ = qInstallMessageHandler(&QtMessages::record); }
    ~QtMessages() { qInstallMessageHandler(previous_); }
    static std::vector<std::string> taken() {
        std::lock_guard lock(mutex());
        std::vector<std::string> out;
        out.swap(store());
        return out;
    }

  private:
    static void record(QtMsgType, const QMessageLogContext&, const QString& text) {
        std::lock_guard lock(mutex());
        store().push_back(text.toStdString());
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& store() {
        static std::vector<std::string> s;
        return s;
    }
    QtMessageHandler previous_;
};

using shelltest::menuNamed;

// Opens the menu and clicks its item as a user would: press and release on the item.
bool clickMenuItem(QMenu& menu, const QString& item) {
    menu.popup(QPoint(20, 20));
    QAction* target = nullptr;
    for (QAction* a : menu.actions())
        if (a->text() == item) target = a;
    if (target == nullptr || !menu.isVisible()) return false;
    const QPointF local = menu.actionGeometry(target).center();
    const QPointF global = menu.mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&menu, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&menu, &release);
    return true;
}

using shelltest::kLongModel;

struct QuitFixture : ::testing::Test {
    TempDir dir, engineDir, base;
    platform::SettingsStore settings{
        std::make_unique<QSettings>((dir.path() / "settings.ini").string().c_str(), QSettings::IniFormat)};
    shelltest::ScriptedAlerts alerts;
    shelltest::RecordingOutput output;
    std::unique_ptr<ApplicationDelegate> delegate;
    std::string runDirectory;

    void SetUp() override {
        platform::Preferences::RegisterDefaults(settings);
        DelegateSetup setup;
        setup.engineDirectory = engineDir.str();
        setup.runs = RunDirectory::create(base.str());
        runDirectory = setup.runs->path();
        setup.output = &output;
        delegate = std::make_unique<ApplicationDelegate>(settings, alerts, setup);
        shelltest::serveEvents();
    }
    std::string model(const std::string& name, const std::string& text) {
        return shelltest::writeIn(dir, name, text);
    }
};

TEST_F(QuitFixture, EveryWayOutEndsTheLoopCleanly) {
    struct Way {
        const char* name;
        std::function<void(KQ&)> leave;
        bool run = false;
    };
    const auto menuQuit = [this](QWidget& window, QMenuBar& bar) {
        window.activateWindow();
        QMenu* file = menuNamed(bar, "File");
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(clickMenuItem(*file, "Quit"));
    };
    const Way ways[] = {
        {"File > Quit", [&](KQ& kq) { menuQuit(kq, *kq.menuBar()); }},
        {"File > Quit during a run", [&](KQ& kq) { menuQuit(kq, *kq.menuBar()); }, true},
        {"Ctrl+Q",
         [](KQ& kq) {
             kq.activateWindow();
             ASSERT_TRUE(shelltest::waitUntil([&] { return QApplication::activeWindow() == &kq; }, 10));
             QTest::keyClick(&kq, Qt::Key_Q, Qt::ControlModifier);
         }},
        {"the deck editor's File > Quit",
         [&](KQ&) {
             Hollerith* deck = delegate->openHollerithAtPath(model("d.deck", "CM x\nEN\n"));
             ASSERT_NE(deck, nullptr);
             QMenuBar* bar = deck->findChild<QMenuBar*>();
             ASSERT_NE(bar, nullptr);
             menuQuit(*deck, *bar);
         }},
        {"closing the last window", [](KQ& kq) { kq.close(); }},
    };
    const QtMessages messages;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        QtMessages::taken();
        KQ* kq = delegate->openKQModelAtPath(model("m.kq", way.run ? kLongModel : "// m\n"));
        ASSERT_NE(kq, nullptr);
        const QPointer<KQ> window(kq);
        const std::weak_ptr<KQBase> controller = kq->controller();
        if (way.run) {
            kq->run();
            ASSERT_TRUE(kq->controller()->running());
        }
        QTimer::singleShot(0, kq, [&way, kq] { way.leave(*kq); });
        // A watchdog: a way that does not quit fails instead of hanging.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(120000);
        EXPECT_EQ(QApplication::exec(), 0);
        watchdog.stop();
        EXPECT_TRUE(delegate->kqFiles().empty());
        EXPECT_TRUE(delegate->hollerithDecks().empty());
        shelltest::serveEvents();
        EXPECT_TRUE(window.isNull());
        EXPECT_TRUE(controller.expired());
        for (const std::string& m : QtMessages::taken()) {
            // The offscreen platform's notes on what it cannot do are not ours.
            if (m.rfind("This plugin does not support", 0) != 0) ADD_FAILURE() << "Qt said: " << m;
        }
    }
    delegate.reset();
    EXPECT_FALSE(std::filesystem::exists(runDirectory));
}

TEST_F(QuitFixture, ACancelledQuestionKeepsTheLoopGoing) {
    KQ* kq = delegate->openKQModelAtPath(model("c.kq", "// c\n"));
    kq->setText("// changed\n");
    alerts.answer = 2;  // Cancel
    QTimer::singleShot(0, kq, [kq] {
        QMenu* file = menuNamed(*kq->menuBar(), "File");
        ASSERT_NE(file, nullptr);
        clickMenuItem(*file, "Quit");
        // Still here: the loop goes on until told otherwise.
        QTimer::singleShot(50, [] { QCoreApplication::exit(7); });
    });
    EXPECT_EQ(QApplication::exec(), 7);
    EXPECT_EQ(delegate->kqFiles().size(), 1u);
    EXPECT_EQ(alerts.alerts.back(), "The KQ model c has unsaved changes.");
}

}  // namespace
}  // namespace kalvor
