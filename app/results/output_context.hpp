#pragma once
// The result of one run (or of one listing opened by the user): the run's file names, the
// card deck's lines, and the records parsed from the in-process solver's listing, with
// the ground and summary values, the first results of the run it replaced, the feedpoint
// chosen in the impedance plots, and the run record the summary writes into.
//
// A context is made first and parsed afterwards (create(), or initWithName() on a new
// object): the table readers are virtual, and QIR4Context replaces them for the external
// solver's listing, which only works once the derived object exists. The listing is
// streamed; its text is kept apart, for display only.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/auxiliary_wire.hpp"
#include "results/feedpoint.hpp"
#include "results/geometry_options.hpp"
#include "results/geometry_plot.hpp"
#include "results/listing_reader.hpp"
#include "results/radiation_pattern.hpp"
#include "results/run_information.hpp"
#include "results/structure_records.hpp"

namespace kalvor {

struct FeedpointCacheEntry {
    float frequency = 0;  // MHz
    std::int64_t frequencies = 0;
    std::int64_t frequencyIndex = 0;
    std::int64_t feedpointNumber = 0;
};

using FeedpointArrayPtr = std::shared_ptr<const FeedpointArray>;
using PatternPtr = std::shared_ptr<const RadiationPattern>;

class OutputContext {
  public:
    static constexpr std::int64_t kExternalEngine = 2;
    static constexpr int kFeedpointCacheSize = 64;
    // Listing text kept for display beyond this size is dropped (the parse is unaffected).
    static constexpr std::size_t kMaxListingText = std::size_t{64} << 20;

    OutputContext();
    virtual ~OutputContext() = default;
    OutputContext(const OutputContext&) = delete;
    OutputContext& operator=(const OutputContext&) = delete;

    static std::unique_ptr<OutputContext> create(const std::string& name, const std::string& hollerith,
                                                 const std::string& lpt, const std::string& source,
                                                 const std::vector<Exception>& exceptions,
                                                 const GeometryOptions& options);

    // Stores the names and options, reads the deck and parses the listing.
    void initWithName(const std::string& name, const std::string& hollerith, const std::string& lpt,
                      const std::string& source, const std::vector<Exception>& exceptions,
                      const GeometryOptions& options);
    // Reuses this context for a new run of the same model (see the .cpp for what survives).
    void replaceWithName(const std::string& name, const std::string& hollerith, const std::string& lpt,
                         const std::string& source, const std::vector<Exception>& exceptions,
                         const GeometryOptions& options, bool resetAllArrays);

    void createContext(bool resetAllArrays);
    void createHollerith(const std::string& path);
    void parseOutputFile(const std::string& path, bool resetAllArrays);
    // The same parse over an already opened listing (tests and fuzzing feed text).
    void parseListing(ListingReader& listing, bool resetAllArrays);
    void resetState(bool resetAllArrays);

    // Structure copies made for rotation and reflection lines.
    void generateRotatedStructure(std::string_view line);
    void generateReflectedStructure(std::string_view line);
    void duplicateStructure(std::int64_t instances, std::int64_t increment);
    // Copies made by a move card, from the line of its numbers that follows its note.
    void generateMovedStructure(std::string_view numbers);

    // Feedpoint choice of the impedance plots and the Smith chart.
    FeedpointCacheEntry* feedpointCache(std::int64_t number);
    void setFeedpointCache(const FeedpointCacheEntry* entry, std::int64_t number);
    std::int64_t selectedFeedpointNumber() const { return selectedFeedpointNumber_; }
    FeedpointCacheEntry* selectedFeedpointCache() { return feedpointCache(selectedFeedpointNumber_); }

    // Names.
    const std::string& name() const { return name_; }
    const std::string& hollerith() const { return hollerith_; }
    const std::string& lpt() const { return lpt_; }
    const std::string& source() const { return source_; }
    void setName(const std::string& v) { name_ = v; }
    void setLpt(const std::string& v) { lpt_ = v; }
    void setHollerith(const std::string& v) { hollerith_ = v; }
    void setSource(const std::string& v) { source_ = v; }
    static std::string modifiedSourceName(const std::string& source, std::int64_t engine);
    std::string modifiedSourceName(const std::string& source) const {
        return modifiedSourceName(source, engine_);
    }

