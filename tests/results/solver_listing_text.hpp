#pragma once
// A second, independent reading of the in-process solver's listing for the agreement
// tests: every table row is matched against the row format the solver prints it with
// (literal text at its place, each field its printed width) and its fields are read with
// std::from_chars. The listing parser under test reads the same text its own way; the
// tests compare the two readings.

#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalvor::testing {

// Fields of line when it has exactly the layout of the printf-style format: literal
// characters must stand at their places, a conversion with a width takes that many
// characters, one without a width runs to the next literal character of the format.
inline std::optional<std::vector<std::string>> matchLayout(std::string_view format, std::string_view line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (std::size_t i = 0; i < format.size();) {
        if (format[i] != '%') {
            if (at >= line.size() || line[at] != format[i]) return std::nullopt;
            ++at;
            ++i;
            continue;
        }
        ++i;
        while (i < format.size() && (format[i] == '-' || format[i] == '+' || format[i] == ' ')) ++i;
        std::size_t width = 0;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9')
            width = width * 10 + (format[i++] - '0');
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
        }
        if (i >= format.size()) return std::nullopt;
        ++i;  // the conversion letter
        std::size_t end = at + width;
        if (width == 0) {
            const char stop = i < format.size() ? format[i] : '\0';
            end = at;
            while (end < line.size() && line[end] != stop && !(stop == '\0' && line[end] == ' ')) ++end;
        }
        if (end > line.size()) return std::nullopt;
        fields.emplace_back(line.substr(at, end - at));
        at = end;
    }
    if (at != line.size()) return std::nullopt;
    return fields;
}

inline std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The whole field as a number, or nothing.
inline std::optional<double> realField(std::string_view field) {
    field = trimmed(field);
    double v = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
    if (ec != std::errc() || end != field.data() + field.size() || field.empty()) return std::nullopt;
    return v;
}

inline std::optional<std::int64_t> integerField(std::string_view field) {
    field = trimmed(field);
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
    if (ec != std::errc() || end != field.data() + field.size() || field.empty()) return std::nullopt;
    return v;
}

// Every field of a row of that format read as a number (the text fields given by
// textFields are left out as NaN), or nothing when the row does not have the layout.
inline std::optional<std::vector<double>> numericRow(std::string_view format, std::string_view line,
                                                     std::vector<std::size_t> textFields = {}) {
    const auto fields = matchLayout(format, line);
    if (!fields) return std::nullopt;
    std::vector<double> values;
    for (std::size_t i = 0; i < fields->size(); ++i) {
        bool text = false;
        for (std::size_t t : textFields) text = text || t == i;
        if (text) {
            values.push_back(std::nan(""));
            continue;
        }
        const auto v = realField((*fields)[i]);
        if (!v) return std::nullopt;
        values.push_back(*v);
    }
    return values;
}

// Row formats as the solver prints them (without their leading newline).
inline constexpr std::string_view kFrequencyLine = "                                FREQUENCY= %11.4E MHz";
inline constexpr std::string_view kFeedpointRow =
    " %4d %5d %11.4E %11.4E %11.4E %11.4E %11.4E %11.4E %11.4E %11.4E %11.4E";
inline constexpr std::string_view kPatternRow =
    " %7.2f %9.2f  %8.2f %8.2f %8.2f %11.4f %9.2f %6s %11.4E %9.2f %11.4E %9.2f";
inline constexpr std::string_view kAverageGainLine =
    "  AVERAGE POWER GAIN: %11.4E - SOLID ANGLE USED IN AVERAGING: (%7.4f)*PI STERADIANS";
inline constexpr std::string_view kCurrentRow = " %5d %4d %9.4f %9.4f %9.4f %9.5f %11.4E %11.4E %11.4E %8.3f";
inline constexpr std::string_view kWireRow =
    " %5d  %10.4f %10.4f %10.4f %10.4f %10.4f %10.4f %10.4f %5d %5d %5d %4d";
inline constexpr std::string_view kArcRow =
    " %5d  ARC RADIUS: %9.5f  FROM: %8.3f TO: %8.3f DEGREES       %11.5f %5d %5d %5d %4d";
inline constexpr std::string_view kHelixRow =
    " %5d HELIX STRUCTURE - SPACING OF TURNS: %8.3f AXIAL LENGTH: %8.3f  %8.3f %5d %5d %5d %4d";
inline constexpr std::string_view kMoveNumbers =
    "   %3d %5d %10.5f %10.5f %10.5f %10.5f %10.5f %10.5f %10.5f";
