// Real listings of the in-process solver, parsed by OutputContext and checked against a
// second reading of the same text from the solver's own row layouts: the two readings
// of the listing format must agree on every item the parser takes. Each deck is also
// checked for the items it is meant to exercise, so that no agreement holds vacuously.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "results/output_context.hpp"
#include "solver_listing_text.hpp"

namespace kalvor {
namespace {

using testing::readSolverListing;
using testing::runSolver;
using testing::SolverListing;

// The parser keeps frequencies, pattern angles, gains and currents in single precision.
float single(double v) { return static_cast<float>(v); }

// Works by position: entry i of the parser's list must match entry i of the second reading. Each
// size check is an ASSERT because the loop after it indexes both sides. A failed ASSERT leaves
// only this helper, so the caller still runs the other comparisons.
void expectFeedpointsAgree(const OutputContext& context, const SolverListing& listing) {
    ASSERT_EQ(context.frequencies().size(), listing.frequencies.size());
    for (std::size_t i = 0; i < listing.frequencies.size(); ++i) {
        EXPECT_EQ(context.frequencies()[i], single(listing.frequencies[i]));
    }
    ASSERT_EQ(context.arrayOfFeedpoints().size(), listing.feedpointTables.size());
    for (std::size_t t = 0; t < listing.feedpointTables.size(); ++t) {
        const auto& rows = listing.feedpointTables[t];
        const FeedpointArray& parsed = *context.arrayOfFeedpoints()[t];
        ASSERT_EQ(parsed.size(), rows.size()) << "table " << t;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const FeedpointInfo* w = parsed[r].info();
            const std::vector<double>& row = rows[r];
            EXPECT_EQ(w->tag, row[0]);
            EXPECT_EQ(w->segment, row[1]);
            // Listed in the column order of the printed row. Columns 0 and 1 hold tag and segment,
            // so values[k] belongs to row[2 + k]: zr is values[4] and is checked against row[6].
            // Changing the order here silently pairs the wrong quantities.
            const double values[] = {w->vr, w->vi, w->cr, w->ci, w->zr, w->zi, w->gr, w->gi, w->power};
            for (int k = 0; k < 9; ++k)
                EXPECT_DOUBLE_EQ(values[k], row[2 + k]) << "table " << t << " column " << k;
            // The feedpoint must carry the frequency with the same index as its table, so one
            // table per frequency is assumed. With more tables than frequencies, at() throws
            // instead of reading past the end.
            EXPECT_EQ(w->frequency, single(listing.frequencies.at(t)));
            EXPECT_FALSE(w->currentSource);
        }
    }
}

void expectPatternsAgree(const OutputContext& context, const SolverListing& listing) {
    // Pointers into the listing, kept in printed order, so that index p means the same pattern
    // here and in radiationPatterns().
    std::vector<const testing::PatternTable*> ranged;
    for (const auto& table : listing.patterns) {
        if (table.hasRange) ranged.push_back(&table);  // only tables with range lines are taken
    }
    ASSERT_EQ(context.radiationPatterns().size(), ranged.size());
    std::size_t azimuth = 0, elevation = 0;
    for (std::size_t p = 0; p < ranged.size(); ++p) {
        const RadiationPattern& pattern = *context.radiationPatterns()[p];
        const auto& rows = ranged[p]->rows;
        ASSERT_EQ(pattern.count(), rows.size()) << "pattern " << p;
        EXPECT_EQ(pattern.frequency(), single(ranged[p]->frequency));
        // Starting value below any expected gain. The maximum is taken over values already
        // narrowed to float, so the comparison with maxDBt() can be exact.
        float maxGain = -10000;
        bool constantTheta = true, constantPhi = true;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const PatternInfo info = pattern.array()[r].info();
            EXPECT_EQ(info.theta, single(rows[r][0])) << "pattern " << p << " row " << r;
            EXPECT_EQ(info.phi, single(rows[r][1])) << "pattern " << p << " row " << r;
            EXPECT_EQ(info.dBv, single(rows[r][2]));
            EXPECT_EQ(info.dBh, single(rows[r][3]));
            EXPECT_EQ(info.dBt, single(rows[r][4]));
            maxGain = std::max(maxGain, single(rows[r][4]));
            // Compared with the first row in the precision of the listing. One differing row
            // clears the flag for the rest of the table.
            constantTheta = constantTheta && rows[r][0] == rows[0][0];
            constantPhi = constantPhi && rows[r][1] == rows[0][1];
        }
        EXPECT_EQ(pattern.maxDBt(), maxGain) << "pattern " << p;
        // A table with fixed theta counts as azimuth, and one with fixed phi as elevation. A table
        // varying both, such as a full sphere, is neither. A single-row table has both flags set
        // and counts as azimuth only, which is why the next test excludes constantTheta.
        if (constantTheta) ++azimuth;
        if (!constantTheta && constantPhi) ++elevation;
    }
    EXPECT_EQ(context.azimuthPatterns().size(), azimuth);
    EXPECT_EQ(context.elevationPatterns().size(), elevation);
    if (listing.averageGains.empty()) {
        EXPECT_EQ(context.averageGain(), 0);
    } else {
        const auto& last = listing.averageGains.back();
        // Only the last printed average counts, and it is replaced by 0 when its second value is
        // below 3.9: a 2.0 there expects 0, a 4.0 expects last[0]. The cast matters at the limit.
        // 3.9f lies slightly above the double 3.9, so an uncast 3.9 would count as below it, while
        // single(3.9) equals it and keeps the average.
        EXPECT_EQ(context.averageGain(), single(last[1]) < 3.9f ? 0.0 : last[0]);
    }
}

