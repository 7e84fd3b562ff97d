#pragma once
// The printed page of the geometry tab, beside those of the plot tabs: the on-screen
// view drawn again in print mode (its angles, zoom, mode and selection) above the
// footer. The card deck and the listing print as fixed-pitch text (the line printer).

#include <string>
#include <vector>

#include "views/geometry_view.hpp"
#include "views/print_pages.hpp"

namespace kalvor {

class GeometryPage : public PrintPage {
public:
    explicit GeometryPage(GeometryView& screen) : screen_(screen) {}
    bool setUp(const PageChoices& choices) override;
    ViewRect frame() const override { return frames_.container; }
    ViewRect footerFrame() const override { return frames_.footer; }
    void drawContents(platform::PDFConsumer& g) override;

private:
    GeometryView& screen_;
    GeometryPrintFrames frames_{};
};

// The card deck as printed text: one numbered line a card.
std::string numberedCards(const std::vector<std::string>& cards);

}  // namespace kalvor
