// Page layouts of the result tabs (see print_pages.hpp).
#include "views/print_pages.hpp"

#include <sstream>

namespace kalvor {

namespace {

const platform::Color kBlack{0, 0, 0, 1};

void framed(platform::PDFConsumer& g, const ViewRect& r) {
    g.setRGB(kBlack);
    g.setlinewidth(1);
    g.newpath();
    g.rect(r.x, r.y, r.width, r.height);
    g.stroke();
}

void clipTo(platform::PDFConsumer& g, const ViewRect& r) {
    g.newpath();
    g.rect(r.x, r.y, r.width, r.height);
    g.clip();
}

}  // namespace

void PrintPage::draw(platform::PDFConsumer& g, const platform::PrintChoices* output,
                     const std::tm& localTime) {
    g.beginpage();
    drawContents(g);
    const ViewRect f = footerFrame();
    platform::Footer footer;
    footer.setOutput(footerShowsOutput() ? output : nullptr);
    footer.setFrame(f.x, f.y, f.width, f.height);
    g.save();
    g.translate(f.x, f.y);
    footer.drawRect(g, localTime);
    g.restore();
    g.endpage();
}

bool SmithChartPage::setUp(const PageChoices& choices) {
    choices_ = choices;
    frames_ = smithPrintFrames(stripHeight_, choices.drawFilenames);
    view_ = std::make_unique<SmithChartView>();
    view_->copyTableFrom(screen_);
    view_->setSWRCircle(screen_.swrCircle());
    view_->setShowAll(screen_.showAllFeedpoints());
    view_->setSmartInterpolation(screen_.smartInterpolation());
    view_->setHasFeedpointMenu(false);
    view_->setFeedpointForOffscreenView(screen_.selectedFeedpointFromMenu());
    view_->setAuxView(&aux_);
    aux_.setChart(view_.get());
    return true;
}

void SmithChartPage::drawContents(platform::PDFConsumer& g) {
    if (!view_) return;
    view_->draw(g, frames_.chart, false);
    aux_.draw(g, frames_.strip, false, choices_);
}

bool PatternPage::setUp(const PageChoices& choices) {
    choices_ = choices;
    frames_ = patternPrintFrames(choices.drawFilenames);
    view_.emplace(screen_);
    view_->setFrame(frames_.pattern);
    view_->setAuxView(&aux_);
    aux_.setOffScreenType(true);
    return true;
}

void PatternPage::drawContents(platform::PDFConsumer& g) {
    if (!view_) return;
    view_->draw(g, frames_.pattern, false, choices_);
    aux_.draw(g, frames_.strip, false);
}

bool SummaryPage::setUp(const PageChoices& choices) {
    choices_ = choices;
    frames_ = summaryPrintFrames();
    azimuthCopy_.emplace(azimuth_);
    elevationCopy_.emplace(elevation_);
    for (PatternView* v : {&*azimuthCopy_, &*elevationCopy_}) {
        v->setIsEmbedded(true);
        v->setAuxView(nullptr);
    }
    azimuthCopy_->setFrame(frames_.azimuth);
    elevationCopy_->setFrame(frames_.elevation);
    return true;
}

void SummaryPage::drawContents(platform::PDFConsumer& g) {
    if (!azimuthCopy_) return;
    if (choices_.drawBorders) framed(g, frames_.container);
    azimuthCopy_->draw(g, frames_.azimuth, false, choices_);
    elevationCopy_->draw(g, frames_.elevation, false, choices_);
    // The summary text in the fixed-pitch font, clipped to its box from the top down.
    g.save();
    clipTo(g, frames_.text);
    g.setfont("DejaVu Sans Mono", 13, kBlack);
    std::istringstream lines(text_);
    std::string line;
    float y = frames_.text.y + frames_.text.height - 15;
    while (std::getline(lines, line) && y > frames_.text.y - 15) {
        g.show(line, frames_.text.x + 4, y);
        y -= 15;
    }
    g.restore();
}

bool Pattern3dPage::setUp(const PageChoices& choices) {
    choices_ = choices;
    frames_ = pattern3dPrintFrames(choices.drawFilenames);
    view_ = std::make_unique<Pattern3dView>();
    view_->setAngle(screen_.angle());
    view_->setGainScale(screen_.gainScale());
    view_->setGainPolarization(screen_.gainPolarization());
    view_->setPlotType(screen_.plotType());
    view_->setContrast(screen_.contrast());
    view_->setPattern(screen_.pattern());
    return true;
}

void Pattern3dPage::drawContents(platform::PDFConsumer& g) {
    if (!view_) return;
    view_->draw(g, frames_.view, false, choices_);
    drawAux3dView(g, frames_.caption, false, choices_, screen_.angle());
}

bool ScalarPage::setUp(const PageChoices& choices) {
    choices_ = choices;
    frames_ = scalarPrintFrames(aspect_, choices.drawFilenames);
    view_ = std::make_unique<PrintScalarView>();
    view_->copyTableFrom(screen_);
    view_->copyChoicesFrom(screen_);
    view_->setHasFeedpointMenu(false);
    view_->setFeedpointForOffscreenView(screen_.selectedFeedpointFromMenu());
    view_->setAuxView(&aux_);
    aux_.setOffScreenType(true);
    return true;
}

void ScalarPage::drawContents(platform::PDFConsumer& g) {
    if (!view_) return;
    // The chart is taller than its scroll view; the on-screen scroll position picks the
    // part on paper (fraction 0: the bottom of the chart).
    const ViewRect& visible = frames_.chart;
    const float contentHeight = visible.height * ScalarView::kContentToVisible;
    const float origin = view_->scrollOffset() * (contentHeight - visible.height);
    g.save();
    clipTo(g, visible);
    view_->draw(g, {visible.x, visible.y - origin, visible.width, contentHeight}, choices_.drawBackgrounds);
    g.restore();
    aux_.draw(g, frames_.strip, false, choices_);
}

}  // namespace kalvor
