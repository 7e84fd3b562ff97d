// Result context: creation, replacement, deck lines, feedpoint choice and the run-record
// forwarders (the listing readers are in output_context_scan.cpp).
#include "results/output_context.hpp"

#include <cstdio>

namespace kalvor {
namespace {

constexpr std::size_t kDeckPieceBuffer = 159;  // pieces of at most 158 characters
// Counts pieces, not cards: a card longer than 158 characters uses up more than one.
constexpr std::size_t kMaxDeckLines = 2000;

// Deck lines are shown as UTF-8 text: a byte that does not belong to a well-formed
// sequence is shown as '?'.
std::string validUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        // The high bits of the first byte give the sequence length; 0 marks a continuation byte
        // (0x80 to 0xBF) or another byte that cannot start a sequence.
        std::size_t length = c < 0x80           ? 1
                             : (c >> 5) == 0x6  ? 2
                             : (c >> 4) == 0xE  ? 3
                             : (c >> 3) == 0x1E ? 4
                                                : 0;
        // The size test comes before the loop that reads the following bytes. 0xC0 and 0xC1 could
        // only start overlong forms, and bytes above 0xF4 lie beyond the last code point.
        bool ok = length > 0 && i + length <= bytes.size() && !(c == 0xC0 || c == 0xC1 || c > 0xF4);
        for (std::size_t k = 1; ok && k < length; ++k) {
            ok = (static_cast<unsigned char>(bytes[i + k]) >> 6) == 0x2;
        }
        if (ok) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            out.push_back('?');
            // Steps over one byte only, so that the bytes after a broken start are judged on their
            // own: E2 41 becomes "?A".
            ++i;
        }
    }
    return out;
}

}  // namespace

// structureArray_ is declared before geometryPlot_ and so is already constructed when it is passed
// here; keep the members in that order.
OutputContext::OutputContext() : geometryPlot_(structureArray_) {}

std::unique_ptr<OutputContext> OutputContext::create(const std::string& name, const std::string& hollerith,
                                                     const std::string& lpt, const std::string& source,
                                                     const std::vector<Exception>& exceptions,
                                                     const GeometryOptions& options) {
    auto context = std::make_unique<OutputContext>();
    context->initWithName(name, hollerith, lpt, source, exceptions, options);
    return context;
}

// The order matters: readListingText() opens lpt_, and the parse uses geometryOptions_ for pattern
// rows and exceptions_ for feedpoints, so all three must be set before createContext().
void OutputContext::initWithName(const std::string& name, const std::string& hollerith,
                                 const std::string& lpt, const std::string& source,
                                 const std::vector<Exception>& exceptions, const GeometryOptions& options) {
    name_ = name;
    hollerith_ = hollerith;
    lpt_ = lpt;
    source_ = source;
    geometryOptions_ = options;
    readListingText();
    exceptions_ = exceptions;
    createContext(true);
}

// The first feedpoint table and the first pattern of each kind are saved before their arrays are
// cleared; the shared pointers keep them alive for comparison with the new run. Without
// resetAllArrays the old feedpoint tables stay and the new ones are appended after them. The
// feedpoint cache, its selected number and the run record are not touched here.
void OutputContext::replaceWithName(const std::string& name, const std::string& hollerith,
                                    const std::string& lpt, const std::string& source,
                                    const std::vector<Exception>& exceptions, const GeometryOptions& options,
                                    bool resetAllArrays) {
    hollerithArray_.clear();
    frequencyArray_.clear();
    previousFeedpointArray_ = arrayOfFeedpointArrays_.empty() ? nullptr : arrayOfFeedpointArrays_.front();
    if (resetAllArrays) arrayOfFeedpointArrays_.clear();
    patternArray_.clear();
    previousAzimuthPattern_ = azimuthPatterns_.empty() ? nullptr : azimuthPatterns_.front();
    azimuthPatterns_.clear();
    previousElevationPattern_ = elevationPatterns_.empty() ? nullptr : elevationPatterns_.front();
    elevationPatterns_.clear();
    geometryArray_.clear();
    name_ = name;
    hollerith_ = hollerith;
    lpt_ = lpt;
    source_ = modifiedSourceName(source);
    geometryOptions_ = options;
    readListingText();
    exceptions_ = exceptions;
    createContext(resetAllArrays);
}

