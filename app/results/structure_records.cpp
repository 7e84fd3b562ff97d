// Structure, loading and currents rows (see structure_records.hpp, geometry_records.hpp).
#include "results/structure_records.hpp"

#include <cmath>
#include <optional>

#include "results/field_scanner.hpp"
#include "results/saturating.hpp"

namespace kalvor {
namespace {

bool contains(std::string_view line, std::string_view text) {
    return line.find(text) != std::string_view::npos;
}

bool hasTextAt(std::string_view line, std::size_t column, std::string_view text) {
    return column <= line.size() && line.substr(column).substr(0, text.size()) == text;
}

// The in-process solver prints a load's location as three five-column fields after one
// blank (tag, first and last segment), a field left blank when its value is 0, or as
// " ALL" and two blank fields for a load on every segment; that form is one column
// shorter, so its type text also starts one column earlier. Reads that layout into tag
// and segment and gives the column of the type text; nothing for any other layout.
std::optional<std::size_t> readFixedLocation(std::string_view line, std::int64_t& tag,
                                             std::int64_t& segment) {
    if (line.size() < 16 || line[0] != ' ') return std::nullopt;
    if (line.substr(1, 14) == " ALL          ") {
        tag = 0;
        segment = 0;
        return 90;
    }
    std::int64_t values[3] = {0, 0, 0};
    bool any = false;
    for (std::size_t f = 0; f < 3; ++f) {
        std::string_view field = line.substr(1 + 5 * f, 5);
        while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
        if (field.empty()) continue;
        if (scanIntegerToken(field, values[f]) != field.size()) return std::nullopt;
        any = true;
    }
    if (!any) return std::nullopt;
    tag = values[0];
    segment = values[1];
    return 91;
}

}  // namespace

bool StructureElement::parseStructure(std::string_view line, std::int64_t wireNumber, std::int64_t segments,
                                      std::int64_t start, std::int64_t tag) {
    if (line.size() < 16) return false;
    if (contains(line, "SPIRAL DATA")) {
        g_.end[0] = GeometryCoord{};
        g_.end[1] = GeometryCoord{};
        g_.wire = wireNumber;
        g_.segments = segments;
        g_.startSegment = start;
        g_.endSegment = saturatingSub(saturatingAdd(start, segments), 1);
        g_.tag = tag;
        return true;
    }
    g_.wire = -1;
    float unused[3] = {0, 0, 0};
    if (contains(line, "ARC RADIUS:")) {
        g_.end[0] = GeometryCoord{};
        g_.end[1] = GeometryCoord{};
        scan(line, "%ld  ARC RADIUS:%f  FROM:%f TO:%f DEGREES%f %ld %ld %ld %ld", &g_.wire, &unused[0],
             &unused[1], &unused[2], &g_.radius, &g_.segments, &g_.startSegment, &g_.endSegment, &g_.tag);
    } else if (contains(line, "HELIX STRUCTURE")) {
        g_.end[0] = GeometryCoord{};
        g_.end[1] = GeometryCoord{};
        scan(line, "%ld HELIX STRUCTURE - SPACING OF TURNS: %f AXIAL LENGTH: %f %f %ld %ld %ld %ld", &g_.wire,
             &unused[0], &unused[1], &g_.radius, &g_.segments, &g_.startSegment, &g_.endSegment, &g_.tag);
    } else if (contains(line, "STRUCTURE ROTATED") || contains(line, "STRUCTURE REFLECTED")) {
        return false;
    } else {
        scan(line, "%ld %f %f %f %f %f %f %f %ld %ld %ld %ld", &g_.wire, &g_.end[0].x, &g_.end[0].y,
             &g_.end[0].z, &g_.end[1].x, &g_.end[1].y, &g_.end[1].z, &g_.radius, &g_.segments,
             &g_.startSegment, &g_.endSegment, &g_.tag);
    }
    if (g_.wire < 0) return false;
    if (g_.segments < 1) g_.segments = 1;
    return true;
}

std::optional<StructureElement> StructureElement::initWithLine(std::string_view line) {
    return initWithLine(line, 0, 0, 0, 0);
}

std::optional<StructureElement> StructureElement::initWithLine(std::string_view line, std::int64_t wireNumber,
                                                               std::int64_t segments, std::int64_t start,
                                                               std::int64_t tag) {
    StructureElement e;
    if (!e.parseStructure(line, wireNumber, segments, start, tag)) return std::nullopt;
    return e;
}

bool StructureImpedance::parseLoadRow(std::string_view line, std::size_t typeColumn, std::int64_t defaultType,
                                      bool externalNames) {
    if (line.size() < 16) return false;
    g_.type = defaultType;
    g_.tag = -1;
    const std::optional<std::size_t> fixedColumn =
        externalNames ? std::nullopt : readFixedLocation(line, g_.tag, g_.segment);
    if (fixedColumn) {
        typeColumn = *fixedColumn;
    } else {
        std::int64_t last = 0;
        scan(line, "%ld %ld %ld", &g_.tag, &g_.segment, &last);
    }
    if (g_.tag < 0) return false;
    struct Name {
        std::string_view text;
        std::int64_t code;
    };
    // Compared as prefixes in this order: the longer names before their shorter heads.
    static constexpr Name kInProcess[] = {
        {"FIXED IMPEDANCE", kLoadFixedImpedance},        {"  WIRE  ", kLoadWireConductivity},
        {"PARALLEL (PER METER)", kLoadParallelPerMetre}, {"PARALLEL", kLoadParallel},
        {"SERIES (PER METER)", kLoadSeriesPerMetre},     {"SERIES", kLoadSeries}};
    static constexpr Name kExternal[] = {
        {"FIXED IMPEDANCE", kLoadFixedImpedance},        {"  WIRE  ", kLoadWireConductivity},
        {"PARALLEL (PER METER)", kLoadParallelPerMetre}, {"PARALLEL", kLoadParallel},
        {" SERIES (PER METER)", kLoadSeriesPerMetre},    {" SERIES", kLoadSeries}};
    for (const Name& name : externalNames ? kExternal : kInProcess) {
        // The external names carry a leading blank in their column: compare the first 18
        // and 6 characters of them, as the column holds them.
        const std::string_view text = (externalNames && name.code == kLoadSeriesPerMetre)
                                          ? name.text.substr(0, 18)
                                      : (externalNames && name.code == kLoadSeries) ? name.text.substr(0, 6)
                                                                                    : name.text;
        if (hasTextAt(line, typeColumn, text)) {
            g_.type = name.code;
            return true;
        }
    }
    // The in-process solver prints a lumped series load as " SERIES ", one column to the
    // right of the other names: read it as the series load it is.
    if (!externalNames && hasTextAt(line, typeColumn, " SERIES ")) g_.type = kLoadSeries;
    return true;
}

bool StructureImpedance::parseStructure(std::string_view line) { return parseLoadRow(line, 91, 0, false); }

std::optional<StructureImpedance> StructureImpedance::initWithLine(std::string_view line) {
    StructureImpedance s;
    if (!s.parseStructure(line)) return std::nullopt;
    return s;
}

bool QIR4StructureImpedance::parseStructure(std::string_view line) {
    return parseLoadRow(line, 102, kLoadUnknownExternal, true);
}

std::optional<StructureImpedance> QIR4StructureImpedance::initWithLine(std::string_view line) {
    QIR4StructureImpedance s;
    if (!s.parseStructure(line)) return std::nullopt;
    return StructureImpedance(s);
}

bool OutputGeometryElement::parseGeometry(std::string_view line) {
    if (line.size() < 16) return false;
    g_.segment = 0;
    scan(line, "%ld %ld %f %f %f %f %f %f %f %f", &g_.segment, &g_.tag, &g_.coord.x, &g_.coord.y, &g_.coord.z,
         &g_.length, &g_.real, &g_.imag, &g_.mag, &g_.phase);
    if (g_.segment == 0) return false;
    g_.length = std::fabs(g_.length);
    return true;
}

std::optional<OutputGeometryElement> OutputGeometryElement::initWithLine(std::string_view line) {
    OutputGeometryElement e;
    if (!e.parseGeometry(line)) return std::nullopt;
    return e;
}

int OutputGeometryElement::compareZ(const OutputGeometryElement& other) const {
    if (g_.coord.w < other.g_.coord.w) return -1;
    if (g_.coord.w > other.g_.coord.w) return 1;
    return 0;
}

}  // namespace kalvor
