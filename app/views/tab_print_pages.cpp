// The geometry tab's printed page and the card deck's printed text (see tab_print_pages.hpp).
#include "views/tab_print_pages.hpp"

namespace kalvor {

bool GeometryPage::setUp(const PageChoices& choices) {
    frames_ = geometryPrintFrames(choices.drawFilenames);
    return true;
}

void GeometryPage::drawContents(platform::PDFConsumer& g) {
    const float footer = frames_.footer.height;
    screen_.draw(g, ViewRect{0, footer, frames_.container.width, frames_.container.height - footer}, false);
}

std::string numberedCards(const std::vector<std::string>& cards) {
    std::string text;
    for (std::size_t row = 0; row < cards.size(); ++row) text += formatText("%5zu  ", row + 1) + cards[row] + "\n";
    return text;
}

}  // namespace kalvor
