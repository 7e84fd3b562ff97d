// The help window (see help_window.hpp).
#include "shell/help_window.hpp"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <system_error>

#include "shell/manual_location.hpp"

namespace kalvor {

namespace {

// The extension is compared exactly, case included: "tutorial.md" is shown here, while
// "tutorial.MD" goes to openUrl_ from follow().
bool isMarkdown(const std::filesystem::path& file) {
    return file.extension() == ".md";
}

bool isDocument(const std::filesystem::path& file) {
    return file.extension() == ".kq" || file.extension() == ".deck";
}

}  // namespace

HelpWindow::HelpWindow(std::filesystem::path manual, Opener openFile, Opener openUrl)
    : QWidget(nullptr, Qt::Window),
      manual_(std::move(manual)),
      openFile_(std::move(openFile)),
      openUrl_(std::move(openUrl)),
      browser_(new QTextBrowser(this)) {
    setWindowTitle(tr("Kalvor Help"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    auto* back = new QPushButton(tr("Back"), this);
    auto* forward = new QPushButton(tr("Forward"), this);
    auto* contents = new QPushButton(tr("Contents"), this);
    // Both history buttons start disabled because nothing has been visited yet; afterwards the
    // browser's backwardAvailable and forwardAvailable signals switch them.
    back->setEnabled(false);
    forward->setEnabled(false);
    for (QPushButton* button : {back, forward, contents}) buttons->addWidget(button);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(browser_);

    // Every link goes through follow(): pages open here, models and decks in Kalvor.
    browser_->setOpenLinks(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { follow(link); });
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(contents, &QPushButton::clicked, this, [this] { showPage(kManualIndexPage); });
    resize(760, 820);
}

bool HelpWindow::showPage(const std::string& page) { return showFile(manual_ / page, {}); }

QUrl HelpWindow::currentPage() const { return browser_->source(); }

bool HelpWindow::showFile(const std::filesystem::path& file, const QString& fragment) {
    std::error_code error;
    // The file is checked before the browser is touched, so a missing page leaves the current page
    // and title as they were. The error code keeps a failed lookup from throwing.
    if (!std::filesystem::is_regular_file(file, error)) return false;
    // The normalised path drops "." and ".." steps, so that one page has one URL and follow() can
    // recognise a link within it.
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(file.lexically_normal().string()));
    if (!fragment.isEmpty()) url.setFragment(fragment);
    browser_->setSource(url, QTextDocument::MarkdownResource);
    // A page's first line is its heading.
    const QString title = browser_->document()->firstBlock().text().trimmed();
    setWindowTitle(title.isEmpty() ? tr("Kalvor Help") : tr("Kalvor Help: %1").arg(title));
    return true;
}

void HelpWindow::follow(const QUrl& link) {
    // A relative link is resolved against the page shown: from ".../manual/index.md",
    // "kq-tutorial.md#runs" becomes ".../manual/kq-tutorial.md#runs".
    const QUrl target = browser_->source().resolved(link);
    if (!target.isLocalFile()) {
        openUrl_(target.toString().toStdString());
        return;
    }
    const std::filesystem::path file = target.toLocalFile().toStdString();
    // A link within the current page differs from its URL in the fragment alone, so both are
    // compared without it. This test comes before the Markdown one, which would also accept the
    // page and send it through showFile() again.
    if (target.adjusted(QUrl::RemoveFragment) == browser_->source().adjusted(QUrl::RemoveFragment)) {
        browser_->scrollToAnchor(target.fragment());
    } else if (isMarkdown(file)) {
        showFile(file, target.fragment());
    } else if (isDocument(file)) {
        openFile_(file.lexically_normal().string());
    } else {
        // A local file of another kind is handed over as a file URL, whereas openFile_ receives a
        // plain path.
        openUrl_(target.toString().toStdString());
    }
}

}  // namespace kalvor
