// The update file's version line and the verdict drawn from it.
#include "shell/update_check.hpp"

#include <gtest/gtest.h>

#include <QUrl>

#include "shell_fixture.hpp"

namespace kalvor {
namespace {

// Follows an update check from file text to alert. The first two tests take the halves apart:
// parseUpdateInfo turns a body and the running version into a verdict, and showUpdateAlert turns a
// verdict into an alert and perhaps an opened page. The later tests run UpdateCheck whole, with
// local files or unusable addresses, and take its finished signal as the end of a check.
TEST(UpdateCheck, ReadsTheVersionLine) {
    // Twenty lines push the version line to the 21st, which is not read. That gives kSilent,
    // unlike a short file without the line, which gives kNoUpdateInfo.
    std::string twentyOthers;
    for (int i = 0; i < 20; ++i) twentyOthers += "news\n";
    struct Case {
        const char* name;
        std::string body;
        UpdateVerdict verdict;
        double latest;
    };
    const Case cases[] = {
        {"newer", "hello\nKalvor 2.0 0.5\n", UpdateVerdict::kNewDownload, 0.5},
        {"same", "Kalvor 2.0 0.1\n", UpdateVerdict::kUpToDate, 0.1},
        {"older", "Kalvor 2.0 0.05\n", UpdateVerdict::kUpToDate, 0.05},
        {"no version line", "hello\nworld\n", UpdateVerdict::kNoUpdateInfo, 0},
        {"empty file", "", UpdateVerdict::kNoUpdateInfo, 0},
        {"version after 20 lines", twentyOthers + "Kalvor 2.0 9\n", UpdateVerdict::kSilent, 0},
        {"prefix must start the line", " Kalvor 2.0 9\n", UpdateVerdict::kNoUpdateInfo, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The running version is 0.1, so 0.5 is a new download while 0.1 and 0.05 are up to date.
        const UpdateInfo info = parseUpdateInfo(c.body, 0.1);
        EXPECT_EQ(info.verdict, c.verdict);
        EXPECT_DOUBLE_EQ(info.latest, c.latest);
    }
}

TEST(UpdateCheck, AlertsAndWhatsNew) {
    shelltest::ScriptedAlerts alerts;
    // The same answer serves all the calls, yet one address is opened: only the new-download alert
    // acts on it.
    alerts.answer = 1;  // "What's New"
    showUpdateAlert({UpdateVerdict::kNewDownload, 0.5}, alerts, "https://example.invalid/new");
    showUpdateAlert({UpdateVerdict::kUpToDate, 0.1}, alerts, "unused");
    showUpdateAlert({UpdateVerdict::kNoUpdateInfo, 0}, alerts, "unused");
    showUpdateAlert({UpdateVerdict::kSilent, 0}, alerts, "unused");
    // Four calls leave three alerts, since kSilent shows none. The versions carry six decimals.
    EXPECT_EQ(alerts.alerts,
              (std::vector<std::string>{"New download available / Update available info: 0.500000",
                                        "Up to date / Up to date info: 0.100000",
                                        "Update information error / No update info"}));
    EXPECT_EQ(alerts.urls, std::vector<std::string>{"https://example.invalid/new"});
}

TEST(UpdateCheck, FetchesAsynchronouslyFromTheAddress) {
    shelltest::TempDir dir;
    shelltest::writeFile(dir.path() / "updates.txt", "Kalvor 2.0 7.25\n");
    shelltest::ScriptedAlerts alerts;
    UpdateCheck check(alerts, 0.1);
    bool finished = false;
    QObject::connect(&check, &UpdateCheck::finished, [&] { finished = true; });
    // A file address goes the same asynchronous way without a network, so the event loop must run
    // before the result is there.
    check.checkForUpdate(
        QUrl::fromLocalFile(QString::fromStdString((dir.path() / "updates.txt").string())).toString(), "x");
    ASSERT_TRUE(shelltest::waitUntil([&] { return finished; }, 60));
    EXPECT_EQ(alerts.alerts,
              std::vector<std::string>{"New download available / Update available info: 7.250000"});

    // The flag and the recorded alerts are cleared before the same object checks again; a stale
    // flag would end the wait at once.
    finished = false;
    alerts.alerts.clear();
    check.checkForUpdate(
        QUrl::fromLocalFile(QString::fromStdString((dir.path() / "missing.txt").string())).toString(), "x");
    ASSERT_TRUE(shelltest::waitUntil([&] { return finished; }, 60));
    EXPECT_EQ(alerts.alerts, std::vector<std::string>{"Update information error / Update file not found"});

    finished = false;
    alerts.alerts.clear();
    check.checkForUpdate("not a url at all", "x");
    // No waiting here: an address that cannot be used is reported, and finished emitted, before
    // checkForUpdate returns.
    EXPECT_TRUE(finished);
    EXPECT_EQ(alerts.alerts, std::vector<std::string>{"Update information error / Update file not found"});
}

TEST(UpdateCheck, WithoutAnAddressItSaysThatNoneIsSet) {
    // An address of blanks counts as none, and its message differs from that of a missing file.
    for (const char* address : {"", "   "}) {
        SCOPED_TRACE(std::string("address \"") + address + "\"");
        shelltest::ScriptedAlerts alerts;
        UpdateCheck check(alerts, 0.1);
        bool finished = false;
        QObject::connect(&check, &UpdateCheck::finished, [&] { finished = true; });
        check.checkForUpdate(address, "x");
        EXPECT_TRUE(finished);
        EXPECT_EQ(alerts.alerts, std::vector<std::string>{std::string(kNoUpdateAddress) + " / " + kNoUpdateAddressInfo});
    }
}

}  // namespace
}  // namespace kalvor
