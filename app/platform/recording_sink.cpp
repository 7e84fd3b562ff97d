/*
 * Turns each drawing call into one RecordedOp appended to ops_, so the order of the list is the
 * order of drawing. Fields that a kind does not use keep their defaults. Saves, restores and clips
 * are recorded as plain entries and change nothing in later ones. The queries at the end scan the
 * same list, and text is measured by a formula without any font data.
 */
#include "platform/recording_sink.hpp"

#include <algorithm>

namespace platform {

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). For "é", 0xC3 is counted and
// 0xA9 is skipped, which gives 1.
std::size_t codePoints(std::string_view utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

RecordedOp opOf(RecordedOp::Kind kind) {
    RecordedOp op;
    op.kind = kind;
    return op;
}

}  // namespace

void RecordingSink::beginPage(float width, float height) {
    RecordedOp op = opOf(RecordedOp::Kind::BeginPage);
    op.width = width;
    op.height = height;
    ops_.push_back(std::move(op));
}

void RecordingSink::endPage() { ops_.push_back(opOf(RecordedOp::Kind::EndPage)); }
void RecordingSink::saveState() { ops_.push_back(opOf(RecordedOp::Kind::Save)); }
void RecordingSink::restoreState() { ops_.push_back(opOf(RecordedOp::Kind::Restore)); }

void RecordingSink::strokePath(const PagePath& path, const StrokeStyle& style) {
    RecordedOp op = opOf(RecordedOp::Kind::Stroke);
    op.path = path;
    op.stroke = style;
    // Repeats the style's colour, so that strokes can be checked through `color` just as fills and
    // texts are.
    op.color = style.color;
    ops_.push_back(std::move(op));
}

void RecordingSink::fillPath(const PagePath& path, const Color& color) {
    RecordedOp op = opOf(RecordedOp::Kind::Fill);
    op.path = path;
    op.color = color;
    ops_.push_back(std::move(op));
}

void RecordingSink::clipPath(const PagePath& path) {
    RecordedOp op = opOf(RecordedOp::Kind::Clip);
    op.path = path;
    ops_.push_back(std::move(op));
}

void RecordingSink::drawText(std::string_view utf8, PagePoint origin, const FontSpec& font) {
    RecordedOp op = opOf(RecordedOp::Kind::Text);
    op.color = font.color;
    op.text = std::string(utf8);
    op.font = font;
    op.at = origin;
    ops_.push_back(std::move(op));
}

void RecordingSink::drawImage(const Image& image, PagePoint at, float width, float height) {
    RecordedOp op = opOf(RecordedOp::Kind::Image);
    op.at = at;
    op.width = width;
    op.height = height;
    // The image's own dimensions, apart from the size it is drawn at above; its pixels are not
    // kept.
    op.imageWidth = image.width;
    op.imageHeight = image.height;
    ops_.push_back(std::move(op));
}

// Three code points at size 10 give 0.6 * 10 * 3 = 18. Only the font's size matters, and empty
// text has width 0.
float RecordingSink::textWidth(std::string_view utf8, const FontSpec& font) const {
    return 0.6f * font.size * static_cast<float>(codePoints(utf8));
}

// The pointers lead into ops_, so they hold only until the next drawing call, which may move the
// entries, or clear().
std::vector<const RecordedOp*> RecordingSink::ofKind(RecordedOp::Kind kind) const {
    std::vector<const RecordedOp*> found;
    for (const RecordedOp& op : ops_)
        if (op.kind == kind) found.push_back(&op);
    return found;
}

std::vector<std::string> RecordingSink::texts() const {
    std::vector<std::string> found;
    for (const RecordedOp& op : ops_)
        if (op.kind == RecordedOp::Kind::Text) found.push_back(op.text);
    return found;
}

// Matches the whole text of a single drawText call: a word drawn in two pieces is not found.
bool RecordingSink::hasText(std::string_view text) const {
    return std::any_of(ops_.begin(), ops_.end(),
                       [&](const RecordedOp& op) { return op.kind == RecordedOp::Kind::Text && op.text == text; });
}

}  // namespace platform
