// Print layouts of the geometry and card-deck tabs (see tab_print_pages.hpp).
#include "views/tab_print_pages.hpp"

#include <algorithm>

namespace kalvor {

bool GeometryContainer::setUpWithPrintInfo(const PrintChoices& choices) {
    choices_ = choices;
    frames_ = geometryPrintFrames(choices.drawFilenames);
    return true;
}

void GeometryContainer::draw(platform::PDFConsumer& g, const std::string& date) {
    g.beginpage();
    const float footer = frames_.footer.height;
    screen_.draw(g, ViewRect{0, footer, frames_.container.width, frames_.container.height - footer}, false);
    drawFooter(g, frames_.footer, choices_, date);
    g.endpage();
}

bool CardsContainer::setUpWithPrintInfo(const PrintChoices&) { return !cards_.empty(); }

int CardsContainer::linesPerPage() {
    return std::max(1, static_cast<int>((kPageHeight - 2 * kVerticalMargin) / kLineHeight));
}

void CardsContainer::draw(platform::PDFConsumer& g, const std::string&) {
    const std::size_t perPage = static_cast<std::size_t>(linesPerPage());
    for (std::size_t first = 0; first < cards_.size(); first += perPage) {
        g.beginpage();
        g.save();
        // The table is clipped at the right margin, not wrapped.
        g.rect(kLeftMargin, 0, kPageWidth - kLeftMargin - kRightMargin, kPageHeight);
        g.clip();
        g.setfont("Courier", kFontSize, {0, 0, 0, 1});
        const std::size_t last = std::min(cards_.size(), first + perPage);
        for (std::size_t row = first; row < last; ++row) {
            const float y = kPageHeight - kVerticalMargin - kLineHeight * static_cast<float>(row - first + 1);
            g.show(formatText("%5zu  ", row + 1) + cards_[row], kLeftMargin, y);
        }
        g.restore();
        g.endpage();
    }
}

}  // namespace kalvor
