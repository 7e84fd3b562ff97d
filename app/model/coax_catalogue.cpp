// The catalogue of commercial feed lines and the line types built from parameters (see
// coax_type.hpp).

#include <cmath>
#include <string>

#include "language/runtime_stack.hpp"
#include "model/coax_type.hpp"

namespace kq {

// One catalogue row; a negative size keeps the default of every entry.
struct CoaxCatalogueEntry {
    // This is the key that initWithType compares and applyTo then stores as type_. The search runs
    // from the top and stops at the first match, so if two rows shared a number, the later one
    // could never be reached; the order of the rows has no other effect.
    std::int64_t number;
    const char* name;
    // The three losses are per 100 feet, unlike the fields of the same names in KQCoaxType, so
    // they must pass through applyTo before any calculation uses them.
    double ro, velocityFactor, k0, k1, k2;
    bool coax;
    double shieldRadius, overallRadius, jacketPermittivity, wireDiameter, separation;

    // Writes straight into the private fields, which the friend declaration in KQCoaxType permits.
    // The electrical values are replaced unconditionally, while each size is replaced only if the
    // row gives one. The object must therefore be freshly constructed, or a kept size would be
    // whatever it held before and not the class default.
    void applyTo(KQCoaxType& t) const {
        t.type_ = number;
        t.name_ = name;
        t.ro_ = ro;
        t.velocityFactor_ = velocityFactor;
        // Losses per 100 feet, kept per metre.
        t.k0_ = k0 * 0.0328084;
        // The factor is 1 / 30.48, the number of metres in 100 feet. For LMR-400, k1 = 0.124805
        // per 100 feet becomes about 0.004095 per metre.
        t.k1_ = k1 * 0.0328084;
        t.k2_ = k2 * 0.0328084;
        t.coax_ = coax;
        // The test is >= 0 and not > 0 because zero is a real value here: a twin-lead row gives
        // shield radius 0, which must replace the default 0.00365. A row with kKeep, such as the
        // overall radius of LMR-400, fails the test and leaves the default 0.00515.
        if (shieldRadius >= 0) t.shieldRadius_ = shieldRadius;
        if (overallRadius >= 0) t.overallRadius_ = overallRadius;
        if (jacketPermittivity >= 0) t.jacketPermittivity_ = jacketPermittivity;
        if (wireDiameter >= 0) t.wireDiameter_ = wireDiameter;
        if (separation >= 0) t.separation_ = separation;
        // Has to follow the three loss assignments, because it reads the per-metre k0_, k1_ and
        // k2_. Without it c0_, c1_ and c2_ would stay 0 and the line would be computed as
        // lossless.
        t.deriveLossCoefficients();
    }
};

namespace {

// Has to be negative, since applyTo treats zero and above as a size to store.
constexpr double kKeep = -1;  // keep the default
constexpr bool kCoax = true, kTwin = false;

// clang-format off
const CoaxCatalogueEntry kCatalogue[] = {
    {100, "Times LMR-100A", 50, 0.66, 0.786073, 0.709385, 0.001766, kCoax, 0.001055, 0.0014, kKeep, kKeep, kKeep},
    {200, "Times LMR-200", 50, 0.83, 0.089117, 0.326439, 0.000172, kCoax, 0.00183, 0.00245, 2.25, kKeep, kKeep},
    {240, "Times LMR-240", 50, 0.84, 0.061583, 0.239481, 0.000447, kCoax, 0.00226, 0.0031, 2.25, kKeep, kKeep},
    {300, "Times LMR-300", 50, 0.85, 0.03761, 0.196637, 0.000181, kCoax, 0.00286, 0.0038, 2.25, kKeep, kKeep},
    {400, "Times LMR-400", 50, 0.85, 0.026405, 0.124805, 0.000187, kCoax, 0.004065, kKeep, 2.25, kKeep, kKeep},
    {600, "Times LMR-600", 50, 0.87, 0.015027, 0.072828, 0.000353, kCoax, 0.006225, 0.0075, 2.25, kKeep, kKeep},
    {900, "Times LMR-900", 50, 0.87, 0.009468, 0.055074, 0.000065, kCoax, 0.0093, 0.01105, 2.25, kKeep, kKeep},
    {1551, "Wireman 551", 400, 0.902, 0.249956, 0.044559, 0.0012, kTwin, 0, 0.0025, kKeep, 0.00102, 0.0203},
    {1552, "Wireman 552", 380, 0.918, 0.355771, 0.041126, 0.001, kTwin, 0, 0.0025, kKeep, 0.00129, 0.0203},
    {1553, "Wireman 553", 395, 0.902, 0.077708, 0.078862, 0.0009, kTwin, 0, 0.0025, kKeep, 0.00102, 0.0203},
    {1554, "Wireman 554", 360, 0.93, 0.149143, 0.04364, 0.0017, kTwin, 0, 0.0025, kKeep, 0.00163, 0.0203},
    {2001, "Davis Bury-FLEX", 50, 0.82, 0.025189, 0.154616, 0, kCoax, 0.0039, kKeep, 2.25, kKeep, kKeep},
    {2551, "Wireman 551 (ice/snow)", 390, 0.864, 0.256365, 0.045702, 0.086984, kTwin, 0, 0.0025, kKeep, 0.00102, 0.0203},
    {2552, "Wireman 552 (ice/snow)", 365, 0.883, 0.370392, 0.042816, 0.077033, kTwin, 0, kKeep, kKeep, 0.00129, 0.0203},
    {2553, "Wireman 553 (ice/snow)", 380, 0.869, 0.080775, 0.081975, 0.069739, kTwin, 0, 0.0025, kKeep, 0.00102, 0.0203},
    {2554, "Wireman 554 (ice/snow)", 350, 0.887, 0.153404, 0.044887, 0.092957, kTwin, 0, 0.0025, kKeep, 0.00163, 0.0203},
    {3004, "Heliax LDF4-50A", 50, 0.88, 0.008946, 0.064142, 0.000193, kCoax, 0.007, 0.008, 2.25, kKeep, kKeep},
    {3005, "Heliax LDF5-50A", 50, 0.89, 0.005906, 0.034825, 0.000153, kCoax, 0.01245, 0.014, 2.25, kKeep, kKeep},
    {3006, "Heliax LDF6-50", 50, 0.89, 0.003561, 0.022861, 0.000131, kCoax, 0.0179, 0.0197, 2.25, kKeep, kKeep},
    {4450, "Generic window line (450 ohms vf 0.91)", 450, 0.91, 0.009651, 0.022439, 0.000459, kTwin, 0, 0.0025, kKeep, 0.00102, 0.02},
    {4600, "Generic window line (600 ohms vf 0.92)", 600, 0.92, 0.003619, 0.019219, 0.00009, kTwin, 0, 0.0025, kKeep, 0.00102, 0.02},
    {7915, "RG-6 HDTV (Belden 7915A)", 75, 0.83, 0.063697, 0.195292, 0.000071, kCoax, 0.00255, 0.00035, kKeep, kKeep, kKeep},
    {8212, "RG-59 Foam (Belden 8212)", 75, 0.78, 0.603418, 0.280797, 0.002069, kCoax, 0.0021, 0.0031, 2.25, kKeep, kKeep},
    {8213, "RG-11 Foam (Belden 8213)", 75, 0.84, 0.190155, 0.113867, 0.001554, kCoax, 0.0039, kKeep, 2.25, kKeep, kKeep},
    {8215, "RG-6 (Belden 8215)", 75, 0.66, 0.375388, 0.24666, 0.002253, kCoax, 0.00285, 0.0042, 2.25, kKeep, kKeep},
    {8216, "RG-174 (Belden 8216)", 50, 0.66, 2.156088, 0.777862, 0.008695, kCoax, 0.001055, 0.0014, kKeep, kKeep, kKeep},
    {8219, "RG-58 Foam (Belden 8219)", 53.5, 0.73, 0.104718, 0.398776, 0.005265, kCoax, 0.001725, kKeep, kKeep, kKeep, kKeep},
    {8237, "RG-8 (Belden 8237)", 52, 0.66, 0.025891, 0.185562, 0.001357, kCoax, 0.0039, kKeep, kKeep, 0.0023, kKeep},
    {8240, "RG-58 (Belden 8240)", 51.5, 0.66, 0.118904, 0.321239, 0.004695, kCoax, 0.00175, 0.00245, kKeep, kKeep, kKeep},
    {8267, "RG-213 (Belden 8267)", 50, 0.66, 0.256179, 0.154587, 0.003135, kCoax, 0.0039, kKeep, kKeep, kKeep, kKeep},
    {9116, "RG-6 CATV (Belden 9116)", 75, 0.83, 0.615093, 0.196584, 0.00019, kCoax, 0.00255, 0.00035, kKeep, kKeep, kKeep},
    {9212, "RG-11 (Belden 9112)", 76, 0.66, 0.041715, 0.198907, 0.000803, kCoax, 0.0039, kKeep, kKeep, kKeep, kKeep},
    {9241, "RG-59 (Belden 8241)", 75, 0.66, 0.594885, 0.319915, 0.001754, kCoax, 0.002125, 0.0031, kKeep, kKeep, kKeep},
    {9258, "RG-8X (Belden 9258)", 50, 0.82, 0.066013, 0.288776, 0.002125, kCoax, 0.002225, 0.0031, kKeep, 0.0023, kKeep},
    {9269, "RG-62 (Belden 9269)", 90, 0.84, 0.212804, 0.27102, 0.000073, kCoax, 0.002125, 0.0031, kKeep, kKeep, kKeep},
    {9914, "RG-8 Foam (Belden 9914)", 50, 0.82, 0.019978, 0.13942, 0, kCoax, 0.0039, kKeep, kKeep, 0.0023, kKeep},
    {11318, "JSC #1318", 380, 0.89, 0.355771, 0.041126, 0.001, kTwin, 0, 0.0025, kKeep, 0.00102, 0.0215},
};
// clang-format on

}  // namespace

// Makes a new object on each call, so a caller that changes sizes through the setters alters
// neither the table nor a line type handed out earlier. An unknown number gives null, which the
// caller has to check.
std::shared_ptr<KQCoaxType> KQCoaxType::initWithType(std::int64_t catalogueNumber, RuntimeStack* run) {
    for (const CoaxCatalogueEntry& e : kCatalogue) {
        if (e.number != catalogueNumber) continue;
        // The constructor is private, so std::make_shared could not reach it; the object is
        // created with new inside this member function instead.
        std::shared_ptr<KQCoaxType> t(new KQCoaxType());
        e.applyTo(*t);
        return t;
    }
    // The run is optional: without one an unknown number is reported only by the null result.
    if (run != nullptr) {
        run->appendError("Coax ignored because type (" + std::to_string(catalogueNumber) + ") is undefined.");
    }
    return nullptr;
}

void KQCoaxType::deriveLossCoefficients() {
    c0_ = 2 * k0_ * 0.115129;
    c1_ = 2 * k1_ * 0.115129;
    c2_ = 2 * k2_ * 0.115129;
}

// Fills in what both kinds of modelled line share; the two callers set coax_, the shield radius
// and the separation themselves, as nothing here touches those. The losses are stored unscaled, so
// they must already be per metre, unlike those of a catalogue row. The jacket radius goes to
// overallRadius_, the field the catalogue fills too.
void KQCoaxType::setupRo(double ro, double velocityFactor, double jacketRadius, double jacketPermittivity,
                         double k0, double k1, double k2) {
    name_ = "userdefined coax";
    // No catalogue row has number 0, so 0 marks a line described by a model.
    type_ = 0;
    ro_ = ro;
    velocityFactor_ = velocityFactor;
    overallRadius_ = jacketRadius;
    jacketPermittivity_ = jacketPermittivity;
    k0_ = k0;
    k1_ = k1;
    k2_ = k2;
    // Replaces the default 0.00102, so conductorRadius() gives 0 until setWireDiameter is called.
    wireDiameter_ = 0;
    deriveLossCoefficients();
}

std::shared_ptr<KQCoaxType> KQCoaxType::initWithRoShieldRadius(double ro, double shieldRadius,
                                                               double velocityFactor, double jacketRadius,
                                                               double jacketPermittivity, double k0,
                                                               double k1, double k2) {
    std::shared_ptr<KQCoaxType> t(new KQCoaxType());
    t->coax_ = true;
    t->shieldRadius_ = shieldRadius;
    t->separation_ = 0;
    t->setupRo(ro, velocityFactor, jacketRadius, jacketPermittivity, k0, k1, k2);
    return t;
}

std::shared_ptr<KQCoaxType> KQCoaxType::initWithRoSeparation(double ro, double separation,
                                                             double velocityFactor, double jacketRadius,
                                                             double jacketPermittivity, double k0, double k1,
                                                             double k2) {
    // The shield radius is cleared explicitly below because a new object starts as a coaxial line
    // with a non-zero one.
    std::shared_ptr<KQCoaxType> t(new KQCoaxType());
    t->coax_ = false;
    t->shieldRadius_ = 0;
    t->separation_ = separation;
    t->setupRo(ro, velocityFactor, jacketRadius, jacketPermittivity, k0, k1, k2);
    return t;
}

// Rejects NaN and both infinities, but does not check ranges: zero and negative numbers pass.
bool KQCoaxType::hasFiniteValues() const {
    for (const double v : {ro_, velocityFactor_, k0_, k1_, k2_, shieldRadius_, overallRadius_,
                           jacketPermittivity_, separation_, wireDiameter_}) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

}  // namespace kq
