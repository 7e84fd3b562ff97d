// Page layouts of the result tabs (see print_pages.hpp).
#include "views/print_pages.hpp"

#include <algorithm>
#include <sstream>

namespace kalvor {

namespace {

// Lays out result tabs on paper and draws them page by page. For each page, setUp computes the
// frames and prepares separate print views from the on-screen ones, so print settings don't
// disturb the screen; it has to run before draw, as the contents are skipped without those views.
// The shared draw loop then wraps contents and footer in page brackets. Only the summary can run
// on to further pages, and its page count and line offsets rest on the same line capacity.
const platform::Color kBlack{0, 0, 0, 1};

void framed(platform::PDFConsumer& g, const ViewRect& r) {
    g.setRGB(kBlack);
    g.setlinewidth(1);
    g.newpath();
    g.rect(r.x, r.y, r.width, r.height);
    g.stroke();
}

// The clip stays in force until the graphics state is restored, so callers put this between save
// and restore.
void clipTo(platform::PDFConsumer& g, const ViewRect& r) {
    g.newpath();
    g.rect(r.x, r.y, r.width, r.height);
    g.clip();
}

}  // namespace

void PrintPage::draw(platform::PDFConsumer& g, const platform::PrintChoices* output,
                     const std::tm& localTime) {
    const ViewRect f = footerFrame();
    platform::Footer footer;
    footer.setOutput(footerShowsOutput() ? output : nullptr);
    footer.setFrame(f.x, f.y, f.width, f.height);
    // At least one page comes out, even if a page count of 0 is reported.
    for (int page = 0; page < std::max(1, pageCount()); ++page) {
        g.beginpage();
        if (page == 0)
            drawContents(g);
        else
            drawContinuation(g, page);
        g.save();
        // The footer draws from its own origin, so the origin is moved to its frame and put back
        // afterwards.
        g.translate(f.x, f.y);
        footer.drawRect(g, localTime);
        g.restore();
        g.endpage();
    }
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
    // The strip is given a plain pointer to the chart, so it must be set again whenever view_ is
    // replaced, as happens on each setUp.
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
    // The copy still points at the on-screen strip. Without this line, printing would overwrite
    // the captions shown there.
    view_->setAuxView(&aux_);
    // Without this the strip's draw returns at once when it is not on screen.
    aux_.setOffScreenType(true);
    return true;
}

void PatternPage::drawContents(platform::PDFConsumer& g) {
    if (!view_) return;
    // The plot has to go first, because drawing it fills the captions that the strip prints.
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
        // Cuts the copies off from the on-screen strips; the summary has no strip of its own.
        v->setAuxView(nullptr);
    }
    azimuthCopy_->setFrame(frames_.azimuth);
    elevationCopy_->setFrame(frames_.elevation);
    // The 8 covers the margin of 4 on either side. A box 583 wide leaves 575, and at about 7.83
    // per character that makes 73 columns.
    const auto columns = static_cast<std::size_t>((frames_.text.width - 8) / (kAdvance * kFontSize));
    lines_ = wrapLines(text_, columns);
    return true;
}

namespace {

// Counts the bytes that are not UTF-8 continuation bytes, so "Ω" takes one column although it is
// two bytes long.
std::size_t codePoints(std::string_view s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The byte offset just past the first `n` code points of `s` (all of it when shorter).
std::size_t bytesOf(std::string_view s, std::size_t n) {
    // Stops at the first byte of the character after the n-th, never inside one. For "aΩb" and n =
    // 2 the result is 3.
    std::size_t i = 0;
    for (std::size_t seen = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && seen++ == n) break;
    }
    return i;
}

}  // namespace