inline constexpr std::string_view kTotalSegments =
    "     TOTAL SEGMENTS USED: %d   SEGMENTS IN A SYMMETRIC CELL: %d   SYMMETRY FLAG: %d";
inline constexpr std::string_view kSegmentRow =
    " %5d %9.4f %9.4f %9.4f %9.4f %9.4f %9.4f %9.4f %5d %5d %5d %5d";
inline constexpr std::string_view kDielectricLine =
    "                            RELATIVE DIELECTRIC CONST: %.3f";
inline constexpr std::string_view kConductivityLine =
    "                            CONDUCTIVITY: %10.3E MHOS/METER";
inline constexpr std::string_view kEfficiencyLine =
    "                               EFFICIENCY    = %7.2f Percent";
inline constexpr std::string_view kRunTimeLine = "  TOTAL RUN TIME: %d msec";

struct PatternTable {
    double frequency = 0;
    bool hasRange = false;
    std::vector<std::vector<double>> rows;  // theta, phi, gain 1, gain 2, total, ...
};

struct LoadRow {
    std::int64_t tag = 0, first = 0, last = 0;
    bool all = false;
    std::string type;  // the circuit-type text as printed
};

struct EnvironmentBlock {
    std::string kind;  // its first line, trimmed
    std::optional<double> dielectric, conductivity;
};

// What the listing holds, read table by table from the solver's own layout.
struct SolverListing {
    std::vector<std::string> lines;
    std::vector<double> frequencies;
    std::vector<std::vector<std::vector<double>>> feedpointTables;
    std::vector<PatternTable> patterns;
    std::vector<std::vector<double>> averageGains;  // value, solid angle (units of pi)
    std::vector<std::vector<std::vector<double>>> currentTables;
    std::vector<std::size_t> currentTableFrequencies;  // frequencies listed before each table
    std::vector<std::vector<double>>
        wires;                     // wire, x1..z2 (0 for arcs and helices), radius, NS, first, last, tag
    std::int64_t movedCopies = 0;  // copies made by move cards
    // Straight wires only, none moved in place and no rotated or reflected copies: the
    // table's wires and the copies of moves are where the solver puts their segments.
    bool straightWires = true;
    std::optional<std::int64_t> totalSegments;
    std::vector<std::int64_t> segmentTags;  // index: segment number - 1
    std::vector<std::vector<LoadRow>> loadTables;
    std::vector<EnvironmentBlock> environments;
    std::vector<double> efficiencies;
    std::optional<std::int64_t> runTimeMsec;
};

inline bool isSectionHeading(std::string_view line, std::string_view title) { return trimmed(line) == title; }