void expectCurrentsAgree(const OutputContext& context, const SolverListing& listing) {
    // The geometry shows the currents of the first frequency only: every table printed
    // before the second frequency's header.
    std::vector<std::vector<double>> rows;
    // Maps a segment number to its row for the position check at the end. It holds pointers into
    // rows, so it may be filled only once rows is complete: a later insert could reallocate the
    // vector and leave them dangling.
    std::map<std::int64_t, const std::vector<double>*> bySegment;
    for (std::size_t t = 0; t < listing.currentTables.size(); ++t) {
        // The stored number is the count of frequencies seen so far, not an index from zero, so 1
        // still belongs to the first frequency and 2 is the first value to be skipped.
        if (listing.currentTableFrequencies[t] > 1) continue;
        rows.insert(rows.end(), listing.currentTables[t].begin(), listing.currentTables[t].end());
    }
    // If a segment occurs in several tables of the first frequency, the last row wins here, while
    // rows keeps them all for the row-by-row comparison.
    for (const auto& row : rows) bySegment[static_cast<std::int64_t>(row[0])] = &row;
    std::vector<const OutputGeometryElement*> parsed;
    // Flattens the groups in order, so parsed[r] can be matched with rows[r] below. The non-empty
    // check comes first because front() on an empty group is undefined.
    for (const WireArray& group : context.currentGroups()) {
        ASSERT_FALSE(group.empty());
        for (const auto& e : group) {
            EXPECT_EQ(e->tag(), group.front()->tag()) << "a group holds one tag";
            parsed.push_back(e.get());
        }
    }
    ASSERT_EQ(parsed.size(), rows.size());
    // Expected number of groups, counted as runs of equal tags in the printed order, not as
    // distinct tags: tags 1, 1, 2, 2, 1 make three groups. No rows make none.
    std::size_t groups = rows.empty() ? 0 : 1;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const GeometryInfo* g = parsed[r]->info();
        EXPECT_EQ(g->segment, rows[r][0]);
        EXPECT_EQ(g->tag, rows[r][1]);
        const float values[] = {g->length, g->real, g->imag, g->mag, g->phase};
        for (int k = 0; k < 5; ++k) {
            // Length, the first of the five values, is expected as a magnitude: a printed -0.05
            // must be stored as 0.05. The other four keep their sign.
            const double printed = k == 0 ? std::fabs(rows[r][5]) : rows[r][5 + k];
            EXPECT_EQ(values[k], single(printed)) << "current row " << r << " column " << k;
        }
        if (r > 0 && rows[r][1] != rows[r - 1][1]) ++groups;
    }
    EXPECT_EQ(context.currentGroups().size(), groups);
    // The geometry places each segment by dividing its wire of the structure table (copies
    // included) into equal parts: for straight wires that is where the solver put it.
    if (!listing.straightWires) return;
    ASSERT_EQ(context.geometryElements().size(), rows.size());
    for (const auto& e : context.geometryElements()) {
        const GeometryInfo* g = e->info();
        // Must precede the lookup below: operator[] on a missing segment would insert a null
        // pointer, which would then be dereferenced.
        ASSERT_EQ(bySegment.count(g->segment), 1u);
        const std::vector<double>& row = *bySegment[g->segment];
        // A tolerance is used here, unlike the exact checks above, because the parser computes
        // these coordinates from the wire ends while the row holds the solver's own rounded print.
        EXPECT_NEAR(g->coord.x, row[2], 1e-4) << "segment " << g->segment;
        EXPECT_NEAR(g->coord.y, row[3], 1e-4) << "segment " << g->segment;
        EXPECT_NEAR(g->coord.z, row[4], 1e-4) << "segment " << g->segment;
    }
}

