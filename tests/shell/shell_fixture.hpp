#pragma once
// Shared pieces of the shell tests: a temporary directory, an error log that records,
// a fake qir42 whose behaviour a file beside it chooses, a recording output window,
// scripted alerts, and an event-loop wait with a watchdog for thread tests.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "model/application_context.hpp"
#include "shell/alerts.hpp"
#include "shell/output_link.hpp"

namespace shelltest {

namespace fs = std::filesystem;

// A model whose solve takes long enough (a 3000-segment wire) to stop it or quit during it.
inline const std::string kLongModel =
    "model(\"long\") { element d; freespace(); setFrequency(14.2);\n"
    "  d = wire(0, -50, 10, 0, 50, 10, 0.001, 3000); voltageFeed(d, 1, 0); }\n";

class TempDir {
  public:
    TempDir() {
        char pattern[] = "/tmp/kst-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~TempDir() {
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, ignored);
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

  private:
    fs::path path_;
};

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Writes `text` as the file `name` in `dir`; its path.
inline std::string writeIn(const TempDir& dir, const std::string& name, const std::string& text) {
    const std::string path = (dir.path() / name).string();
    writeFile(path, text);
    return path;
}

// The menu of a menu bar by its title, without the mnemonic mark.
inline QMenu* menuNamed(QMenuBar& bar, const QString& title) {
    for (QAction* a : bar.actions())
        if (a->menu() && a->text().remove(QLatin1Char('&')) == title) return a->menu();
    return nullptr;
}

// Serves the event loop (and so the run threads' main-thread calls) until `done`; a
// watchdog fails the test instead of hanging it.
inline bool waitUntil(const std::function<bool()>& done, int seconds = 300) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Drains posted main-thread work.
inline void serveEvents() {
    for (int i = 0; i < 5; ++i) {
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// The application's error log, recorded.
class ErrorLogRecorder {
  public:
    ErrorLogRecorder() {
        kq::ApplicationContext::sharedInstance().setErrorSink([this](const std::string& m) {
            std::lock_guard lock(mutex_);
            messages_.push_back(m);
        });
    }
    ~ErrorLogRecorder() { kq::ApplicationContext::sharedInstance().setErrorSink({}); }
    std::vector<std::string> messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        messages_.clear();
    }
    std::size_t count(const std::string& text) const {
        std::size_t n = 0;
        for (const std::string& m : messages()) n += m == text ? 1 : 0;
        return n;
    }
    bool containsPart(const std::string& part) const {
        for (const std::string& m : messages())
            if (m.find(part) != std::string::npos) return true;
        return false;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> messages_;
};

// A qir42 stand-in: reads its two names from standard input, notes them and its working
// directory beside itself, and then does what the file "mode" says.
inline void makeFakeQir42(const fs::path& dir) {
    const fs::path script = dir / "qir42";
    writeFile(script,
              "#!/bin/sh\n"
              "here=$(dirname \"$0\")\n"
              "read deck\n"
              "read listing\n"
              "printf '%s\\n%s\\n' \"$deck\" \"$listing\" > \"$here/received\"\n"
              "pwd > \"$here/cwd\"\n"
              "echo 'qir42 prompts'\n"
              "case \"$(cat \"$here/mode\" 2>/dev/null)\" in\n"
              "  exit3) exit 3 ;;\n"
              "  killed) kill -9 $$ ;;\n"
              "  hang) exec sleep 600 ;;\n"
              "  stubborn) trap '' TERM; while :; do sleep 0.05; done ;;\n"
              "  slow) echo start >> trace; sleep 0.3; echo end >> trace; echo ' QIR-4' > \"$listing\" ;;\n"
              "  *) echo ' QIR-4 LISTING' > \"$listing\"; exit 0 ;;\n"
              "esac\n");
    fs::permissions(script, fs::perms::owner_all);
}

inline void setFakeMode(const fs::path& dir, const std::string& mode) { writeFile(dir / "mode", mode); }

// The output window, recorded: every filed run with its reset choice.
class RecordingOutput : public kalvor::OutputLink {
  public:
    struct Filed {
        std::string name, hollerith, lpt, source;
        bool resetContext;
        std::int64_t engine;
    };
    void setAzimuthPlotRotation(float degrees) override { rotation = degrees; }
    void newOutputFor(const std::string& name, const std::string& hollerith, const std::string& lpt,
                      const std::string& source, const std::vector<kq::Exception>&, bool resetContext,
                      const std::shared_ptr<kalvor::RunInformation>&, std::int64_t engine) override {
        filed.push_back({name, hollerith, lpt, source, resetContext, engine});
    }
    void newListingFor(const std::string& name, const std::string& lpt, bool resetContext,
                       const std::shared_ptr<kalvor::RunInformation>&, std::int64_t engine) override {
        filed.push_back({name, "", lpt, name, resetContext, engine});
    }
    void openWindow() override { ++opened; }
    void printView() override { ++printed; }
    bool hasModel() const override { return !filed.empty(); }
    void useAsReference() override {}
    void usePreviousRunAsReference() override {}
    void removeCurrentReference() override {}
    void removeSelectedContext() override { ++removed; }

    std::vector<Filed> filed;
    float rotation = -1;
    int opened = 0;
    int printed = 0;
    int removed = 0;
};

// Alerts answered from a script; every question is recorded.
class ScriptedAlerts : public kalvor::Alerts {
  public:
    int alert(const std::string& message, const std::string& informative,
              const std::vector<std::string>&) override {
        alerts.push_back(message + (informative.empty() ? "" : " / " + informative));
        return answer;
    }
    std::optional<std::string> savePanel(const std::string& title, const std::string&,
                                         const std::string&) override {
        panels.push_back(title);
        return savePath;
    }
    std::optional<std::string> openPanel(const std::string&, const std::string&) override { return openPath; }
    void openURL(const std::string& url) override { urls.push_back(url); }

    int answer = 0;
    std::optional<std::string> savePath;
    std::optional<std::string> openPath;
    std::vector<std::string> alerts;
    std::vector<std::string> panels;
    std::vector<std::string> urls;
};

}  // namespace shelltest
