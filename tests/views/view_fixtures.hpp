/*
 * Supplies the inputs and the measurements of the view tests. Impedances become a feedpoint table
 * inside a real output context, and pattern points become a pattern through the program's own line
 * reader, so views receive the types they normally work on. After drawing, the search helpers pick
 * strokes and fills out of a recording sink by colour. The colour reader is installed in a shared
 * instance, so it affects every view for as long as the fixture lives.
 */
#pragma once
// Small fixtures of the result-view tests: contexts with hand-made feedpoint tables,
// patterns from listing rows, a colour reader with one colour per setting number, and
// search helpers over the recording back end.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/print_choices.hpp"
#include "platform/recording_sink.hpp"
#include "results/output_context.hpp"
#include "views/pattern_colors.hpp"

namespace viewtest {

struct Impedance {
    double r, x;
};

// A context whose feedpoint table is set directly: one row per frequency.
class TableContext : public kalvor::OutputContext {
  public:
    // Needs a frequency for each row, since frequencies[i] is read for every feedpoint of row i.
    // An earlier table is replaced, not extended.
    void setRows(const std::vector<double>& frequencies, const std::vector<std::vector<Impedance>>& rows) {
        arrayOfFeedpointArrays_.clear();
        frequencyArray_ = frequencies;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            auto array = std::make_shared<kalvor::FeedpointArray>();
            for (const Impedance& z : rows[i]) {
                kalvor::Feedpoint f;
                f.info()->zr = z.r;
                f.info()->zi = z.x;
                // The frequency is stored in each feedpoint as well as in the context's list, so
                // both sources agree.
                f.info()->frequency = frequencies[i];
                array->push_back(f);
            }
            arrayOfFeedpointArrays_.push_back(array);
        }
    }
    // n frequencies from f0 in steps df, every row with the same feedpoints.
    void setSweep(std::size_t n, double f0, double df, const std::vector<Impedance>& feedpoints) {
        std::vector<double> f;
        for (std::size_t i = 0; i < n; ++i) f.push_back(f0 + df * static_cast<double>(i));
        setRows(f, std::vector<std::vector<Impedance>>(n, feedpoints));
    }
    // Sets the feedpoints of the previous run only. They carry no frequency, and the current table
    // is left alone.
    void setPrevious(const std::vector<Impedance>& feedpoints) {
        auto array = std::make_shared<kalvor::FeedpointArray>();
        for (const Impedance& z : feedpoints) {
            kalvor::Feedpoint f;
            f.info()->zr = z.r;
            f.info()->zi = z.x;
            array->push_back(f);
        }
        previousFeedpointArray_ = array;
    }
};

// An output window's print choices as fixed answers.
struct FixedChoices : platform::PrintChoices {
    bool borders = false, backgrounds = false, filenames = false;
    std::string name;
    FixedChoices(bool b = false, bool bg = false, bool f = false, std::string n = "")
        : borders(b), backgrounds(bg), filenames(f), name(std::move(n)) {}
    bool drawBorders() const override { return borders; }
    bool drawBackgrounds() const override { return backgrounds; }
    bool drawFilenames() const override { return filenames; }
    std::string filename() const override { return name; }
    std::string savedListing() const override { return ""; }
};

struct PatternPoint {
    float theta, phi, dBv, dBh, dBt;
};

inline kalvor::PatternPtr makePattern(const std::vector<PatternPoint>& points, double frequency = 14) {
    std::vector<kalvor::PatternElement> elements;
    for (const PatternPoint& p : points) {
        char line[160];
        // Goes through the text form of a listing row, so values are rounded to two decimals: a
        // gain of 1.234 arrives as 1.23.
        std::snprintf(line, sizeof line, " %8.2f %8.2f %8.2f %8.2f %8.2f %8.4f %8.2f LINEAR", p.theta, p.phi,
                      p.dBv, p.dBh, p.dBt, 0.0, 0.0);
        // The result is dereferenced unchecked, which relies on the row above having the layout
        // the reader expects.
        elements.push_back(*kalvor::PatternElement::initWithLine(line, 0));
    }
    return std::make_shared<const kalvor::RadiationPattern>(
        *kalvor::RadiationPattern::initWithArray(std::move(elements), frequency));
}

// Colour of setting number n in the reader below: red = n / 100.
inline platform::Color numberedColor(int n) { return {static_cast<float>(n) / 100, 0.5f, 0.25f, 1}; }
// Rounds instead of truncating, because n / 100 is seldom exact in a float and the product can
// fall just below n.
inline int colorNumber(const platform::Color& c) { return static_cast<int>(std::lround(c.r * 100)); }

// Installs a reader answering every "PatternColor<n>" except those listed as absent.
class NumberedColors {
  public:
    // There is one reader for the whole process, so only one of these should be alive at a time:
    // the first to be destroyed removes the reader for both.
    explicit NumberedColors(std::vector<int> absent = {}) {
        kalvor::PatternColors::sharedInstance().setSettingReader(
            [absent](const std::string& key) -> std::optional<platform::Color> {
                // Takes the digits after the 12-character prefix, so "PatternColor7" gives 7. A
                // key without a number there makes stoi throw.
                const int n = std::stoi(key.substr(std::string("PatternColor").size()));
                for (int a : absent)
                    if (a == n) return std::nullopt;
                return numberedColor(n);
            });
    }
    // Clears the reader, so that later tests do not inherit these colours.
    ~NumberedColors() { kalvor::PatternColors::sharedInstance().setSettingReader(nullptr); }
};

// Compares red, green and blue but not alpha, so lines printed lighter are still found. The
// pointers refer to operations of the sink and should be used before it is cleared.
inline std::vector<const platform::RecordedOp*> strokesIn(const platform::RecordingSink& sink,
                                                          const platform::Color& color) {
    std::vector<const platform::RecordedOp*> out;
    for (const auto* op : sink.ofKind(platform::RecordedOp::Kind::Stroke))
        if (op->stroke.color.r == color.r && op->stroke.color.g == color.g && op->stroke.color.b == color.b)
            out.push_back(op);
    return out;
}

inline std::vector<const platform::RecordedOp*> fillsIn(const platform::RecordingSink& sink,
                                                        const platform::Color& color) {
    std::vector<const platform::RecordedOp*> out;
    for (const auto* op : sink.ofKind(platform::RecordedOp::Kind::Fill))
        if (op->color.r == color.r && op->color.g == color.g && op->color.b == color.b) out.push_back(op);
    return out;
}

inline std::size_t pointCount(const platform::PagePath& path) {
    std::size_t n = 0;
    for (const auto& s : path) n += s.points.size();
    return n;
}

// An empty path counts as finite, so callers also check that there is something in it.
inline bool allFinite(const platform::PagePath& path) {
    for (const auto& s : path)
        for (const auto& p : s.points)
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

// Centre of a filled dot (mean of its outline points).
inline platform::PagePoint centreOf(const platform::PagePath& path) {
    // The path needs at least one point, since the sums are divided by the count.
    float x = 0, y = 0, n = 0;
    for (const auto& s : path)
        for (const auto& p : s.points) {
            x += p.x;
            y += p.y;
            ++n;
        }
    return {x / n, y / n};
}

}  // namespace viewtest
