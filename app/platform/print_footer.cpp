// Page footer of printed views (see print_footer.hpp).
#include "platform/print_footer.hpp"

namespace platform {

std::string footerDate(const std::tm& localTime) {
    char text[96];
    // %Y is the calendar year (not %G, the week-based one); %Z the zone abbreviation.
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M %Z", &localTime);
    std::string out(text, n);
    while (!out.empty() && out.back() == ' ') out.pop_back();  // no zone known
    return out;
}

void Footer::setFrame(float x, float y, float width, float height) {
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
}

void Footer::drawRect(PDFConsumer& g, const std::tm& localTime) const {
    if (output_ == nullptr || !output_->drawFilenames()) return;
    g.setfont("System", 10, Color{0, 0, 0, 1});
    g.show(output_->filename(), 5, height_ - 20);
    g.show(footerDate(localTime), 5, height_ - 35);
}

}  // namespace platform