void expectStructureAgrees(const OutputContext& context, const SolverListing& listing) {
    // Patch lines of the table read as elements without segments; they take no part here.
    std::vector<StructureElement> elements;
    for (const StructureElement& e : context.structureElements()) {
        if (e.info()->startSegment != 0) elements.push_back(e);
    }
    // At least, not equal: the parser's list also holds the copies, which are not among the
    // printed wires.
    ASSERT_GE(elements.size(), listing.wires.size());
    for (std::size_t w = 0; w < listing.wires.size(); ++w) {
        // Each wire of the table is read where it stands (copies of a move come between).
        const std::vector<double>& row = listing.wires[w];
        // Matches on first segment and wire number together. Position in the list cannot be used,
        // since copies shift the wires that follow them.
        const auto at = std::find_if(elements.begin(), elements.end(), [&](const StructureElement& e) {
            return e.info()->startSegment == row[9] && e.info()->wire == row[0];
        });
        ASSERT_NE(at, elements.end()) << "wire " << w;
        const StructureInfo* g = at->info();
        EXPECT_EQ(g->wire, row[0]);
        const float ends[] = {g->end[0].x, g->end[0].y, g->end[0].z, g->end[1].x, g->end[1].y, g->end[1].z};
        // Columns 1 to 3 are the first end and 4 to 6 the second. The printed values are narrowed
        // to float first, so exact equality is the right test.
        for (int k = 0; k < 6; ++k) EXPECT_EQ(ends[k], single(row[1 + k])) << "wire " << w;
        EXPECT_EQ(g->radius, single(row[7]));
        // A printed segment count of 0 is expected as 1; larger counts are unchanged.
        EXPECT_EQ(g->segments, std::max(1.0, row[8]));
        EXPECT_EQ(g->startSegment, row[9]);
        EXPECT_EQ(g->endSegment, row[10]);
        EXPECT_EQ(g->tag, row[11]);
    }
    // Given wires and the copies made from the rotation and reflection lines: each one
    // names segments that carry its tag in the segmentation table, and together they
    // cover every segment once.
    ASSERT_TRUE(listing.totalSegments.has_value());
    // Segment s has its tag at index s - 1. This check makes the tag table as long as the segment
    // count, so the range checks below protect both segmentTags and covered.
    ASSERT_EQ(listing.segmentTags.size(), static_cast<std::size_t>(*listing.totalSegments));
    std::vector<int> covered(listing.segmentTags.size(), 0);
    for (const StructureElement& e : elements) {
        const StructureInfo* g = e.info();
        // Both bounds must hold before the inner loop runs, because it indexes two vectors with s
        // - 1. An element with segments 4 to 6 touches entries 3 to 5.
        ASSERT_GE(g->startSegment, 1);
        ASSERT_LE(g->endSegment, *listing.totalSegments);
        for (std::int64_t s = g->startSegment; s <= g->endSegment; ++s) {
            EXPECT_EQ(listing.segmentTags[s - 1], g->tag) << "segment " << s;
            ++covered[s - 1];
        }
    }
    // A gap leaves a 0 and an overlap gives a 2, so either one fails. This also catches an element
    // listed twice, which the wire search above would not notice, as it stops at the first match.
    EXPECT_TRUE(std::all_of(covered.begin(), covered.end(), [](int c) { return c == 1; }));
}

