// The feed-line catalogue, the admittance of a line section against line theory, and the
// cable builder: its networks, shield and twin-lead wires, stubs and port codes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <string>
#include <vector>

#include "model/card_format.hpp"
#include "model/coax_type.hpp"
#include "model_run.hpp"

namespace kq {
namespace {

using testing::ModelRun;
using testing::num;
using testing::scratchPath;
using testing::whole;
using Complex = std::complex<double>;

KQValue constant(ModelRun& run, const char* name) { return *run.globals.containsIdent(name)->value(); }

std::shared_ptr<const KQCoaxType> lineType(const KQValue& v) {
    return std::dynamic_pointer_cast<const KQCoaxType>(v.coaxValue());
}

std::shared_ptr<KQWire> wireOf(const KQValue& v) {
    return std::dynamic_pointer_cast<KQWire>(v.elementValue());
}

// The wires of the run after the first `skip`, in the order they were made.
std::vector<std::shared_ptr<KQWire>> madeWires(ModelRun& run, std::size_t skip) {
    std::vector<std::shared_ptr<KQWire>> out;
    const auto elements = run.stack->geometryElements();
    for (std::size_t i = skip; i < elements.size(); ++i)
        out.push_back(std::dynamic_pointer_cast<KQWire>(elements[i]));
    return out;
}

void expectNear(const Coordinate& a, const Coordinate& b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

struct TwoWires {
    KQValue a, b;
};

// Two parallel vertical 21-segment wires 10 m apart, the first fed.
TwoWires twoWires(ModelRun& run, double radius2 = 0.001) {
    run.call("freespace");
    TwoWires w{run.wire(0, 0, 0, 0, 0, 10, 0.001, 21), run.wire(10, 0, 0, 10, 0, 10, radius2, 21)};
    run.call("voltageFeed", {w.a, num(1), num(0)});
    return w;
}

TEST(CoaxCatalogue, EveryConstantNamesItsEntry) {
    ModelRun run;
    std::size_t entries = 0;
    for (const SymbolPtr& s : run.globals.actualArray()) {
        if (s->type() != type::kCoax || s->symClass() != symclass::kVariable) continue;
        const auto t = lineType(*s->value());
        ASSERT_TRUE(t) << s->name();
        EXPECT_NE(std::string(t->name()), "userdefined coax") << s->name();
        EXPECT_EQ(t->isCoax(), t->separation() == 0) << s->name();
        EXPECT_EQ(t->isCoax(), t->shieldRadius() > 0) << s->name();
        ++entries;
    }
    EXPECT_EQ(entries, 37u);

    const auto lmr400 = lineType(constant(run, "LMR400"));
    EXPECT_STREQ(lmr400->name(), "Times LMR-400");
    EXPECT_DOUBLE_EQ(lmr400->k1(), 0.124805 * 0.0328084);  // per 100 feet, kept per metre
    EXPECT_DOUBLE_EQ(lmr400->c1(), 2 * 0.124805 * 0.0328084 * 0.115129);
    EXPECT_DOUBLE_EQ(lmr400->overallRadius(), 0.00515);  // a blank cell keeps the default
    EXPECT_DOUBLE_EQ(lmr400->jacketPermittivity(), 2.25);
    const auto rg8 = lineType(constant(run, "RG8"));
    EXPECT_DOUBLE_EQ(rg8->wireDiameter(), 0.0023);
    EXPECT_DOUBLE_EQ(rg8->jacketPermittivity(), 3.18);
    const auto window = lineType(constant(run, "Generic450ohm"));
    EXPECT_FALSE(window->isCoax());
    EXPECT_DOUBLE_EQ(window->separation(), 0.02);
    EXPECT_DOUBLE_EQ(window->conductorRadius(), 0.00051);
    EXPECT_STREQ(lineType(constant(run, "RG11"))->name(), "RG-11 (Belden 9112)");
    EXPECT_EQ(lineType(constant(run, "RG11"))->catalogueNumber(), 9212);
}

TEST(CoaxCatalogue, AnUndefinedNumberIsARunTimeError) {
    RuntimeStack run;
    EXPECT_EQ(KQCoaxType::initWithType(1234, &run), nullptr);
    EXPECT_EQ(run.errors(), std::vector<std::string>{"Coax ignored because type (1234) is undefined."});
}

TEST(CoaxCatalogue, LineTypesFromParameters) {
    ModelRun run;
    const auto coax = lineType(run.call(
        "coaxModel", {num(75), num(0.8), num(0.1), num(0.2), num(0.3), num(0.01), num(0.014), num(2.5)}));
    ASSERT_TRUE(coax);
    EXPECT_STREQ(coax->name(), "userdefined coax");
    EXPECT_EQ(coax->catalogueNumber(), 0);
    EXPECT_TRUE(coax->isCoax());
    EXPECT_DOUBLE_EQ(coax->shieldRadius(), 0.005);
    EXPECT_DOUBLE_EQ(coax->overallRadius(), 0.007);
    EXPECT_DOUBLE_EQ(coax->jacketPermittivity(), 2.5);
    EXPECT_DOUBLE_EQ(coax->k2(), 0.3);  // per metre as given
    EXPECT_DOUBLE_EQ(coax->c2(), 2 * 0.3 * 0.115129);
    EXPECT_EQ(coax->wireDiameter(), 0.0);
    const auto twin = lineType(run.call(
        "twinleadModel", {num(450), num(0.9), num(0), num(0), num(0), num(0.025), num(0.003), num(2.2)}));
    ASSERT_TRUE(twin);
    EXPECT_FALSE(twin->isCoax());
    EXPECT_EQ(twin->shieldRadius(), 0.0);
    EXPECT_DOUBLE_EQ(twin->separation(), 0.025);
    EXPECT_DOUBLE_EQ(twin->ro(), 450);
    EXPECT_DOUBLE_EQ(twin->velocityFactor(), 0.9);
}

TEST(CoaxSection, ALosslessSectionFollowsLineTheory) {
    ModelRun run;
    const auto line = lineType(run.call(
        "coaxModel", {num(50), num(0.66), num(0), num(0), num(0), num(0.005), num(0.008), num(2.25)}));
    for (const double length : {1.0, 3.3, 7.5}) {
        for (const double f : {3.5, 14.0, 29.0}) {
            SCOPED_TRACE(std::to_string(length) + " m at " + std::to_string(f) + " MHz");
            const double beta = 6.283185307 * f * 1e6 / (0.66 * 299792458.0);
            const double bl = beta * static_cast<float>(length);
            const AdmittanceMatrix y = line->admittanceMatrixForLength(static_cast<float>(length), f);
            EXPECT_NEAR(y.y11r, 0.0, 1e-12);
            EXPECT_NEAR(y.y11i, -1 / (50 * std::tan(bl)), 1e-9);
            EXPECT_NEAR(y.y12r, 0.0, 1e-12);
            EXPECT_NEAR(y.y12i, 1 / (50 * std::sin(bl)), 1e-9);
            EXPECT_EQ(y.y22r, y.y11r);
            EXPECT_EQ(y.y22i, y.y11i);
        }
    }
}

TEST(CoaxSection, ALossySectionLosesWhatItsCoefficientsSay) {
    // For a symmetric line section cosh(gamma l) = -y11 / y12, so the real part of
    // acosh gives the matched loss; the coefficients are decibels per metre of the
    // square-root and linear frequency terms. The skin-effect inductance raises the
    // line impedance by about R / 2wL, which the low-loss loss formula leaves out: a
    // line of low loss per wavelength keeps that within 2%.
    ModelRun run;
    const double k1 = 0.01, k2 = 0.0002;
    const auto line = lineType(run.call(
        "coaxModel", {num(50), num(0.8), num(0), num(k1), num(k2), num(0.005), num(0.008), num(2.25)}));
    for (const double f : {10.0, 28.0, 50.0}) {
        SCOPED_TRACE(f);
        const float length = 60.0f;
        const AdmittanceMatrix y = line->admittanceMatrixForLength(length, f);
        const Complex gl = std::acosh(-Complex(y.y11r, y.y11i) / Complex(y.y12r, y.y12i));
        const double decibels = 20 * std::log10(std::exp(std::abs(gl.real())));
        const double expected = (k1 * std::sqrt(f) + k2 * f) * length;
        EXPECT_NEAR(decibels, expected, 0.02 * expected);
        // A passive section: its conductance matrix is positive definite.
        EXPECT_GT(y.y11r, std::abs(y.y12r));
    }
}

std::vector<std::string> cardsNamed(ModelRun& run, const char* name) {
    const std::string path = scratchPath("coax_cards.deck");
    std::vector<std::string> out;
    for (const std::string& card : run.deck(path)) {
        if (card.compare(0, 2, name) == 0) out.push_back(card);
    }
    std::filesystem::remove(path);
    return out;
}

std::string ntCard(const AdmittanceMatrix& y, double sign12, double y1r, double y2r) {
    return cardFormat("NT%3d%5d%5d%5d%10s%10s%10s%10s%10s%10s", 1, 11, 2, 11,
                      formatCardField(y.y11r + y1r).c_str(), formatCardField(y.y11i).c_str(),
                      formatCardField(sign12 * y.y12r).c_str(), formatCardField(sign12 * y.y12i).c_str(),
                      formatCardField(y.y22r + y2r).c_str(), formatCardField(y.y22i).c_str());
}

TEST(CoaxCable, ACableBetweenCentresIsOneNetworkRewrittenAtEveryFrequency) {
    struct Case {
        const char* builtin;
        std::vector<KQValue> shunts;
        double sign12, y1r, y2r;
    };
    const std::vector<Case> cases = {
        {"coax", {}, 1, 0, 0},
        {"crossedCoax", {}, -1, 0, 0},
        {"terminatedCoax", {num(0.01), num(0), num(0.02), num(0)}, 1, 0.01, 0.02},
        {"crossedTerminatedCoax", {num(0.01), num(0), num(0.02), num(0)}, -1, 0.01, 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builtin);
        ModelRun run;
        const TwoWires w = twoWires(run);
        run.call("setFrequency", {num(7.1)});
        run.call("addFrequency", {num(14.2)});
        std::vector<KQValue> args{w.a, w.b, constant(run, "RG58")};
        args.insert(args.end(), c.shunts.begin(), c.shunts.end());
        EXPECT_EQ(run.call(c.builtin, args).integerValue(), 1);
        EXPECT_EQ(run.stack->geometryElements().size(), 2u);  // no wires
        EXPECT_EQ(run.stack->coaxLines().size(), 1u);
        const auto rg58 = lineType(constant(run, "RG58"));
        EXPECT_EQ(cardsNamed(run, "NT"),
                  (std::vector<std::string>{
                      ntCard(rg58->admittanceMatrixForLength(10.0f, 7.1), c.sign12, c.y1r, c.y2r),
                      ntCard(rg58->admittanceMatrixForLength(10.0f, 14.2), c.sign12, c.y1r, c.y2r)}));
    }
}

TEST(CoaxCable, AShieldRunsBetweenTwoStubs) {
    for (const bool crossed : {false, true}) {
        SCOPED_TRACE(crossed ? "crossed" : "straight");
        ModelRun run;
        const TwoWires w = twoWires(run);
        const auto a = wireOf(w.a), b = wireOf(w.b);
        EXPECT_EQ(
            run.call(crossed ? "crossedCoaxWithShield" : "coaxWithShield", {w.a, w.b, constant(run, "RG213")})
                .integerValue(),
            1);
        const auto wires = madeWires(run, 2);
        ASSERT_EQ(wires.size(), 3u);
        // Shield ends at the end of each centre segment (its start, on the crossed end).
        const Coordinate p1 = a->coordAtSegment(11);
        const Coordinate p2 = b->coordAtSegment(crossed ? 10 : 11);
        const double rs = 0.0039;
        // The stubs and the shield's 33 segments share the run evenly.
        const double length = distanceBetweenCoord(p1, p2);
        const Coordinate along = scaleCoordToLength(subtractCoord(p1, p2), length / 35);
        EXPECT_EQ(wires[0]->segments(), 1);
        EXPECT_DOUBLE_EQ(wires[0]->radius(), std::sqrt(0.001 * rs));
        expectNear(wires[0]->end1(), p1);
        expectNear(wires[0]->end2(), addCoord(p1, along));
        EXPECT_EQ(wires[1]->segments(), 33);
        EXPECT_DOUBLE_EQ(wires[1]->radius(), rs);
        expectNear(wires[1]->end1(), addCoord(p1, along));
        expectNear(wires[1]->end2(), subtractCoord(along, p2));
        EXPECT_EQ(wires[2]->segments(), 1);
        expectNear(wires[2]->end1(), subtractCoord(along, p2));
        expectNear(wires[2]->end2(), p2);
        for (std::size_t i = 0; i < wires.size(); ++i)
            EXPECT_EQ(wires[i]->tag(), static_cast<std::int64_t>(3 + i));
        const auto network = a->networkAtIndex(0);
        ASSERT_TRUE(network);
        EXPECT_EQ(network->coaxCableParams().end1, 10);
        EXPECT_EQ(network->coaxCableParams().end2, crossed ? 110 : 10);
        EXPECT_EQ(network->segment1(), 11);
        EXPECT_EQ(network->segment2(), 11);
        EXPECT_DOUBLE_EQ(network->coaxCableParams().length, 10.0);
    }
}

// Field j (0: tag, 1: segments, 2..8: the ends and the radius) of a GW card.
std::string gwField(const std::string& card, std::size_t j) {
    const std::size_t from = j == 0 ? 2 : j == 1 ? 5 : 10 + 10 * (j - 2);
    const std::size_t width = j == 0 ? 3 : j == 1 ? 5 : 10;
    return card.substr(from, width);
}

// A stub that starts mid-way along an element starts on a card end of the element: the
// element is written as one card per stretch, and both wires carry the point as the same
// text, whatever the rounding of the fields. Stubs and shield segments are of one length,
// a 35th of the run unless that is shorter than a third of the elements' segments (then
// the shield has fewer segments) or than eight shield radii.
TEST(CoaxCable, StubsStartOnCardEndsOfTheElementsAndMatchTheirNeighbours) {
    struct Case {
        std::int64_t segments;  // of both elements
        double x2;              // of the second element
        double stub;            // expected stub length
        std::int64_t shield;    // expected shield segments
    };
    const Case cases[] = {
        {21, -10.3, 10.0 / 35, 33},    // 0.5 m element segments beside 0.29 m ones
        {3, -10.3, 10.0 / 7, 5},       // 3.5 m element segments: no cable segment under 1.18 m
        {21, -400.3, 400.0 / 35, 33},  // 11 m shield segments
        {21, -0.4, 0.1 / 3, 1},        // 0.1 m: stubs and a shield of one segment each
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segments);
        ModelRun run;
        run.call("freespace");
        const KQValue a = run.wire(-0.3, -5.3, 10.1, -0.3, 5.3, 10.1, 0.001, c.segments);
        const KQValue b = run.wire(c.x2, -5.3, 10.1, c.x2, 5.3, 10.1, 0.001, c.segments);
        run.call("voltageFeed", {a, num(1), num(0)});
        ASSERT_EQ(run.call("coaxWithShield", {a, b, constant(run, "RG213")}).integerValue(), 1);
        const auto wires = madeWires(run, 2);
        ASSERT_EQ(wires.size(), 3u);
        EXPECT_NEAR(wires[0]->length(), c.stub, 1e-9);
        EXPECT_NEAR(wires[2]->length(), c.stub, 1e-9);
        EXPECT_EQ(wires[1]->segments(), c.shield);
        EXPECT_NEAR(wires[1]->length() / static_cast<double>(c.shield), c.stub, 1e-9);
        const std::vector<std::string> gw = cardsNamed(run, "GW");
        ASSERT_EQ(gw.size(), 7u);  // two cards per element, stub, shield, stub
        const std::int64_t centre = (c.segments + 1) / 2;
        for (std::size_t element = 0; element < 2; ++element) {
            const std::string& first = gw[2 * element];
            const std::string& second = gw[2 * element + 1];
            EXPECT_EQ(gwField(first, 0), gwField(second, 0));
            EXPECT_EQ(std::stol(gwField(first, 1)), centre);
            EXPECT_EQ(std::stol(gwField(second, 1)), c.segments - centre);
            for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(gwField(first, 5 + k), gwField(second, 2 + k));
        }
        const std::string& stub1 = gw[4];
        const std::string& stub2 = gw[6];
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(gwField(stub1, 2 + k), gwField(gw[0], 5 + k));  // starts where a's cards meet
            EXPECT_EQ(gwField(stub2, 5 + k), gwField(gw[2], 5 + k));  // ends where b's cards meet
            EXPECT_EQ(gwField(stub1, 5 + k), gwField(gw[5], 2 + k));  // the shield's ends
            EXPECT_EQ(gwField(stub2, 2 + k), gwField(gw[5], 5 + k));
        }
    }
}

TEST(CoaxCable, ATwinleadRunsItsTwoConductorsFromStubsAtBothFeeds) {
    ModelRun run;
    const TwoWires w = twoWires(run);
    const auto a = wireOf(w.a), b = wireOf(w.b);
    EXPECT_EQ(run.call("twinlead", {w.a, w.b, constant(run, "Generic450ohm")}).integerValue(), 1);
    const auto wires = madeWires(run, 2);
    ASSERT_EQ(wires.size(), 6u);
    const std::vector<std::int64_t> segments{33, 1, 1, 33, 1, 1};
    for (std::size_t i = 0; i < wires.size(); ++i) EXPECT_EQ(wires[i]->segments(), segments[i]) << i;
    const double rc = 0.00051;
    EXPECT_DOUBLE_EQ(wires[0]->radius(), rc);
    EXPECT_DOUBLE_EQ(wires[1]->radius(), std::sqrt(0.001 * rc));
    // The conductors lie 0.02 m apart, centred on the feed segments, starting two feed
    // segments out from each element, so that the stubs leave the feed segments nearly
    // square; each stub joins a feed segment end to a conductor end.
    const double out = 2 * 10.0 / 21;
    const Coordinate a1 = a->coordAtSegment(10), b1 = a->coordAtSegment(11);
    const Coordinate a2 = b->coordAtSegment(10), b2 = b->coordAtSegment(11);
    expectNear(wires[0]->end1(), {out, 0, 5 - 0.01});
    expectNear(wires[0]->end2(), {10 - out, 0, 5 - 0.01});
    expectNear(wires[3]->end1(), {out, 0, 5 + 0.01});
    expectNear(wires[3]->end2(), {10 - out, 0, 5 + 0.01});
    expectNear(wires[1]->end1(), a1);
    expectNear(wires[1]->end2(), wires[0]->end1());
    expectNear(wires[2]->end1(), a2);
    expectNear(wires[2]->end2(), wires[0]->end2());
    expectNear(wires[4]->end1(), b1);
    expectNear(wires[5]->end1(), b2);
    const auto network = a->networkAtIndex(0);
    ASSERT_TRUE(network);
    EXPECT_EQ(network->coaxCableParams().end1, 10000);
    EXPECT_EQ(network->segment1(), 11);
    EXPECT_EQ(network->segment2(), 11);
}

TEST(CoaxCable, EndFedCodes) {
    struct Case {
        std::int64_t a1, a2;
        std::int64_t code1, code2;
        std::size_t wires;
        std::int64_t segment1, segment2;
    };
    const Case cases[] = {
        {1, 1, 1001, 1101, 0, 0, 0},     // no tens digit: the centres, no wires
        {11, 12, 1011, 1012, 3, 1, 21},  // first end of a to last end of b, both stubs
        {10, 2, 1010, 1002, 2, 11, 21},  // the stub at a only
        {111, 21, 1011, 1121, 3, 1, 1},  // the hundreds digits wrap away; same units: crossed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a1) + ", " + std::to_string(c.a2));
        ModelRun run;
        const TwoWires w = twoWires(run);
        EXPECT_EQ(run.call("endFedCoax", {w.a, whole(c.a1), w.b, whole(c.a2), constant(run, "LMR400")})
                      .integerValue(),
                  1)
            << ::testing::PrintToString(run.stack->errors());
        const auto network = wireOf(w.a)->networkAtIndex(0);
        ASSERT_TRUE(network);
        EXPECT_EQ(network->coaxCableParams().end1, c.code1);
        EXPECT_EQ(network->coaxCableParams().end2, c.code2);
        EXPECT_EQ(network->segment1(), c.segment1);
        EXPECT_EQ(network->segment2(), c.segment2);
        EXPECT_EQ(madeWires(run, 2).size(), c.wires);
    }
    // The shield of 11 to 12 runs from the first end of a to the last end of b.
    ModelRun run;
    const TwoWires w = twoWires(run);
    run.call("endFedCoax", {w.a, whole(11), w.b, whole(12), constant(run, "LMR400")});
    const auto wires = madeWires(run, 2);
    ASSERT_EQ(wires.size(), 3u);
    expectNear(wires[0]->end1(), {0, 0, 0});
    expectNear(wires[2]->end2(), {10, 0, 10});
}

TEST(CoaxCable, ShapedElementsCarryCablesAndTerminations) {
    ModelRun run;
    run.call("freespace");
    // A half circle of radius 5 about the origin, from (5, 0, 0) to (-5, 0, 0).
    const KQValue arc = run.call("arcCard", {num(5), num(0), num(180), num(0.001), whole(21), num(0), num(0),
                                             num(0), num(0), num(0), num(0)});
    const KQValue b = run.wire(10, 0, 0, 10, 0, 10, 0.001, 21);
    run.call("voltageFeed", {b, num(1), num(0)});
    EXPECT_EQ(run.call("endFedCoax", {arc, whole(11), b, whole(12), constant(run, "RG213")}).integerValue(),
              1)
        << ::testing::PrintToString(run.stack->errors());
    EXPECT_EQ(run.call("impedanceTermination", {arc, num(50), num(0)}).integerValue(), 1);
    const auto wires = madeWires(run, 2);
    ASSERT_EQ(wires.size(), 4u);  // stub, shield, stub, termination wire
    expectNear(wires[0]->end1(), {5, 0, 0});
    expectNear(wires[2]->end2(), {10, 0, 10});
    expectNear(wires[3]->end1(), {0.005, 0, 1000});  // above the arc's midpoint
    const auto network = wireOf(arc)->networkAtIndex(0);
    ASSERT_TRUE(network);
    EXPECT_EQ(network->segment1(), 1);
    EXPECT_EQ(network->segment2(), 21);
    const std::string path = scratchPath("arc_cable.deck");
    bool accepted = false;
    const auto cards = run.deck(path, 0, &accepted);
    std::filesystem::remove(path);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(std::count(cards.begin(), cards.end(),
                         "TL  1   11    6    2     50.00     0.002  0.020000  0.000000  0.000000  0.000000"),
              1);
}

}  // namespace
}  // namespace kq