inline SolverListing readSolverListing(const std::string& path) {
    SolverListing l;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) l.lines.push_back(line);
    const auto& lines = l.lines;
    const std::size_t n = lines.size();
    double frequency = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& line = lines[i];
        const auto rowsFrom = [&](std::size_t start, std::string_view format,
                                  std::vector<std::size_t> textFields = {}) {
            std::vector<std::vector<double>> rows;
            for (std::size_t k = start; k < n; ++k) {
                auto row = numericRow(format, lines[k], textFields);
                if (!row) break;
                rows.push_back(std::move(*row));
            }
            return rows;
        };
        if (isSectionHeading(line, "--------- FREQUENCY --------") && i + 1 < n) {
            const auto row = numericRow(kFrequencyLine, lines[i + 1]);
            if (row) frequency = (*row)[0];
            if (row) l.frequencies.push_back(frequency);
        } else if (isSectionHeading(line, "--------- ANTENNA INPUT PARAMETERS ---------")) {
            l.feedpointTables.push_back(rowsFrom(i + 3, kFeedpointRow));
        } else if (isSectionHeading(line, "---------- RADIATION PATTERNS -----------")) {
            PatternTable table;
            table.frequency = frequency;
            std::size_t k = i + 1;
            while (k < n && lines[k].rfind(" ---- ANGLES", 0) != 0) {
                if (trimmed(lines[k]).rfind("RANGE:", 0) == 0) table.hasRange = true;
                ++k;
            }
            table.rows = rowsFrom(k + 3, kPatternRow, {7});
            l.patterns.push_back(std::move(table));
        } else if (auto gain = numericRow(kAverageGainLine, line)) {
            l.averageGains.push_back(*gain);
        } else if (isSectionHeading(line, "-------- CURRENTS AND LOCATION --------")) {
            l.currentTables.push_back(rowsFrom(i + 5, kCurrentRow));
            l.currentTableFrequencies.push_back(l.frequencies.size());
        } else if (auto wire = numericRow(kWireRow, line)) {
            l.wires.push_back(*wire);
        } else if (auto arc = numericRow(kArcRow, line)) {
            const std::vector<double>& a = *arc;
            l.wires.push_back({a[0], 0, 0, 0, 0, 0, 0, a[4], a[5], a[6], a[7], a[8]});
            l.straightWires = false;
        } else if (auto helix = numericRow(kHelixRow, line)) {
            const std::vector<double>& h = *helix;
            l.wires.push_back({h[0], 0, 0, 0, 0, 0, 0, h[3], h[4], h[5], h[6], h[7]});
            l.straightWires = false;
        } else if (trimmed(line).rfind("ABOVE WIRE IS TAPERED.", 0) == 0) {
            l.straightWires = false;
        } else if (trimmed(line) == "THE STRUCTURE HAS BEEN MOVED, MOVE DATA CARD IS:" && i + 1 < n) {
            const auto move = numericRow(kMoveNumbers, lines[i + 1]);
            if (move) l.movedCopies += static_cast<std::int64_t>((*move)[1]);
            if (!move || (*move)[1] == 0) l.straightWires = false;
        } else if (trimmed(line).rfind("STRUCTURE ROTATED", 0) == 0 ||
                   trimmed(line).rfind("STRUCTURE REFLECTED", 0) == 0) {
            l.straightWires = false;
        } else if (auto total = numericRow(kTotalSegments, line)) {
            l.totalSegments = static_cast<std::int64_t>((*total)[0]);
        } else if (isSectionHeading(line, "---------- SEGMENTATION DATA ----------")) {
            for (const auto& row : rowsFrom(i + 6, kSegmentRow)) {
                l.segmentTags.push_back(static_cast<std::int64_t>(row[11]));
            }
        } else if (isSectionHeading(line, "------ STRUCTURE IMPEDANCE LOADING ------")) {
            std::vector<LoadRow> table;
            // Location in three five-column fields (blank for 0), or " ALL" and two blank
            // fields; six twelve-column values, three blanks and the circuit type.
            for (std::size_t k = i + 3; k < n && i + 1 < n && trimmed(lines[i + 1]).rfind("LOCATION", 0) == 0;
                 ++k) {
                const std::string& row = lines[k];
                if (row.size() < 92 || row[0] != ' ') break;
                LoadRow load;
                load.all = row.compare(1, 14, " ALL          ") == 0;
                bool ok = load.all;
                if (!load.all) {
                    ok = true;
                    std::int64_t* fields[3] = {&load.tag, &load.first, &load.last};
                    for (int f = 0; f < 3; ++f) {
                        const std::string_view text = std::string_view(row).substr(1 + 5 * f, 5);
                        if (trimmed(text).empty()) continue;
                        const auto v = integerField(text);
                        ok = ok && v.has_value();
                        if (v) *fields[f] = *v;
                    }
                }
                if (!ok) break;
                load.type = row.substr(load.all ? 90 : 91);
                table.push_back(load);
            }
            l.loadTables.push_back(std::move(table));
        } else if (isSectionHeading(line, "-------- ANTENNA ENVIRONMENT --------") && i + 1 < n) {
            EnvironmentBlock block;
            block.kind = trimmed(lines[i + 1]);
            for (std::size_t k = i + 1; k < n && k < i + 12 && !lines[k].empty(); ++k) {
                if (const auto v = numericRow(kDielectricLine, lines[k])) block.dielectric = (*v)[0];
                if (const auto v = numericRow(kConductivityLine, lines[k])) block.conductivity = (*v)[0];
            }
            l.environments.push_back(block);
        } else if (auto efficiency = numericRow(kEfficiencyLine, line)) {
            l.efficiencies.push_back((*efficiency)[0]);
        } else if (auto msec = numericRow(kRunTimeLine, line)) {
            l.runTimeMsec = static_cast<std::int64_t>((*msec)[0]);
        }
    }
    return l;
}

// Runs the solver driver with options on a copy of deck (the solver takes deck paths of
// at most 80 bytes), writing the listing to a temporary file.
inline std::string runSolver(const std::string& deck, const std::string& name,
                             const std::string& options = "") {
    // The process id keeps concurrent test runs of other build trees apart.
    const std::string base =
        ::testing::TempDir() + "kalvor_solver_" + std::to_string(::getpid()) + "_" + name;
    std::ofstream(base + ".deck", std::ios::binary) << std::ifstream(deck, std::ios::binary).rdbuf();
    const std::string listing = base + ".txt";
    const std::string command =
        "'" + std::string(KALVOR_BIN) + "/qir2c' " + options + " '" + base + ".deck' '" + listing + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return listing;
}

}  // namespace kalvor::testing
