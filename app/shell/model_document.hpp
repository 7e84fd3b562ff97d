#pragma once
// KQ: the window of one model document: the source editor, the output view that printf
// writes to, the numbered listing (tab 2), the card table of the last deck, Run and Stop
// and a busy indicator. It owns its run controller jointly with the run thread; closing
// the window stops a run and waits for it, serving the run's main-thread calls meanwhile,
// so the widgets are only ever destroyed on the main thread after the run has ended.

#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>

#include "platform/large_stack_thread.hpp"
#include "shell/run_controller.hpp"

class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTextEdit;

namespace kalvor {

class Alerts;
class EngineDispatcher;
class KQ;

// What a model window needs of the application delegate.
class ModelOwner {
  public:
    virtual ~ModelOwner() = default;
    virtual void kqBecameKey(KQ& document) = 0;
    virtual void kqClosing(KQ& document) = 0;
    // The delegate's Save for this document (through the panel when untitled).
    virtual std::optional<std::string> saveModel(KQ& document) = 0;
    // Menus are validated again after any change of state.
    virtual void stateChanged() = 0;
    // Whether the busy indicator moves during a run (the Model menu's Animate item).
    virtual bool animateProgress() const = 0;
};

class KQ : public QMainWindow, public RunHooks {
    Q_OBJECT
  public:
    static constexpr int kListingTab = 2;

    KQ(EngineDispatcher& dispatcher, ModelOwner& owner, Alerts& alerts, std::int64_t documentNumber,
       bool untitled);
    ~KQ() override;

    std::int64_t documentNumber() const { return controller_->documentNumber(); }
    bool untitled() const { return untitled_; }
    bool dirty() const { return dirty_; }
    std::string title() const;
    void setTitle(const std::string& title);
    const std::shared_ptr<KQBase>& controller() const { return controller_; }
    std::string text() const;
    void setText(const std::string& text);  // as typed: marks the document changed
    QPlainTextEdit* outputView() const { return outputView_; }
    QTextEdit* listView() const { return listView_; }
    QListWidget* cardsTable() const { return cardsTable_; }
    QTabWidget* tabs() const { return tabs_; }
    QPushButton* runButton() const { return runButton_; }
    QPushButton* stopButton() const { return stopButton_; }

    void run();
    void stop() { controller_->stop(); }
    // Loads a model file (UTF-8 text only); false when it was refused.
    bool updateFromPath(const std::string& path);
    // Shows text already read from `path` (by readModelText) as the loaded model.
    void loadText(const std::string& path, const std::string& text);
    std::optional<std::string> save(bool ask);
    void saveToHollerith();
    bool windowCanClose();
    void becomeKeyWindow();
    // Stops a run in progress and waits for its thread, serving its main-thread calls.
    void stopAndWait();

    // RunHooks
    void outputListing(const SourceListing& listing) override;
    void makeListingViewVisible() override;
    void setProgress(bool running) override;
    void displayStop(bool shown) override;
    void appendToOutputView(const std::string& text) override;
    std::string listingInput() override;
    void runFinished() override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void setTextFont();
    void reloadCards();

    ModelOwner& owner_;
    Alerts& alerts_;
    std::shared_ptr<KQBase> controller_;
    platform::LargeStackThread thread_;
    bool untitled_;
    bool dirty_ = false;
    bool loading_ = false;
    QPlainTextEdit* textView_;
    QTextEdit* listView_;  // blocks with a hanging indent: wrapped lines clear the numbers
    QPlainTextEdit* outputView_;
    QListWidget* cardsTable_;
    QTabWidget* tabs_;
    QPushButton* runButton_;
    QPushButton* stopButton_;
    QProgressBar* progressIndicator_;
};

// Reads a model file: its text when it is a regular file of UTF-8 text within
// kMaxDocumentBytes, none (with the error-log message) otherwise.
std::optional<std::string> readModelText(const std::string& path, std::string& problem);

}  // namespace kalvor
