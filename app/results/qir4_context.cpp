// Listing readers of the external solver's listing (see qir4_context.hpp).
#include "results/qir4_context.hpp"

#include "results/field_scanner.hpp"

namespace kalvor {
namespace {

bool skipLines(ListingReader& listing, std::string& line, int count) {
    for (int i = 0; i < count; ++i) {
        if (!listing.next(line)) return false;
    }
    return true;
}

// Reads the four integers after phrase: segments, first segment, last segment, tag.
bool readSegmentRange(std::string_view line, std::string_view phrase, std::int64_t& segments,
                      std::int64_t& first, std::int64_t& tag) {
    const std::size_t at = line.find(phrase);
    if (at == std::string_view::npos) return false;
    std::int64_t last = 0;
    segments = first = 0;
    tag = 0;
    scan(line.substr(at + phrase.size()), "%ld %ld %ld %ld", &segments, &first, &last, &tag);
    return true;
}

// qir42 writes the input row of a current-slope source (EX 5) with a star between its tag
// and segment columns, (1X,I5,' *',I4,...): the star only marks the kind of source, and the
// row reads as any other once it is blanked.
void blankSourceMark(std::string& row) {
    if (row.size() > 7 && row[6] == ' ' && row[7] == '*') row[7] = ' ';
}

}  // namespace

std::unique_ptr<QIR4Context> QIR4Context::create(const std::string& name, const std::string& hollerith,
                                                 const std::string& lpt, const std::string& source,
                                                 const std::vector<Exception>& exceptions,
                                                 const GeometryOptions& options, std::int64_t engine) {
    auto context = std::make_unique<QIR4Context>();
    context->initWithName(name, hollerith, lpt, source, exceptions, options, engine);
    return context;
}

void QIR4Context::initWithName(const std::string& name, const std::string& hollerith, const std::string& lpt,
                               const std::string& source, const std::vector<Exception>& exceptions,
                               const GeometryOptions& options, std::int64_t engine) {
    OutputContext::initWithName(name, hollerith, lpt, modifiedSourceName(source, engine), exceptions,
                                options);
    engine_ = engine;
}

void QIR4Context::scanListing(ListingReader& listing) {
    std::string line;
    while (listing.next(line)) {
        const std::string_view rest = headingText(line);
        if (beginsWith(rest, "RUN TIME")) {
            // " RUN TIME =" and the seconds in a ten-character field.
            elapsed_ = 0;
            if (line.size() > 11) scan(std::string_view(line).substr(11), "%f", &elapsed_);
        } else if (beginsWith(rest, "ANTENNA INPUT PARAMETERS")) {
            parseFeedpoint(listing);
        } else if (beginsWith(rest, "ANTENNA ENVIRONMENT")) {
            parseGround(listing);
        } else if (beginsWith(rest, "AVERAGE POWER GAIN")) {
            readAverageGain(rest, "AVERAGE POWER GAIN= %le       SOLID ANGLE USED IN AVERAGING=(%f)");
        } else if (beginsWith(rest, "FREQUENCY - - - -")) {
            parseFrequency(listing);
        } else if (beginsWith(rest, "RADIATION PATTERNS")) {
            parseRadiationPattern(listing);
        } else if (beginsWith(rest, "POWER BUDGET")) {
            if (listing.next(line)) parseEfficiency(listing);  // the budget starts after an empty line
        } else if (beginsWith(rest, "CURRENTS AND LOCATION")) {
            parseCurrentLocation(listing);
        } else if (beginsWith(rest, "STRUCTURE SPECIFICATION")) {
            parseStructureSpecification(listing);
        } else if (beginsWith(rest, "STRUCTURE IMPEDANCE LOADING")) {
            parseImpedanceLoading(listing);
        }
    }
}

void QIR4Context::parseFeedpoint(ListingReader& listing) {
    std::string line;
    if (!listing.next(line)) return;
    if (!listing.next(line) || !beginsWith(line, "   TAG   SEG")) return;
    if (!listing.next(line) || !beginsWith(line, "   NO.")) return;
    collectFeedpoints(listing, blankSourceMark);
}

void QIR4Context::parseGround(ListingReader& listing) {
    resetGround();
    std::string line;
    int emptyInARow = 0;
    for (int i = 0; i < 20 && listing.next(line); ++i) {
        if (line[0] == '\n' || line[0] == '\r') {
            if (++emptyInARow == 3) return;
            continue;
        }
        emptyInARow = 0;
        const std::string_view text = withoutLeadingBlanks(line);
        if (readIdealGround(text)) return;
        if (beginsWith(text, "FINITE GROUND.  SOMMERFELD SOLUTION")) {
            usesSommerfeld_ = true;
        } else if (beginsWith(text, "RELATIVE DIELECTRIC CONST.")) {
            scan(text, "RELATIVE DIELECTRIC CONST.=%lf", &dielectric_);
        } else if (beginsWith(text, "CONDUCTIVITY=")) {
            scan(text, "CONDUCTIVITY=%lf", &conductivity_);
            return;
        }
    }
}

void QIR4Context::parseRadiationPattern(ListingReader& listing) {
    std::string line;
    for (int i = 0; i < 6; ++i) {
        if (!listing.next(line)) return;
        if (beginsWith(line, "  - - ANGLES")) break;
    }
    if (!listing.next(line) || !beginsWith(line, "  THETA")) return;
    if (!listing.next(line) || !beginsWith(line, " DEGREES")) return;
    collectPatternRows(listing);
}

void QIR4Context::parseCurrentLocation(ListingReader& listing) {
    if (frequencyCount_ > 1) return;  // the geometry shows the currents of the first frequency
    std::string line;
    if (!skipLines(listing, line, 4) || !beginsWith(line, "  SEG")) return;
    if (!listing.next(line) || !beginsWith(line, "  NO.")) return;
    collectCurrents(listing);
}

void QIR4Context::parseStructureSpecification(ListingReader& listing) {
    std::string line;
    if (!skipLines(listing, line, 7) || !beginsWith(line, "  WIRE")) return;
    if (!listing.next(line) || !beginsWith(line, "  NO.")) return;
    while (listing.next(line)) {
        // The wire number fills the first six columns (1X,I5). A move card's numbers
        // start in the seventh (6X,I3): with a tag increment of 100 or more it must not
        // read as a wire number.
        std::int64_t wire = -1;
        scan(std::string_view(line).substr(0, 6), "%ld", &wire);
        if (wire <= 0) {
            // Notes, copies and blank lines are indented: pass over them. Anything else
            // (the next table's column titles) ends the table.
            const bool indented = line.size() < 9 || (line[3] == ' ' && line[4] == ' ' && line[5] == ' ');
            if (!indented) return;
            continue;
        }
        std::int64_t segments = 0, first = 0, tag = 0;
        std::string current = line;
        const bool spiral =
            readSegmentRange(line, "THIS WIRE IS AN ARCHIMEDES SPIRAL OR HELIX", segments, first, tag) ||
            readSegmentRange(line, "THIS WIRE IS A LOG-SPIRAL OR HELIX", segments, first, tag);
        if (spiral) {
            // The spiral data line that follows carries no segment numbers.
            if (!listing.next(current)) return;
        } else if (line.find("ARC RADIUS =") != std::string::npos) {
            StructureElement arc;
            StructureInfo* g = arc.info();
            g->wire = -1;
            float radius = 0, from = 0, to = 0;
            scan(line, "%ld ARC RADIUS =%f FROM%f TO%f DEGREES %f %ld %ld %ld %ld", &g->wire, &radius, &from,
                 &to, &g->radius, &g->segments, &g->startSegment, &g->endSegment, &g->tag);
            if (g->wire >= 0) {
                if (g->segments < 1) g->segments = 1;
                structureArray_.push_back(arc);
            }
            continue;
        }
        if (std::optional<StructureElement> e =
                StructureElement::initWithLine(current, wire, segments, first, tag)) {
            structureArray_.push_back(*e);
        }
    }
}

void QIR4Context::parseImpedanceLoading(ListingReader& listing) {
    std::string line;
    if (!skipLines(listing, line, 3) || !beginsWith(line, "       LOCATION")) return;
    if (!listing.next(line) || !beginsWith(line, "    ITAG")) return;
    if (!listing.next(line)) return;
    // One row on every second line.
    while (listing.next(line)) {
        std::optional<StructureImpedance> load = QIR4StructureImpedance::initWithLine(line);
        if (!load) return;
        loadArray_.push_back(*load);
        if (!listing.next(line)) return;
    }
}

}  // namespace kalvor
