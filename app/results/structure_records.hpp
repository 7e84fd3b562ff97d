#pragma once
// Rows of the structure table (one wire each) and of the impedance-loading table (one
// load each). The two solvers print loads with their type text at different columns;
// QIR4StructureImpedance reads the external solver's column and gives the same record.

#include <cstdint>
#include <optional>
#include <string_view>

#include "results/geometry_records.hpp"

namespace kalvor {

struct StructureInfo {
    std::int64_t wire = 0;
    std::int64_t segments = 0;
    GeometryCoord end[2];  // metres; both at the origin for arcs, helices and spirals
    float radius = 0;      // metres
    std::int64_t startSegment = 0;
    std::int64_t endSegment = 0;
    std::int64_t tag = 0;
};

class StructureElement {
  public:
    StructureElement() = default;

    static std::optional<StructureElement> initWithLine(std::string_view line);
    // The four values stand in for what a spiral data line does not print.
    static std::optional<StructureElement> initWithLine(std::string_view line, std::int64_t wireNumber,
                                                        std::int64_t segments, std::int64_t start,
                                                        std::int64_t tag);
    static StructureElement initWithStructureElement(const StructureElement& other) { return other; }

    bool parseStructure(std::string_view line, std::int64_t wireNumber, std::int64_t segments,
                        std::int64_t start, std::int64_t tag);

    const StructureInfo* info() const { return &g_; }
    StructureInfo* info() { return &g_; }
    std::int64_t tag() const { return g_.tag; }

  private:
    StructureInfo g_;
};

// Load type codes; bit 128 marks a load spread along the wire.
enum LoadTypeCode : std::int64_t {
    kLoadFixedImpedance = 1,
    kLoadParallel = 3,
    kLoadSeries = 4,
    kLoadWireConductivity = 130,
    kLoadParallelPerMetre = 133,
    kLoadSeriesPerMetre = 134,
    kLoadUnknownExternal = 4096,
    kLoadDistributedBit = 128,
};

struct LoadInfo {
    std::int64_t tag = 0;
    std::int64_t segment = 0;
    std::int64_t type = 0;
};

class StructureImpedance {
  public:
    StructureImpedance() = default;

    static std::optional<StructureImpedance> initWithLine(std::string_view line);
    bool parseStructure(std::string_view line);

    const LoadInfo* info() const { return &g_; }
    LoadInfo* info() { return &g_; }
    std::int64_t tag() const { return g_.tag; }

  protected:
    // Reads tag and segment and the type text found at typeColumn; false for no load row.
    bool parseLoadRow(std::string_view line, std::size_t typeColumn, std::int64_t defaultType,
                      bool externalNames);

    LoadInfo g_;
};

class QIR4StructureImpedance : public StructureImpedance {
  public:
    static std::optional<StructureImpedance> initWithLine(std::string_view line);
    bool parseStructure(std::string_view line);
};

}  // namespace kalvor
