// Listing readers of the in-process solver's listing, and the table readers both engines
// share. Nothing is reported: a table whose header lines do not match is skipped, and a
// table ends at its first line that does not make a record (that line is consumed).
#include <algorithm>
#include <cmath>

#include "results/field_scanner.hpp"
#include "results/output_context.hpp"
#include "results/saturating.hpp"

namespace kalvor {
namespace {

bool beginsWithNumber(std::string_view line) {
    float value = 0;
    return scanRealToken(withoutLeadingBlanks(line), value) > 0;
}

bool contains(std::string_view line, std::string_view text) {
    return line.find(text) != std::string_view::npos;
}

// No solver prints a structure of anywhere near this many wires; a listing that asks for
// more copies than this gets only as many as fit.
constexpr std::size_t kMaxStructureElements = std::size_t{1} << 20;

}  // namespace

std::string_view withoutLeadingBlanks(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    return line.substr(i);
}

std::string_view headingText(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '-')) ++i;
    return line.substr(i);
}

bool isHeading(std::string_view line, std::string_view heading) {
    return beginsWith(headingText(line), heading);
}

void OutputContext::scanListing(ListingReader& listing) {
    std::string line;
    while (listing.next(line)) {
        const std::string_view rest = headingText(line);
        if (beginsWith(rest, "ANTENNA INPUT PARAMETERS")) {
            parseFeedpoint(listing);
        } else if (beginsWith(rest, "ANTENNA ENVIRONMENT")) {
            parseGround(listing);
        } else if (beginsWith(rest, "AVERAGE POWER GAIN")) {
            readAverageGain(rest, "AVERAGE POWER GAIN:  %le - SOLID ANGLE USED IN AVERAGING: (%f)");
        } else if (beginsWith(rest, "CURRENTS AND LOCATION")) {
            parseCurrentLocation(listing);
        } else if (beginsWith(rest, "FREQUENCY -------")) {
            parseFrequency(listing);
        } else if (beginsWith(rest, "POWER BUDGET")) {
            parseEfficiency(listing);
        } else if (beginsWith(rest, "RADIATION PATTERNS")) {
            parseRadiationPattern(listing);
        } else if (beginsWith(rest, "STRUCTURE SPECIFICATION")) {
            parseStructureSpecification(listing);
        } else if (beginsWith(rest, "STRUCTURE IMPEDANCE LOADING")) {
            parseImpedanceLoading(listing);
        } else if (beginsWith(rest, "TOTAL RUN TIME:")) {
            // The milliseconds start at character 17 of the line ("  TOTAL RUN TIME:").
            std::int64_t msec = 0;
            if (line.size() > 17) scan(std::string_view(line).substr(17), "%ld", &msec);
            elapsed_ = static_cast<float>(static_cast<double>(msec) * 0.001);
        }
    }
}

void OutputContext::readAverageGain(std::string_view text, std::string_view pattern) {
    averageGain_ = 0;
    float solidAngle = 0;  // units of pi steradians
    scan(text, pattern, &averageGain_, &solidAngle);
    // Only an average over (nearly) the whole sphere is an average gain.
    if (solidAngle < 3.9f) averageGain_ = 0;
}

void OutputContext::parseFrequency(ListingReader& listing) {
    std::string line;
    if (!listing.next(line)) return;
    if (line[0] == '\r' || line[0] == '\n') {
        if (!listing.next(line)) return;
    }
    float value = 0;
    scan(line, " FREQUENCY=%f", &value);
    if (value < 0.1f) return;
    ++frequencyCount_;
    currentFrequency_ = value;
    frequencyArray_.push_back(value);
}

void OutputContext::parseEfficiency(ListingReader& listing) {
    efficiency_ = 100;
    std::string line;
    for (int i = 0; i < 6; ++i) {
        if (!listing.next(line) || line.size() < 5) return;
        float value = -1;
        scan(line, " EFFICIENCY =%f", &value);
        if (value >= 0) {
            efficiency_ = value;
            return;
        }
    }
}

void OutputContext::resetGround() {
    usesSommerfeld_ = freespace_ = perfectGround_ = false;
    dielectric_ = 10.0;
    conductivity_ = 0.04;
}

bool OutputContext::readIdealGround(std::string_view text) {
    if (beginsWith(text, "FREE SPACE")) {
        freespace_ = true;
        return true;
    }
    if (beginsWith(text, "PERFECT GROUND")) {
        perfectGround_ = true;
        return true;
    }
    return false;
}

