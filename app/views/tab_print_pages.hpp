#pragma once
// Print layouts of the geometry and card-deck tabs, beside those of the plot tabs.
// The geometry page prints the on-screen view again in print mode (its angles, zoom,
// mode and selection); the card deck prints one numbered line a card, page after page,
// cut at the right edge rather than wrapped.

#include <string>
#include <vector>

#include "views/geometry_view.hpp"
#include "views/print_pages.hpp"

namespace kalvor {

class GeometryContainer : public PrintContainer {
public:
    explicit GeometryContainer(GeometryView& screen) : screen_(screen) {}
    bool setUpWithPrintInfo(const PrintChoices& choices) override;
    ViewRect frame() const override { return frames_.container; }
    void draw(platform::PDFConsumer& g, const std::string& date) override;

private:
    GeometryView& screen_;
    GeometryPrintFrames frames_{};
    PrintChoices choices_;
};

class CardsContainer : public PrintContainer {
public:
    static constexpr float kPageWidth = 612, kPageHeight = 792;  // US letter, points
    static constexpr float kLeftMargin = 50, kRightMargin = 25, kVerticalMargin = 35;
    static constexpr float kLineHeight = 13, kFontSize = 10;

    explicit CardsContainer(std::vector<std::string> cards) : cards_(std::move(cards)) {}
    bool setUpWithPrintInfo(const PrintChoices& choices) override;
    ViewRect frame() const override { return {0, 0, kPageWidth, kPageHeight}; }
    // One page per kLinesPerPage cards.
    void draw(platform::PDFConsumer& g, const std::string& date) override;
    static int linesPerPage();

private:
    std::vector<std::string> cards_;
};

}  // namespace kalvor