std::vector<std::string> SummaryPage::wrapLines(const std::string& text, std::size_t columns) {
    constexpr std::string_view kIndent = "    ";
    // Guarantees at least 8 characters beside the indent, so each pass takes something off the
    // line and the loop ends.
    columns = std::max<std::size_t>(columns, kIndent.size() + 8);
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string_view rest = line;
        bool first = true;
        while (true) {
            const std::string_view lead = first ? std::string_view() : kIndent;
            const std::size_t room = columns - lead.size();
            if (codePoints(rest) <= room) {
                out.push_back(std::string(lead) + std::string(rest));
                break;
            }
            // Break at the last blank that fits after some text, outside parentheses when
            // there is one ("(61.502 - i 48.626)" and "VSWR(Zo=50 Ω)" stay whole), else
            // within the word.
            const std::size_t limit = bytesOf(rest, room);
            // Blanks up to here are the line's own indentation. Breaking at one of them would
            // print an empty piece.
            const std::size_t start = std::min(rest.find_first_not_of(' '), limit);
            std::size_t cut = limit, outside = std::string_view::npos, anywhere = std::string_view::npos;
            int depth = 0;
            // The limit itself is included: a blank there means the text before it fills the room
            // exactly.
            for (std::size_t i = 0; i <= limit && i < rest.size(); ++i) {
                if (rest[i] == '(') ++depth;
                if (rest[i] == ')' && depth > 0) --depth;
                if (rest[i] != ' ' || i <= start) continue;
                anywhere = i;
                if (depth == 0) outside = i;
            }
            // With 12 columns, "Z (61 - i 48) x" has blanks at 1, 5, 7 and 9 within reach, but
            // only the one at 1 is outside the parentheses, so the break falls there.
            if (outside != std::string_view::npos)
                cut = outside;
            else if (anywhere != std::string_view::npos)
                cut = anywhere;
            std::string_view piece = rest.substr(0, cut);
            while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
            out.push_back(std::string(lead) + std::string(piece));
            rest = rest.substr(cut);
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            // Only blanks were left, so no empty indented line is added.
            if (rest.empty()) break;
            first = false;
        }
    }
    return out;
}

std::size_t SummaryPage::linesIn(const ViewRect& box) {
    constexpr float kDescent = 4;  // below the baseline, inside the box
    const float firstBaseline = box.y + box.height - kLineHeight;
    if (firstBaseline - kDescent < box.y) return 0;
    // The text box at y 1, 311 high, has its first baseline at 297; 292 / 15 gives 19 further
    // lines, so it holds 20. A continuation box 623 high holds 41.
    return static_cast<std::size_t>((firstBaseline - kDescent - box.y) / kLineHeight) + 1;
}

ViewRect SummaryPage::continuationBox() const {
    const ViewRect& c = frames_.container;
    return {frames_.text.x, c.y + 1, frames_.text.width, c.height - 2};
}

int SummaryPage::pageCount() const {
    const std::size_t first = linesIn(frames_.text), more = linesIn(continuationBox());
    // A box with no room for a line would otherwise cause a division by zero below.
    if (lines_.size() <= first || more == 0) return 1;
    // Rounds up: with capacities 20 and 41, 61 lines need 2 pages and 62 need 3.
    return 1 + static_cast<int>((lines_.size() - first + more - 1) / more);
}

void SummaryPage::drawLines(platform::PDFConsumer& g, const ViewRect& box, std::size_t first) const {
    g.save();
    clipTo(g, box);
    g.setfont("DejaVu Sans Mono", kFontSize, kBlack);
    // The same capacity as in pageCount and drawContinuation, so no line is lost or repeated
    // between pages.
    const std::size_t count = linesIn(box);
    float y = box.y + box.height - kLineHeight;
    for (std::size_t i = first; i < lines_.size() && i < first + count; ++i, y -= kLineHeight)
        g.show(lines_[i], box.x + 4, y);
    g.restore();
}

void SummaryPage::drawContents(platform::PDFConsumer& g) {
    // Both copies are made together in setUp, so testing one is enough.
    if (!azimuthCopy_) return;
    if (choices_.drawBorders) framed(g, frames_.container);
    azimuthCopy_->draw(g, frames_.azimuth, false, choices_);
    elevationCopy_->draw(g, frames_.elevation, false, choices_);
    drawLines(g, frames_.text, 0);
}

void SummaryPage::drawContinuation(platform::PDFConsumer& g, int page) {
    // Page 0 would make the unsigned offset below wrap around.
    if (page < 1) return;
    if (choices_.drawBorders) framed(g, frames_.container);
    const std::size_t first =
        linesIn(frames_.text) + static_cast<std::size_t>(page - 1) * linesIn(continuationBox());
    drawLines(g, continuationBox(), first);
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
    // The angle is read from the on-screen view, which therefore has to be alive here and not just
    // during setUp.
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
    // At scroll fraction 1 the chart is shifted down by all its excess height, so its top edge
    // meets the top of the frame.
    const float origin = view_->scrollOffset() * (contentHeight - visible.height);
    g.save();
    clipTo(g, visible);
    view_->draw(g, {visible.x, visible.y - origin, visible.width, contentHeight}, choices_.drawBackgrounds);
    // Lifts the clip before the strip is drawn, since the strip lies in a frame of its own.
    g.restore();
    aux_.draw(g, frames_.strip, false, choices_);
}

}  // namespace kalvor