    // Readers.
    const std::vector<Exception>& exceptions() const { return exceptions_; }
    const std::vector<std::string>& hollerithCards() const { return hollerithArray_; }
    const std::vector<StructureElement>& structureElements() const { return structureArray_; }
    const std::vector<FeedpointArrayPtr>& arrayOfFeedpoints() const { return arrayOfFeedpointArrays_; }
    const std::vector<StructureImpedance>& loads() const { return loadArray_; }
    const std::vector<double>& frequencies() const { return frequencyArray_; }
    const std::vector<PatternPtr>& elevationPatterns() const { return elevationPatterns_; }
    const std::vector<PatternPtr>& azimuthPatterns() const { return azimuthPatterns_; }
    const std::vector<PatternPtr>& radiationPatterns() const { return patternArray_; }
    const std::vector<WireArray>& currentGroups() const { return geometryArray_; }
    const std::vector<GeometryElementPtr>& geometryElements() const {
        return geometryPlot_.geometryElements();
    }
    const std::optional<std::string>& qirOutput() const { return qirOutput_; }
    std::vector<PatternPtr> previousAzimuthPatterns() const;
    std::vector<PatternPtr> previousElevationPatterns() const;
    const FeedpointArrayPtr& previousFeedpointArray() const { return previousFeedpointArray_; }
    double dielectricConstant() const { return dielectric_; }
    double conductivity() const { return conductivity_; }
    double averageGain() const { return averageGain_; }
    bool usesSommerfeld() const { return usesSommerfeld_; }
    bool freespace() const { return freespace_; }
    bool perfectGround() const { return perfectGround_; }
    double efficiency() const { return efficiency_; }
    std::int64_t engine() const { return engine_; }
    float elapsedTime() const { return elapsed_; }
    std::int64_t frequencyCount() const { return frequencyCount_; }
    double currentFrequency() const { return currentFrequency_; }
    const GeometryOptions& geometryOptions() const { return geometryOptions_; }
    const std::shared_ptr<RunInformation>& runInfo() const { return runInfo_; }

    void redrawGeometry(const GeometryOptions* options);

    // Run record: the summary's figures are forwarded while a record is set.
    void setRunInfo(const std::shared_ptr<RunInformation>& record);
    void setDirectivity(double v);
    void setMaxGain(double v);
    void setMaxElevation(double v);
    void setMaxAzimuth(double v);
    void setFrontToBack(double v);
    void setFrontToRear(double v);
    void setFeedpoints(const FeedpointArrayPtr& v);
    void setEfficiency();

  protected:
    // Scans the listing for the headings of this engine and hands each table to its reader.
    virtual void scanListing(ListingReader& listing);
    // Table readers: each starts on the line after its heading.
    virtual void parseFeedpoint(ListingReader& listing);
    virtual void parseGround(ListingReader& listing);
    virtual void parseRadiationPattern(ListingReader& listing);
    virtual void parseCurrentLocation(ListingReader& listing);
    virtual void parseStructureSpecification(ListingReader& listing);
    virtual void parseImpedanceLoading(ListingReader& listing);
    void parseFrequency(ListingReader& listing);
    void parseEfficiency(ListingReader& listing);

    // Shared by both engines' readers.
    // Rows are read through `prepare` when one is given (an engine's own row marks).
    void collectFeedpoints(ListingReader& listing, void (*prepare)(std::string& row) = nullptr);
    void collectPatternRows(ListingReader& listing);
    void collectCurrents(ListingReader& listing);
    void readAverageGain(std::string_view text, std::string_view pattern);
    // Clears the ground flags and sets the ground constants to the values assumed until
    // the listing gives its own.
    void resetGround();
    // Records free space or a perfect ground when the ground line text names one, and
    // answers whether it did: the ground section says no more then.
    bool readIdealGround(std::string_view text);

    std::string name_, hollerith_, lpt_, source_;
    std::vector<std::string> hollerithArray_;
    std::vector<StructureElement> structureArray_;
    std::vector<StructureImpedance> loadArray_;
    std::vector<double> frequencyArray_;
    std::vector<FeedpointArrayPtr> arrayOfFeedpointArrays_;
    std::vector<PatternPtr> patternArray_;
    std::vector<WireArray> geometryArray_;
    GeometryPlot geometryPlot_;
    std::optional<std::string> qirOutput_;
    std::vector<Exception> exceptions_;
    std::vector<PatternPtr> azimuthPatterns_;
    std::vector<PatternPtr> elevationPatterns_;
    FeedpointArrayPtr previousFeedpointArray_;
    PatternPtr previousAzimuthPattern_;
    PatternPtr previousElevationPattern_;
    double efficiency_ = 100;
    std::int64_t frequencyCount_ = 0;
    double currentFrequency_ = 14.08;
    GeometryOptions geometryOptions_;
    bool usesSommerfeld_ = false, freespace_ = false, perfectGround_ = false;
    double dielectric_ = 0;
    double conductivity_ = 0;
    double averageGain_ = 0;
    std::array<FeedpointCacheEntry, kFeedpointCacheSize> feedpointCache_{};
    FeedpointCacheEntry dummyFeedpointCache_{};
    std::int64_t selectedFeedpointNumber_ = -1;
    float elapsed_ = 0;
    std::shared_ptr<RunInformation> runInfo_;
    std::int64_t engine_ = 0;

  private:
    void readListingText();
    void classifyPatterns();
};

// line without its leading blanks.
std::string_view withoutLeadingBlanks(std::string_view line);
// line without its leading blanks and dashes: the part a section heading is matched on.
std::string_view headingText(std::string_view line);
// Does line, after its leading blanks and dashes, begin with heading?
bool isHeading(std::string_view line, std::string_view heading);
// Does line begin with text?
inline bool beginsWith(std::string_view line, std::string_view text) {
    return line.substr(0, text.size()) == text;
}

}  // namespace kalvor
