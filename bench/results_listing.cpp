// Parse speed of the listing parsers: a full-sphere pattern table (one row per degree
// of theta and per two degrees of phi) read in memory, and the field scanner alone on
// one pattern row.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "results/field_scanner.hpp"
#include "results/qir4_context.hpp"

namespace {

// Builds the listing once per benchmark, header first, with phi in the outer loop and theta in the
// inner one: 180 cuts of 181 rows make 32,580 rows, and theta runs from 0 to 180 before phi moves
// on by 2.
std::string fullSpherePattern() {
    std::string text =
        "                             ---------- RADIATION PATTERNS -----------\n\n"
        "                             RANGE:  1.000000E+03 METERS\n"
        "                             EXP(-JKR)/R:  1.00000E-03 AT PHASE:    0.00 DEGREES\n\n"
        " ---- ANGLES -----\n  THETA\n DEGREES\n";
    // A row of this format takes 120 characters when every value fits its field width, so 200
    // leaves room; snprintf would cut a longer row, losing its newline.
    char row[200];
    for (int phi = 0; phi < 360; phi += 2) {
        for (int theta = 0; theta <= 180; ++theta) {
            std::snprintf(row, sizeof row,
                          " %7.2f %9.2f  %8.2f %8.2f %8.2f %11.4f %9.2f %6s %11.4E %9.2f %11.4E %9.2f\n",
                          static_cast<double>(theta), static_cast<double>(phi), 1.5, -999.99, 1.5, 0.0, 90.0,
                          "LINEAR", 0.1, 10.0, 0.0, 0.0);
            text += row;
        }
    }
    return text + "\n  TOTAL RUN TIME: 1234 msec\n";
}

// The text is built before the loop and outlives the reader, which is given only a view of it. A
// fresh context and reader per iteration keep results from piling up between parses. Calling
// front() relies on the parse having produced at least one pattern.
void BM_ParseFullSpherePattern(benchmark::State& state) {
    const std::string text = fullSpherePattern();
    for (auto _ : state) {
        kalvor::OutputContext context;
        kalvor::ListingReader listing{std::string_view(text)};
        context.parseListing(listing, true);
        benchmark::DoNotOptimize(context.radiationPatterns().front()->maxDBt());
    }
    // Total bytes over all iterations, from which the library reports a throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseFullSpherePattern)->Unit(benchmark::kMillisecond);

// A structure of many wires with the currents of every segment: the geometry plot
// matches each segment to its wire.
std::string manyWires(int wires) {
    std::string text =
        "                               -------- STRUCTURE SPECIFICATION --------\n"
        "   COORDINATES\n   METERS\n   BEFORE\n\n"
        "  WIRE\n   No:\n";
    char row[200];
    for (int w = 1; w <= wires; ++w) {
        // Wire w has ten segments, numbered 10w - 9 to 10w: wire 3 owns 21 to 30. The segment
        // columns are five wide, so the 20000 of 2000 wires still fits, while 10000 wires would
        // shift the columns.
        std::snprintf(row, sizeof row,
                      " %5d  %10.4f %10.4f %10.4f %10.4f %10.4f %10.4f %10.4f %5d %5d %5d %4d\n", w, 0.1 * w,
                      0.0, 0.0, 0.1 * w, 0.0, 1.0, 0.001, 10, 10 * w - 9, 10 * w, w);
        text += row;
    }
    text +=
        "\n                           -------- CURRENTS AND LOCATION --------\n"
        "                                  DISTANCES IN WAVELENGTHS\n\n"
        "   SEG  TAG\n   No:  No:\n";
    for (int s = 1; s <= 10 * wires; ++s) {
        // The integer division gives the tag of the owning wire, in step with the ranges above:
        // segments 21 to 30 give 3, and 31 gives 4.
        std::snprintf(row, sizeof row, " %5d %4d %9.4f %9.4f %9.4f %9.5f %11.4E %11.4E %11.4E %8.3f\n", s,
                      (s + 9) / 10, 0.0, 0.0, 0.0, 0.005, 1e-3, 0.0, 1e-3, 0.0);
        text += row;
    }
    return text;
}

void BM_ParseStructureAndCurrents(benchmark::State& state) {
    const std::string text = manyWires(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        kalvor::OutputContext context;
        kalvor::ListingReader listing{std::string_view(text)};
        context.parseListing(listing, true);
        benchmark::DoNotOptimize(context.geometryElements().size());
    }
    // N is the number of wires, not segments, so the fitted growth is per wire; each wire brings
    // ten current rows.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseStructureAndCurrents)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();

// Seven floats and one character are requested, so the format ends at the polarisation word and
// the last two numbers of the row are not asked for.
void BM_ScanPatternRow(benchmark::State& state) {
    const std::string row =
        "   90.00    120.00      2.15  -999.99     2.15      0.0000     90.00 LINEAR  1.0000E-01     10.00\n";
    float v[7];
    char sense;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kalvor::scan(row, "%f %f %f %f %f %f %f %c", &v[0], &v[1], &v[2], &v[3],
                                              &v[4], &v[5], &v[6], &sense));
    }
}
BENCHMARK(BM_ScanPatternRow);

}  // namespace

BENCHMARK_MAIN();
