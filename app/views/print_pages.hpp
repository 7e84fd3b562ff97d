#pragma once
// Printed pages of the result tabs: each container lays out its page from the pure frame
// functions of its view (fit across, clip down), makes print copies of the on-screen
// views carrying the on-screen choices (feedpoint, plot type, scale, scroll, 3-D
// settings) and draws them with isScreen = false, then the footer.
//
// Design: no Qt. A container draws one page through the facade, so the same code feeds
// a PDF file, a printer and the recording back end; the Qt half only opens the target.

#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "views/pattern3d_view.hpp"
#include "views/pattern_view.hpp"
#include "views/scalar_view.hpp"
#include "views/smith_chart.hpp"

namespace kalvor {

// "YYYY-MM-dd HH:mm zzz" of a local time.
std::string footerDate(const std::tm& local);
// File name and date at the top of the footer, only when file names are printed.
void drawFooter(platform::PDFConsumer& g, const ViewRect& frame, const PrintChoices& choices,
                const std::string& date);

class PrintContainer {
  public:
    virtual ~PrintContainer() = default;
    // Lays the page out; false when there is nothing to print.
    virtual bool setUpWithPrintInfo(const PrintChoices& choices) = 0;
    virtual ViewRect frame() const = 0;
    // Draws the laid-out page (one beginpage ... endpage).
    virtual void draw(platform::PDFConsumer& g, const std::string& date) = 0;
};

class SmithChartContainer : public PrintContainer {
  public:
    SmithChartContainer(const SmithChartView& screen, float stripHeight = 52);
    bool setUpWithPrintInfo(const PrintChoices& choices) override;
    ViewRect frame() const override { return frames_.container; }
    void draw(platform::PDFConsumer& g, const std::string& date) override;

  private:
    const SmithChartView& screen_;
    float stripHeight_;
    std::unique_ptr<SmithChartView> view_;
    SmithChartAuxView aux_;
    SmithPrintFrames frames_{};
    PrintChoices choices_;
};

class PatternContainer : public PrintContainer {
  public:
    explicit PatternContainer(const PatternView& screen) : screen_(screen) {}
    bool setUpWithPrintInfo(const PrintChoices& choices) override;
    ViewRect frame() const override { return frames_.container; }
    void draw(platform::PDFConsumer& g, const std::string& date) override;

  private:
    const PatternView& screen_;
    std::optional<PatternView> view_;
    AuxPatternView aux_;
    PatternPrintFrames frames_{};
    PrintChoices choices_;
};

class SummaryContainer : public PrintContainer {
  public:
    SummaryContainer(const PatternView& azimuth, const PatternView& elevation, std::string text)
        : azimuth_(azimuth), elevation_(elevation), text_(std::move(text)) {}
    bool setUpWithPrintInfo(const PrintChoices& choices) override;
    ViewRect frame() const override { return frames_.container; }
    void draw(platform::PDFConsumer& g, const std::string& date) override;

  private:
    const PatternView& azimuth_;
    const PatternView& elevation_;
    std::string text_;
    std::optional<PatternView> azimuthCopy_, elevationCopy_;
    SummaryPrintFrames frames_{};
    PrintChoices choices_;
};

class Pattern3dContainer : public PrintContainer {
  public:
    explicit Pattern3dContainer(const Pattern3dView& screen) : screen_(screen) {}
    bool setUpWithPrintInfo(const PrintChoices& choices) override;
    ViewRect frame() const override { return frames_.container; }
    void draw(platform::PDFConsumer& g, const std::string& date) override;

  private:
    const Pattern3dView& screen_;
    std::unique_ptr<Pattern3dView> view_;
    Pattern3dPrintFrames frames_{};
    PrintChoices choices_;
};

class ScalarContainer : public PrintContainer {
  public:
    // `aspect`: height / width of the on-screen chart's scroll view (none: no chart shown).
    ScalarContainer(const ScalarView& screen, std::optional<float> aspect)
        : screen_(screen), aspect_(aspect) {}
    bool setUpWithPrintInfo(const PrintChoices& choices) override;
    ViewRect frame() const override { return frames_.container; }
    void draw(platform::PDFConsumer& g, const std::string& date) override;
    const ScalarView* scalarView() const { return view_.get(); }

  private:
    const ScalarView& screen_;
    std::optional<float> aspect_;
    std::unique_ptr<PrintScalarView> view_;
    AuxScalarView aux_;
    ScalarPrintFrames frames_{};
    PrintChoices choices_;
};

}  // namespace kalvor
