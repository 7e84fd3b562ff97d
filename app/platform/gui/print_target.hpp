#pragma once
// Where a print job goes: the print dialog and its printer in the application, a PDF
// file in tests (and for "save as PDF"). A target hands out one paged device per job,
// or none when the user cancelled; the job is complete when `finish` returns.

#include <QPageLayout>
#include <QPrinter>
#include <QString>
#include <memory>

class QPagedPaintDevice;
class QPdfWriter;
class QWidget;

namespace platform {

class PrintTarget {
  public:
    virtual ~PrintTarget() = default;
    // A device whose painter the job begins; nullptr when cancelled or unavailable.
    virtual QPagedPaintDevice* open(const QString& jobName) = 0;
    // Device units per point of the device `open` returned.
    virtual double deviceUnitsPerPoint() const = 0;
    virtual void finish() {}
    // How many jobs were opened (a cancelled dialog counts none).
    int jobsOpened() const { return jobsOpened_; }

  protected:
    int jobsOpened_ = 0;
};

// The print dialog over one printer kept for the application's life.
class PrintDialogTarget : public PrintTarget {
  public:
    explicit PrintDialogTarget(QWidget* parent = nullptr);
    QPagedPaintDevice* open(const QString& jobName) override;
    double deviceUnitsPerPoint() const override;

  private:
    QWidget* parent_;
    QPrinter printer_{QPrinter::HighResolution};
};

// A PDF file on pages of the given layout (A4 portrait without margins by default).
class PdfFileTarget : public PrintTarget {
  public:
    explicit PdfFileTarget(QString path,
                           QPageLayout layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                            QMarginsF()));
    ~PdfFileTarget() override;
    QPagedPaintDevice* open(const QString& jobName) override;
    double deviceUnitsPerPoint() const override;
    void finish() override;

  private:
    QString path_;
    QPageLayout layout_;
    std::unique_ptr<QPdfWriter> writer_;
};

}  // namespace platform