void OutputContext::createContext(bool resetAllArrays) {
    createHollerith(hollerith_);
    parseOutputFile(lpt_, resetAllArrays);
}

// An empty path or a deck that cannot be opened leaves the list empty. A card of 200 characters
// becomes two entries, of 158 and 42.
void OutputContext::createHollerith(const std::string& path) {
    hollerithArray_.clear();
    if (path.empty()) return;
    ListingReader deck(path);
    if (!deck.isOpen()) return;
    std::string piece;
    while (hollerithArray_.size() < kMaxDeckLines && deck.next(piece, kDeckPieceBuffer)) {
        if (!piece.empty() && piece.back() == '\n') piece.pop_back();
        hollerithArray_.push_back(validUtf8(piece));
    }
}

// Keeps the whole text or none of it: a file that cannot be opened, fails while being read, is too
// large or holds a non-ASCII byte leaves qirOutput_ without a value, while an empty file gives an
// empty string.
void OutputContext::readListingText() {
    qirOutput_.reset();
    std::FILE* f = std::fopen(lpt_.c_str(), "rb");
    if (f == nullptr) return;
    std::string text;
    char buffer[1 << 16];
    bool ok = true;
    std::size_t got = 0;
    while (ok && (got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        // Tested before the append, so the text never grows past the limit, not even by one
        // buffer.
        if (text.size() + got > kMaxListingText) {
            ok = false;
            break;
        }
        for (std::size_t i = 0; i < got; ++i) {
            // The cast is needed because char may be signed, and a byte such as 0xE9 would then
            // compare as negative.
            if (static_cast<unsigned char>(buffer[i]) > 0x7F) ok = false;  // not plain ASCII text
        }
        text.append(buffer, got);
    }
    // A read error also ends the loop with a count of 0, so only ferror tells it from the end of
    // the file; it must be asked before fclose.
    if (std::ferror(f)) ok = false;
    std::fclose(f);
    if (ok) qirOutput_ = std::move(text);
}

void OutputContext::parseOutputFile(const std::string& path, bool resetAllArrays) {
    ListingReader listing(path);
    parseListing(listing, resetAllArrays);
}

// The reset comes first even when the listing is not open, so a failed run shows empty results and
// not those of the run before. Patterns are sorted last, once the scan has collected them.
void OutputContext::parseListing(ListingReader& listing, bool resetAllArrays) {
    resetState(resetAllArrays);
    if (listing.isOpen()) scanListing(listing);
    classifyPatterns();
}

// resetAllArrays decides only about the feedpoint tables; the other arrays here are cleared either
// way. frequencyCount_ must return to 0, because parseCurrentLocation() skips its table once the
// count is above 1. Ground values, efficiency and current frequency keep their last values until a
// listing gives new ones.
void OutputContext::resetState(bool resetAllArrays) {
    frequencyCount_ = 0;
    averageGain_ = 0;
    frequencyArray_.clear();
    structureArray_.clear();
    loadArray_.clear();
    patternArray_.clear();
    elevationPatterns_.clear();
    azimuthPatterns_.clear();
    geometryArray_.clear();
    if (resetAllArrays) arrayOfFeedpointArrays_.clear();
}

// The theta test comes first, so a pattern with both ranges 0 counts as azimuth only. One that
// varies in both angles joins neither list and is found in patternArray_ alone.
void OutputContext::classifyPatterns() {
    for (const PatternPtr& p : patternArray_) {
        if (p->thetaRange() == 0) {
            azimuthPatterns_.push_back(p);
        } else if (p->phiRange() == 0) {
            elevationPatterns_.push_back(p);
        }
    }
}

// Only engine 2 changes the name: "dipole" becomes "dipole (QIR-4)", and with engine 0 it stays
// "dipole".
std::string OutputContext::modifiedSourceName(const std::string& source, std::int64_t engine) {
    return engine == kExternalEngine ? source + " (QIR-4)" : source;
}

std::vector<PatternPtr> OutputContext::previousAzimuthPatterns() const {
    return previousAzimuthPattern_ ? std::vector<PatternPtr>{previousAzimuthPattern_}
                                   : std::vector<PatternPtr>{};
}

std::vector<PatternPtr> OutputContext::previousElevationPatterns() const {
    return previousElevationPattern_ ? std::vector<PatternPtr>{previousElevationPattern_}
                                     : std::vector<PatternPtr>{};
}

// Never returns null: a number outside 0 to 63, such as the initial selection of -1, gets the one
// shared dummy entry. What a caller writes there does not reach the cache.
FeedpointCacheEntry* OutputContext::feedpointCache(std::int64_t number) {
    if (number >= 0 && number < kFeedpointCacheSize)
        return &feedpointCache_[static_cast<std::size_t>(number)];
    return &dummyFeedpointCache_;
}

// A null entry or a number out of range changes nothing, so the earlier selection stays in force;
// a valid one is both stored and selected.
void OutputContext::setFeedpointCache(const FeedpointCacheEntry* entry, std::int64_t number) {
    if (entry == nullptr || number < 0 || number >= kFeedpointCacheSize) return;
    feedpointCache_[static_cast<std::size_t>(number)] = *entry;
    selectedFeedpointNumber_ = number;
}

void OutputContext::redrawGeometry(const GeometryOptions* options) {
    if (options == nullptr) return;
    if (options->radials == geometryOptions_.radials &&
        options->distributedLoads == geometryOptions_.distributedLoads) {
        return;  // a change of the pattern rotation alone does not touch the geometry
    }
    geometryOptions_ = *options;
    // Works from the currents kept by the last parse, so the listing is not read again. The new
    // options must be stored before this call, which passes them on.
    geometryPlot_.updateGeometryInfo(geometryArray_, exceptions_, geometryOptions_,
                                     static_cast<float>(currentFrequency_));
}

// Starts the new record with a directivity of -1. A null record detaches the current one, and the
// setters below then do nothing.
void OutputContext::setRunInfo(const std::shared_ptr<RunInformation>& record) {
    runInfo_ = record;
    if (runInfo_) runInfo_->setDirectivity(-1);
}

void OutputContext::setDirectivity(double v) {
    if (runInfo_) runInfo_->setDirectivity(v);
}

// Also passes on the average gain held by this context, so the listing must be parsed before this
// is called.
void OutputContext::setMaxGain(double v) {
    if (!runInfo_) return;
    runInfo_->setMaxGain(v);
    runInfo_->setAverageGain(averageGain_);
}

void OutputContext::setMaxElevation(double v) {
    if (runInfo_) runInfo_->setElevationAngleAtMaxGain(v);
}

void OutputContext::setMaxAzimuth(double v) {
    if (runInfo_) runInfo_->setAzimuthAngleAtMaxGain(v);
}

void OutputContext::setFrontToBack(double v) {
    if (runInfo_) runInfo_->setFrontToBackRatio(v);
}

void OutputContext::setFrontToRear(double v) {
    if (runInfo_) runInfo_->setFrontToRearRatio(v);
}

void OutputContext::setFeedpoints(const FeedpointArrayPtr& v) {
    if (runInfo_) runInfo_->setFeedpointArray(v);
}

// Takes no argument because it forwards the parsed value, which is 100 until a listing gives
// another.
void OutputContext::setEfficiency() {
    if (runInfo_) runInfo_->setEfficiency(efficiency_);
}

}  // namespace kalvor
