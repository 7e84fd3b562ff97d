// The plain output window (see listing_output_window.hpp).
#include "shell/listing_output_window.hpp"

#include <QComboBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "model/application_context.hpp"
#include "platform/gui/settings_store.hpp"

namespace kalvor {

ListingOutputWindow::ListingOutputWindow(const platform::SettingsStore& settings)
    : QWidget(nullptr, Qt::Window), settings_(settings) {
    setWindowTitle(tr("Output"));
    auto* layout = new QVBoxLayout(this);
    models_ = new QComboBox(this);
    tabs_ = new QTabWidget(this);
    summary_ = new QPlainTextEdit(tabs_);
    listing_ = new QPlainTextEdit(tabs_);
    for (QPlainTextEdit* view : {summary_, listing_}) {
        view->setReadOnly(true);
        view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    }
    tabs_->addTab(summary_, tr("Summary"));
    tabs_->addTab(listing_, tr("Listing"));
    layout->addWidget(models_);
    layout->addWidget(tabs_);
    resize(760, 600);
    // The presenter and settings bases are private, so the conversions have to be made inside the
    // class. The controller is created before the list is connected, because the slot below
    // dereferences output_.
    output_ = std::make_unique<Output>(static_cast<OutputPresenter&>(*this), static_cast<OutputSettings&>(*this));
    // A choice by the user switches the displayed run; index changes caused by reloadModelList()
    // are held back by filling_.
    connect(models_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!filling_) output_->switchContext(index);
    });
}

ListingOutputWindow::~ListingOutputWindow() = default;

void ListingOutputWindow::newOutputFor(const std::string& name, const std::string& hollerith,
                                       const std::string& lpt, const std::string& source,
                                       const std::vector<kq::Exception>& exceptions, bool resetContext,
                                       const std::shared_ptr<RunInformation>& result, std::int64_t engine) {
    output_->newOutputFor(name, hollerith, lpt, source, exceptions, resetContext, result, engine);
}

void ListingOutputWindow::newListingFor(const std::string& name, const std::string& lpt, bool resetContext,
                                        const std::shared_ptr<RunInformation>& result, std::int64_t engine) {
    // The link has no value for the controller's third argument, so an empty one is passed.
    output_->newListingFor(name, lpt, {}, resetContext, result, engine);
}

void ListingOutputWindow::openWindow() {
    show();
    raise();
}

// The controller sends just the count and the selection; the text of each entry is fetched back
// from it with itemText(), so its own list must be up to date before this call.
void ListingOutputWindow::reloadModelList(std::size_t count, std::int64_t selectedIndex, const std::string&) {
    // Clearing, adding the first item and selecting one can each emit currentIndexChanged. With
    // three runs and the last selected, the box may pass through -1 and 0 before it reaches 2;
    // without the flag, each step would call switchContext() in the middle of the refill.
    filling_ = true;
    models_->clear();
    for (std::size_t i = 0; i < count; ++i)
        models_->addItem(QString::fromStdString(output_->itemText(static_cast<std::int64_t>(i))));
    // An index of -1 leaves the box with no selection.
    models_->setCurrentIndex(static_cast<int>(selectedIndex));
    filling_ = false;
}

void ListingOutputWindow::showSummary(const std::string& log, const PatternPtr&) {
    // The whole text is replaced, so the log passed in has to be complete, not just its newest
    // part. The pattern is left aside because this window has no view for it.
    summary_->setPlainText(QString::fromStdString(log));
}

void ListingOutputWindow::setListingText(const std::string& text) {
    listing_->setPlainText(QString::fromStdString(text));
}

void ListingOutputWindow::postErrorMessage(const std::string& message) {
    kq::ApplicationContext::sharedInstance().postErrorMessage(message);
}

std::int64_t ListingOutputWindow::integerForKey(std::string_view key) const {
    // A string_view need not end in a null character, so its length is passed along with the
    // pointer.
    return settings_.integerForKey(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
}

double ListingOutputWindow::doubleForKey(std::string_view key) const {
    return settings_.doubleForKey(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
}

}  // namespace kalvor