// Turns the printed circuit type into the code the parser stores. An unknown text records a
// failure without ending the test and returns -1, so the remaining loads are still compared.
std::int64_t loadCode(const std::string& typeText) {
    struct Name {
        const char* text;
        std::int64_t code;
    };
    // The whole text is compared, so the leading and trailing spaces are part of each key.
    // Trimming them here, or in the listing reader alone, would break the match.
    static const Name kNames[] = {{" SERIES ", kLoadSeries},
                                  {"PARALLEL", kLoadParallel},
                                  {"SERIES (PER METER)", kLoadSeriesPerMetre},
                                  {"PARALLEL (PER METER)", kLoadParallelPerMetre},
                                  {"FIXED IMPEDANCE ", kLoadFixedImpedance},
                                  {"  WIRE  ", kLoadWireConductivity}};
    for (const Name& name : kNames) {
        if (typeText == name.text) return name.code;
    }
    ADD_FAILURE() << "unknown circuit type \"" << typeText << "\"";
    return -1;
}

void expectLoadsAgree(const OutputContext& context, const SolverListing& listing) {
    // Every loading table of the listing is taken (one per frequency).
    std::vector<testing::LoadRow> rows;
    // Tables are joined in printed order, and the parser must keep that order too. Two frequencies
    // with 8 rows each therefore expect 16 loads, not 8.
    for (const auto& table : listing.loadTables) rows.insert(rows.end(), table.begin(), table.end());
    ASSERT_EQ(context.loads().size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const LoadInfo* g = context.loads()[r].info();
        EXPECT_EQ(g->tag, rows[r].tag) << "load " << r;
        EXPECT_EQ(g->segment, rows[r].first) << "load " << r;
        EXPECT_EQ(g->type, loadCode(rows[r].type)) << "load " << r;
    }
}

void expectSummaryAgrees(const OutputContext& context, const SolverListing& listing) {
    ASSERT_FALSE(listing.environments.empty());
    // The last environment block is the one the parser's state must reflect. The deck table is
    // checked against the first block instead.
    const testing::EnvironmentBlock& ground = listing.environments.back();
    // The three flags are tested against the exact heading. For the other grounds, such as the
    // reflection coefficient approximation or the radial wire screen, all three must be false.
    EXPECT_EQ(context.freespace(), ground.kind == "FREE SPACE");
    EXPECT_EQ(context.perfectGround(), ground.kind == "PERFECT GROUND");
    EXPECT_EQ(context.usesSommerfeld(), ground.kind == "FINITE GROUND - SOMMERFELD SOLUTION");
    // When the last block prints no constants, the context must report 10 and 0.04.
    EXPECT_EQ(context.dielectricConstant(), ground.dielectric.value_or(10.0));
    EXPECT_EQ(context.conductivity(), ground.conductivity.value_or(0.04));
    // With no efficiency printed the context must report 100, so a lossless deck and a listing
    // without the line look the same.
    EXPECT_EQ(context.efficiency(),
              listing.efficiencies.empty() ? 100.0 : single(listing.efficiencies.back()));
    ASSERT_TRUE(listing.runTimeMsec.has_value());
    // Scaled to seconds in double and narrowed afterwards: 1234 ms expects the float nearest
    // 1.234. Narrowing before the product could change the last bit and fail the exact comparison.
    EXPECT_EQ(context.elapsedTime(), single(static_cast<double>(*listing.runTimeMsec) * 0.001));
}

// What each deck is there to show, beyond agreeing.
struct DeckCase {
    const char* deck;  // under tests/fixtures/results/solver_decks, or examples/ when example is set
    bool example;
    std::size_t frequencies;
    // Totals over the whole listing, not per frequency: dipole_sweep has three frequencies and
    // expects three elevation patterns but one azimuth pattern.
    std::size_t elevation, azimuth;
    bool averageGain;    // a full-sphere average is printed
    bool lossy;          // efficiency below 100 %
    std::size_t copies;  // structure elements made from rotation and reflection lines
    std::size_t loads;   // rows of the first loading table
    const char* ground;  // first line of the environment block
};

