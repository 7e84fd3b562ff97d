#pragma once
// Recording back end of the drawing facade: keeps every primitive a scene drew, with
// its resolved state, so tests can assert on what a view drew without a display.

#include <string>
#include <vector>

#include "platform/pdf_consumer.hpp"

namespace platform {

struct RecordedOp {
    enum class Kind { BeginPage, EndPage, Save, Restore, Stroke, Fill, Clip, Text, Image };
    Kind kind = Kind::Stroke;
    PagePath path;      // Stroke, Fill, Clip
    StrokeStyle stroke; // Stroke
    Color color;        // Fill (fill colour), Text (font colour)
    std::string text;   // Text
    FontSpec font;      // Text
    PagePoint at;       // Text origin, Image bottom-left corner
    float width = 0;    // Image; BeginPage
    float height = 0;   // Image; BeginPage
    int imageWidth = 0, imageHeight = 0;  // Image
};

class RecordingSink : public DrawingSink {
public:
    void beginPage(float width, float height) override;
    void endPage() override;
    void saveState() override;
    void restoreState() override;
    void strokePath(const PagePath& path, const StrokeStyle& style) override;
    void fillPath(const PagePath& path, const Color& color) override;
    void clipPath(const PagePath& path) override;
    void drawText(std::string_view utf8, PagePoint origin, const FontSpec& font) override;
    void drawImage(const Image& image, PagePoint at, float width, float height) override;
    // A fixed estimate (0.6 em per code point) so layouts are the same on every machine.
    float textWidth(std::string_view utf8, const FontSpec& font) const override;

    const std::vector<RecordedOp>& ops() const { return ops_; }
    // Conveniences for tests.
    std::vector<const RecordedOp*> ofKind(RecordedOp::Kind kind) const;
    std::vector<std::string> texts() const;
    bool hasText(std::string_view text) const;
    void clear() { ops_.clear(); }

private:
    std::vector<RecordedOp> ops_;
};

}  // namespace platform
