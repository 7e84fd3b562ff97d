// Print dialog and PDF file targets (see print_target.hpp).
#include "platform/gui/print_target.hpp"

#include <QPdfWriter>
#include <QPrintDialog>

namespace platform {

// Supplies the paged device for a print job, from a printer confirmed in a dialog or from a PDF
// writer made for the job. Callers open a target, read its units per point, paint, end their
// painter and then finish.
PrintDialogTarget::PrintDialogTarget(QWidget* parent) : parent_(parent) {}

QPagedPaintDevice* PrintDialogTarget::open(const QString& jobName) {
    printer_.setDocName(jobName);
    QPrintDialog dialog(&printer_, parent_);
    // The dialog blocks until it is closed; cancelling returns before the job is counted.
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    ++jobsOpened_;
    return &printer_;
}

double PrintDialogTarget::deviceUnitsPerPoint() const { return printer_.resolution() / 72.0; }

PdfFileTarget::PdfFileTarget(QString path, QPageLayout layout)
    : path_(std::move(path)), layout_(std::move(layout)) {}

PdfFileTarget::~PdfFileTarget() = default;

QPagedPaintDevice* PdfFileTarget::open(const QString& jobName) {
    writer_ = std::make_unique<QPdfWriter>(path_);
    writer_->setResolution(720);
    writer_->setTitle(jobName);
    writer_->setCreator(QStringLiteral("Kalvor"));
    writer_->setPageLayout(layout_);
    ++jobsOpened_;
    return writer_.get();
}

// Before open() and after finish() there is no writer, so this gives the same 720 / 72 = 10.
double PdfFileTarget::deviceUnitsPerPoint() const { return writer_ ? writer_->resolution() / 72.0 : 10.0; }

// The pointer that open() returned is invalid from here on.
void PdfFileTarget::finish() { writer_.reset(); }

}  // namespace platform