// Deck names also become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
const DeckCase kDecks[] = {
    {"dipole", true, 1, 1, 0, false, false, 0, 0, "FREE SPACE"},
    {"loop", true, 1, 0, 0, true, false, 0, 0, "FREE SPACE"},
    {"monopole", true, 1, 0, 0, false, false, 0, 0, "PERFECT GROUND"},
    {"patch", true, 1, 0, 0, true, false, 0, 0, "FREE SPACE"},
    {"yagi", true, 5, 0, 5, false, false, 0, 0, "FREE SPACE"},
    {"dipole_sweep", false, 3, 3, 1, false, false, 0, 0, "FREE SPACE"},
    {"sphere_free", false, 1, 0, 0, true, false, 0, 0, "FREE SPACE"},
    {"sphere_perfect_ground", false, 1, 0, 0, true, false, 0, 0, "PERFECT GROUND"},
    {"rotated_copies", false, 1, 0, 0, false, false, 12, 0, "FREE SPACE"},
    {"moved_copies", false, 1, 0, 0, false, false, 3, 0, "FREE SPACE"},
    {"reflected_copies", false, 1, 0, 0, false, false, 10, 0, "FREE SPACE"},
    {"loads_finite_ground", false, 2, 2, 0, false, true, 0, 8,
     "FINITE GROUND - REFLECTION COEFFICIENT APPROXIMATION"},
    {"all_segments_load", false, 1, 0, 0, false, true, 0, 1, "PERFECT GROUND"},
    {"sommerfeld_ground", false, 1, 1, 0, false, false, 0, 0, "FINITE GROUND - SOMMERFELD SOLUTION"},
    {"radial_screen", false, 1, 1, 0, false, false, 0, 0, "RADIAL WIRE GROUND SCREEN"},
    {"two_sources_plane_wave", false, 1, 0, 1, false, false, 0, 0, "FREE SPACE"},
};

std::string deckPath(const DeckCase& c) {
    return c.example ? std::string(KALVOR_EXAMPLES) + "/" + c.deck + ".deck"
                     : std::string(KALVOR_FIXTURES) + "/results/solver_decks/" + c.deck + ".deck";
}

// The pattern may use one or two floating-point conversions; printf ignores a surplus argument, so
// b can be left out. Text beyond 127 characters is cut off.
std::string format(const char* pattern, double a, double b = 0) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// What the kqlisting driver is to print for a listing, from the second reading.
std::string expectedSummary(const SolverListing& listing) {
    std::string out;
    for (std::size_t i = 0; i < listing.frequencies.size(); ++i) {
        // Narrowed before printing, so that the digits come from the same float value the parser
        // keeps.
        out += format("frequency %.6g MHz\n", single(listing.frequencies[i]));
        for (const auto& row : listing.feedpointTables.at(i)) {
            // Columns 6 and 7 are the zr and zi compared in expectFeedpointsAgree. They are
            // printed from double, without narrowing.
            out += "feedpoint tag " + std::to_string(static_cast<long>(row[0])) + " segment " +
                   std::to_string(static_cast<long>(row[1])) + format(" R %.6g X %.6g\n", row[6], row[7]);
        }
    }
    for (const auto& table : listing.patterns) {
        // Same selection as in expectPatternsAgree: a table without range lines gives no output
        // line.
        if (!table.hasRange) continue;
        float maxGain = -10000;
        for (const auto& row : table.rows) maxGain = std::max(maxGain, single(row[4]));
        out += format("pattern %.6g MHz", single(table.frequency)) + " points " +
               std::to_string(table.rows.size()) + format(" max gain %.2f dBi\n", maxGain);
    }
    out += format("efficiency %.2f %%\n",
                  listing.efficiencies.empty() ? 100.0 : single(listing.efficiencies.back()));
    const auto& gains = listing.averageGains;
    // Same 3.9 rule as in expectPatternsAgree. The empty test must come first, since back() on an
    // empty vector is undefined.
    out += format("average gain %.6g\n",
                  gains.empty() || single(gains.back()[1]) < 3.9f ? 0.0 : gains.back()[0]);
    out += format("run time %.3f s\n", single(static_cast<double>(listing.runTimeMsec.value_or(0)) * 0.001));
    return out;
}

std::string runKqlisting(const std::string& listing) {
    // The quotes keep paths with spaces whole; a path must not itself contain a single quote.
    // Error output is merged in, so a message from the program shows up in the failed comparison.
    const std::string command = "'" + std::string(KALVOR_BIN) + "/kqlisting' '" + listing + "' 2>&1";
    // pclose runs on every return and waits for the child. If popen fails, the pointer is null,
    // the deleter is not called, and the result is an empty string, which can never equal the
    // expected summary.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
    return out;
}