void OutputContext::parseGround(ListingReader& listing) {
    resetGround();
    std::string line;
    int screenLines = 0;  // > 0 while inside the lines of a radial-wire screen
    for (int counted = 0; counted < 5 && listing.next(line);) {
        const std::string_view text = withoutLeadingBlanks(line);
        // A radial-wire ground screen prints five lines of its own before the ground's:
        // they are not counted, so that the ground constants after them are still read.
        if (screenLines == 0 && beginsWith(text, "RADIAL WIRE GROUND SCREEN")) screenLines = 1;
        if (screenLines > 0 && screenLines <= 5) {
            ++screenLines;
            if (beginsWith(text, "MEDIUM UNDER SCREEN")) screenLines = 6;
            continue;
        }
        if (readIdealGround(text)) return;
        if (beginsWith(text, "FINITE GROUND - SOMMERFELD")) {
            usesSommerfeld_ = true;
        } else if (beginsWith(text, "RELATIVE DIELECTRIC CONST:")) {
            scan(text, "RELATIVE DIELECTRIC CONST:%lf", &dielectric_);
        } else if (beginsWith(text, "CONDUCTIVITY:")) {
            scan(text, "CONDUCTIVITY:%lf", &conductivity_);
            return;
        }
        ++counted;
    }
}

void OutputContext::collectFeedpoints(ListingReader& listing, void (*prepare)(std::string& row)) {
    auto feedpoints = std::make_shared<FeedpointArray>();
    std::string line;
    while (listing.next(line)) {
        if (prepare != nullptr) prepare(line);
        std::optional<Feedpoint> f = Feedpoint::initWithLine(line, currentFrequency_, exceptions_);
        if (!f) break;
        feedpoints->push_back(*f);
    }
    arrayOfFeedpointArrays_.push_back(std::move(feedpoints));
}

void OutputContext::parseFeedpoint(ListingReader& listing) {
    std::string line;
    if (!listing.next(line) || !beginsWith(line, "  TAG   SEG")) return;
    if (!listing.next(line) || !beginsWith(line, "  No:")) return;
    collectFeedpoints(listing);
}

void OutputContext::collectPatternRows(ListingReader& listing) {
    std::vector<PatternElement> rows;
    std::string line;
    while (listing.next(line)) {
        std::optional<PatternElement> e =
            PatternElement::initWithLine(line, geometryOptions_.azimuthPlotRotation);
        // The rows are parsed on first use, but a line that does not even begin with an
        // angle is no row: after the last frequency of a sweep the solver goes straight on
        // with the next card's echo, which would otherwise join the table.
        if (!e || !beginsWithNumber(line)) break;
        rows.push_back(std::move(*e));
    }
    if (auto pattern = RadiationPattern::initWithArray(std::move(rows), currentFrequency_)) {
        patternArray_.push_back(std::make_shared<const RadiationPattern>(std::move(*pattern)));
    }
}

void OutputContext::parseRadiationPattern(ListingReader& listing) {
    std::string line;
    for (int i = 0; i < 5; ++i) {
        if (!listing.next(line)) return;
    }
    if (!beginsWith(line, " ---- ANGLES")) return;
    if (!listing.next(line) || !beginsWith(line, "  THETA")) return;
    if (!listing.next(line) || !beginsWith(line, " DEGREES")) return;
    collectPatternRows(listing);
}

void OutputContext::collectCurrents(ListingReader& listing) {
    std::string line;
    WireArray group;
    while (listing.next(line)) {
        std::optional<OutputGeometryElement> e = OutputGeometryElement::initWithLine(line);
        if (!e) break;
        if (!group.empty() && group.back()->tag() != e->tag()) {
            geometryArray_.push_back(std::move(group));
            group.clear();
        }
        group.push_back(std::make_shared<OutputGeometryElement>(*e));
    }
    if (!group.empty()) geometryArray_.push_back(std::move(group));
    geometryPlot_.updateGeometryInfo(geometryArray_, exceptions_, geometryOptions_,
                                     static_cast<float>(currentFrequency_));
}

void OutputContext::parseCurrentLocation(ListingReader& listing) {
    if (frequencyCount_ > 1) return;  // the geometry shows the currents of the first frequency
    std::string line;
    for (int i = 0; i < 3; ++i) {
        if (!listing.next(line)) return;
    }
    if (!beginsWith(line, "   SEG")) return;
    if (!listing.next(line) || !beginsWith(line, "   No:")) return;
    collectCurrents(listing);
}

