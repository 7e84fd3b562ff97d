#pragma once
// Printed pages of the result tabs: each page lays itself out from the pure frame
// functions of its view (fit across, clip down), makes print copies of the on-screen
// views carrying the on-screen choices (feedpoint, plot type, scale, scroll, 3-D
// settings) and draws them with isScreen = false. The footer is the platform's.
//
// Design: no Qt. A page draws through the facade, so the same code feeds the print
// containers of the Qt half (print dialog or PDF file) and the recording back end.

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/print_footer.hpp"
#include "views/pattern3d_view.hpp"
#include "views/pattern_view.hpp"
#include "views/scalar_view.hpp"
#include "views/smith_chart.hpp"

namespace kalvor {

class PrintPage {
  public:
    virtual ~PrintPage() = default;
    // Lays the page out and makes the print copies; false when there is nothing to print.
    virtual bool setUp(const PageChoices& choices) = 0;
    virtual ViewRect frame() const = 0;
    virtual ViewRect footerFrame() const = 0;
    // Whether the footer may show the output window's file name and date.
    virtual bool footerShowsOutput() const { return true; }
    // The views in print mode, in page coordinates (y up).
    virtual void drawContents(platform::PDFConsumer& g) = 0;
    // Pages of the job: 1, unless the contents run on.
    virtual int pageCount() const { return 1; }
    // What runs on to page `page` (1 ... pageCount() - 1).
    virtual void drawContinuation(platform::PDFConsumer&, int /*page*/) {}

    // Every page (set up before): contents and footer between beginpage and endpage.
    void draw(platform::PDFConsumer& g, const platform::PrintChoices* output, const std::tm& localTime);
};

class SmithChartPage : public PrintPage {
  public:
    explicit SmithChartPage(const SmithChartView& screen, float stripHeight = 52)
        : screen_(screen), stripHeight_(stripHeight) {}
    bool setUp(const PageChoices& choices) override;
    ViewRect frame() const override { return frames_.container; }
    ViewRect footerFrame() const override { return frames_.footer; }
    void drawContents(platform::PDFConsumer& g) override;

  private:
    const SmithChartView& screen_;
    float stripHeight_;
    std::unique_ptr<SmithChartView> view_;
    SmithChartAuxView aux_;
    SmithPrintFrames frames_{};
    PageChoices choices_;
};

class PatternPage : public PrintPage {
  public:
    explicit PatternPage(const PatternView& screen) : screen_(screen) {}
    bool setUp(const PageChoices& choices) override;
    ViewRect frame() const override { return frames_.container; }
    ViewRect footerFrame() const override { return frames_.footer; }
    void drawContents(platform::PDFConsumer& g) override;

  private:
    const PatternView& screen_;
    std::optional<PatternView> view_;
    AuxPatternView aux_;
    PatternPrintFrames frames_{};
    PageChoices choices_;
};

// The summary: both small plots above the summary text on the first page; text that
// does not fit under them continues on further pages, and a line wider than the text
// box wraps at a blank (indented), so nothing of it is cut.
class SummaryPage : public PrintPage {
  public:
    static constexpr float kFontSize = 13, kLineHeight = 15;
    // The fixed-pitch font's advance, as a fraction of its size.
    static constexpr float kAdvance = 0.6021f;

    SummaryPage(const PatternView& azimuth, const PatternView& elevation, std::string text)
        : azimuth_(azimuth), elevation_(elevation), text_(std::move(text)) {}
    void setText(std::string text) { text_ = std::move(text); }
    bool setUp(const PageChoices& choices) override;
    ViewRect frame() const override { return frames_.container; }
    ViewRect footerFrame() const override { return {}; }
    bool footerShowsOutput() const override { return false; }
    void drawContents(platform::PDFConsumer& g) override;
    int pageCount() const override;
    void drawContinuation(platform::PDFConsumer& g, int page) override;

    // The text as printed lines: each line of at most `columns` characters.
    static std::vector<std::string> wrapLines(const std::string& text, std::size_t columns);
    // The text box of a continuation page.
    ViewRect continuationBox() const;
    // The printed lines of the text (after the set-up).
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    // How many printed lines a text box holds.
    static std::size_t linesIn(const ViewRect& box);
    void drawLines(platform::PDFConsumer& g, const ViewRect& box, std::size_t first) const;

    const PatternView& azimuth_;
    const PatternView& elevation_;
    std::string text_;
    std::vector<std::string> lines_;
    std::optional<PatternView> azimuthCopy_, elevationCopy_;
    SummaryPrintFrames frames_{};
    PageChoices choices_;
};

class Pattern3dPage : public PrintPage {
  public:
    explicit Pattern3dPage(const Pattern3dView& screen) : screen_(screen) {}
    bool setUp(const PageChoices& choices) override;
    ViewRect frame() const override { return frames_.container; }
    ViewRect footerFrame() const override { return frames_.footer; }
    void drawContents(platform::PDFConsumer& g) override;

  private:
    const Pattern3dView& screen_;
    std::unique_ptr<Pattern3dView> view_;
    Pattern3dPrintFrames frames_{};
    PageChoices choices_;
};

class ScalarPage : public PrintPage {
  public:
    // `aspect`: height / width of the on-screen chart's scroll view (none: no chart shown).
    ScalarPage(const ScalarView& screen, std::optional<float> aspect) : screen_(screen), aspect_(aspect) {}
    void setAspect(std::optional<float> aspect) { aspect_ = aspect; }
    bool setUp(const PageChoices& choices) override;
    ViewRect frame() const override { return frames_.container; }
    ViewRect footerFrame() const override { return frames_.footer; }
    void drawContents(platform::PDFConsumer& g) override;
    const ScalarView* scalarView() const { return view_.get(); }

  private:
    const ScalarView& screen_;
    std::optional<float> aspect_;
    std::unique_ptr<PrintScalarView> view_;
    AuxScalarView aux_;
    ScalarPrintFrames frames_{};
    PageChoices choices_;
};

}  // namespace kalvor