// Both precision builds, and the sweep split over forked jobs as the application runs it.
struct SolverRun {
    const char* name;
    const char* options;
};
// The names, like the deck names, go into test names and into the run names given to the solver.
const SolverRun kRuns[] = {{"double", ""}, {"extended_4_jobs", "--extended --jobs 4"}};

class SolverListingAgreement : public ::testing::TestWithParam<std::tuple<DeckCase, SolverRun>> {
  protected:
    const DeckCase& deckCase() const { return std::get<0>(GetParam()); }
    // Runs the solver on the deck and returns the path of its listing. The suffix separates the
    // runs of the two tests, as in dipole_double and dipole_double_summary, so neither uses the
    // other's name.
    std::string runDeck(const std::string& suffix = "") const {
        const SolverRun& run = std::get<1>(GetParam());
        return runSolver(deckPath(deckCase()), std::string(deckCase().deck) + "_" + run.name + suffix,
                         run.options);
    }
};

// One solver run feeds both readings, so a difference comes from the reading and not from the run.
// The helpers compare the two readings; the checks after them compare with the deck table, because
// two empty readings would also agree.
TEST_P(SolverListingAgreement, ParserAndSolverReadTheListingAlike) {
    const DeckCase& c = deckCase();
    const std::string deck = deckPath(c);
    ASSERT_TRUE(std::filesystem::exists(deck)) << deck;
    const std::string path = runDeck();
    const SolverListing listing = readSolverListing(path);
    const auto context = OutputContext::create(c.deck, deck, path, c.deck, {}, GeometryOptions{});

    expectFeedpointsAgree(*context, listing);
    expectPatternsAgree(*context, listing);
    expectCurrentsAgree(*context, listing);
    expectStructureAgrees(*context, listing);
    expectLoadsAgree(*context, listing);
    expectSummaryAgrees(*context, listing);

    EXPECT_EQ(listing.frequencies.size(), c.frequencies);
    EXPECT_EQ(context->arrayOfFeedpoints().size(), c.frequencies);
    for (const auto& table : context->arrayOfFeedpoints()) EXPECT_FALSE(table->empty());
    EXPECT_EQ(context->elevationPatterns().size(), c.elevation);
    EXPECT_EQ(context->azimuthPatterns().size(), c.azimuth);
    EXPECT_EQ(context->averageGain() > 0, c.averageGain);
    EXPECT_EQ(context->efficiency() < 100, c.lossy);
    const auto withSegments =
        std::count_if(context->structureElements().begin(), context->structureElements().end(),
                      [](const StructureElement& e) { return e.info()->startSegment != 0; });
    // What remains after the printed wires are the copies. The subtraction is unsigned, so fewer
    // elements than wires would wrap to a huge number and fail as well.
    EXPECT_EQ(static_cast<std::size_t>(withSegments) - listing.wires.size(), c.copies);
    // Only the first table is counted, so the expected number does not grow with the number of
    // frequencies.
    EXPECT_EQ(listing.loadTables.empty() ? 0 : listing.loadTables.front().size(), c.loads);
    EXPECT_EQ(listing.environments.front().kind, c.ground);
    // Without this, a listing with no current tables would pass expectCurrentsAgree with nothing
    // compared.
    EXPECT_FALSE(context->currentGroups().empty());
}

TEST_P(SolverListingAgreement, KqlistingPrintsWhatTheListingHolds) {
    if (!std::filesystem::exists(std::string(KALVOR_BIN) + "/kqlisting"))
        GTEST_SKIP() << "kqlisting not built";
    const std::string path = runDeck("_summary");
    // The whole text must match, including line order and number formats, so a change to the
    // program's output needs the same change in expectedSummary. The run time can be compared
    // because both sides take it from the same listing.
    EXPECT_EQ(runKqlisting(path), expectedSummary(readSolverListing(path)));
}

// Every deck is combined with every solver run: 16 decks and 2 runs give 32 instances of each
// test.
INSTANTIATE_TEST_SUITE_P(Decks, SolverListingAgreement,
                         ::testing::Combine(::testing::ValuesIn(kDecks), ::testing::ValuesIn(kRuns)),
                         [](const ::testing::TestParamInfo<std::tuple<DeckCase, SolverRun>>& info) {
                             return std::string(std::get<0>(info.param).deck) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace kalvor
