#pragma once
// The print containers of the result tabs: the platform's PrintContainer (print dialog
// or PDF file target, footer, fit-across and clip-down pagination) over the Qt-free page
// of each tab.

#include <optional>
#include <utility>

#include "platform/gui/print_container.hpp"
#include "views/print_pages.hpp"

namespace kalvor {

template <class Page>
class TabPrintContainer : public platform::PrintContainer {
  public:
    template <class... Args>
    explicit TabPrintContainer(Args&&... args) : page_(std::forward<Args>(args)...) {}

    // Lays the page out for the output window's choices; NO without a footer.
    bool setUpWithPrintInfo(platform::PrintInfo& info, const platform::PrintChoices* output) override {
        if (footer() == nullptr || !page_.setUp(pageChoicesOf(output))) return false;
        const ViewRect frame = page_.frame(), footerFrame = page_.footerFrame();
        setFrame(frame.width, frame.height);
        setOutput(output);
        footer()->setOutput(page_.footerShowsOutput() ? output : nullptr);
        footer()->setFrame(footerFrame.x, footerFrame.y, footerFrame.width, footerFrame.height);
        info.fitHorizontally = true;
        info.clipVertically = true;
        return true;
    }
    Page& page() { return page_; }
    int pageCount() const override { return page_.pageCount(); }

  protected:
    void drawContents(platform::PDFConsumer& g) const override { page_.drawContents(g); }
    void drawContinuation(platform::PDFConsumer& g, int page) const override { page_.drawContinuation(g, page); }

  private:
    mutable Page page_;  // drawing refreshes the print copies' tables and captions
};

using SmithChartContainer = TabPrintContainer<SmithChartPage>;
using PatternContainer = TabPrintContainer<PatternPage>;
using SummaryContainer = TabPrintContainer<SummaryPage>;
using Pattern3dContainer = TabPrintContainer<Pattern3dPage>;
using ScalarContainer = TabPrintContainer<ScalarPage>;

// Prints the container into a PDF file (A4, fitted across); false when nothing was written.
bool writeContainerPdf(const QString& path, platform::PrintContainer& container,
                       const platform::PrintChoices* output);

}  // namespace kalvor