void OutputContext::parseStructureSpecification(ListingReader& listing) {
    std::string line;
    for (int i = 0; i < 5; ++i) {
        if (!listing.next(line)) return;
    }
    if (!beginsWith(line, "  WIRE")) return;
    if (!listing.next(line) || !beginsWith(line, "   No:")) return;
    while (listing.next(line)) {
        if (std::optional<StructureElement> e = StructureElement::initWithLine(line)) {
            structureArray_.push_back(*e);
            continue;
        }
        if (contains(line, "STRUCTURE ROTATED")) generateRotatedStructure(line);
        if (contains(line, "STRUCTURE REFLECTED")) generateReflectedStructure(line);
        // Continuation lines of helices, spirals, tapers and moves belong to the table.
        const bool continuation = contains(line, "RADIUS X1") || contains(line, "THE PITCH ANGLE IS") ||
                                  contains(line, "THE CONE ANGLE") ||
                                  contains(line, "THE STRUCTURE HAS BEEN MOVED") ||
                                  contains(line, "ABOVE WIRE IS TAPERED") || contains(line, "RADIUS FROM:");
        if (!continuation) return;
        // The move card's own numbers follow its note on the next line: they are no wire,
        // but they say which copies the move made.
        if (contains(line, "THE STRUCTURE HAS BEEN MOVED")) {
            if (!listing.next(line)) return;
            generateMovedStructure(line);
        }
    }
}

void OutputContext::parseImpedanceLoading(ListingReader& listing) {
    std::string line;
    if (!listing.next(line) || !beginsWith(line, "  LOCATION")) return;
    if (!listing.next(line) || !beginsWith(line, "  ITAG")) return;
    while (listing.next(line)) {
        std::optional<StructureImpedance> load = StructureImpedance::initWithLine(line);
        if (!load) return;
        loadArray_.push_back(*load);
    }
}

void OutputContext::generateRotatedStructure(std::string_view line) {
    char axis = ' ';
    std::int64_t instances = 0;
    std::int64_t increment = 0;
    scan(line, "  STRUCTURE ROTATED ABOUT %c-AXIS %ld TIMES - LABELS INCREMENTED BY %ld", &axis, &instances,
         &increment);
    if (instances > 1 && increment > 0) duplicateStructure(instances, increment);
}

void OutputContext::generateReflectedStructure(std::string_view line) {
    // The three axis letters stand at fixed places after "AXES "; a blank or a '*' in
    // place of a letter means no reflection in that axis.
    constexpr std::string_view kAxes = "ALONG THE AXES ";
    const std::size_t at = line.find(kAxes);
    if (at == std::string_view::npos) return;
    const std::string_view letters = line.substr(at + kAxes.size());
    const auto letter = [&](std::size_t i) { return i < letters.size() ? letters[i] : ' '; };
    int reflections = 0;
    if (letter(0) == 'X') ++reflections;
    if (letter(2) == 'Y') ++reflections;
    if (letter(4) == 'Z') ++reflections;
    std::int64_t increment = 0;
    if (letters.size() > 5) scan(letters.substr(5), " - TAGS INCREMENTED BY %ld", &increment);
    const std::int64_t instances = std::int64_t{1} << reflections;
    if (instances != 1 && increment > 0) duplicateStructure(instances, increment);
}

void OutputContext::duplicateStructure(std::int64_t instances, std::int64_t increment) {
    const std::size_t given = structureArray_.size();
    // Patch lines (and their corner lines) read as elements without segments: they take
    // no segment numbers in a copy either.
    const auto hasSegments = [](const StructureElement& e) { return e.info()->startSegment >= 1; };
    if (std::none_of(structureArray_.begin(), structureArray_.end(), hasSegments)) return;
    std::int64_t next = 0;
    for (std::size_t i = 0; i < given; ++i) next = std::max(next, structureArray_[i].info()->endSegment);
    next = saturatingAdd(next, 1);
    // Each copy of the whole structure takes the segment numbers the solver gives it:
    // copy by copy, wires in table order, without gaps.
    for (std::int64_t k = 1; k < instances; ++k) {
        for (std::size_t i = 0; i < given; ++i) {
            if (structureArray_.size() >= kMaxStructureElements) return;
            if (!hasSegments(structureArray_[i])) continue;
            StructureElement copy = StructureElement::initWithStructureElement(structureArray_[i]);
            StructureInfo* g = copy.info();
            const std::int64_t length = saturatingSub(g->endSegment, g->startSegment);
            g->tag = saturatingAdd(g->tag, saturatingMul(k, increment));
            g->startSegment = next;
            g->endSegment = saturatingAdd(next, length);
            next = saturatingAdd(g->endSegment, 1);
            structureArray_.push_back(copy);
        }
    }
}

}  // namespace kalvor
