// The run summary block and its figures (see run_summary.hpp).
#include "results/run_summary.hpp"

#include <cmath>
#include <complex>
#include <cstdarg>
#include <cstdio>

#include "platform/c_locale.hpp"

namespace kalvor {

namespace {

constexpr double kSummaryPi = 3.1415926535;

// The attribute lets the compiler check literal formats against their arguments.
void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& out, const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would need, which can exceed the buffer; the
    // minimum limits one call to 511 bytes. A negative result, an encoding error, appends nothing.
    if (length > 0)
        out.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof buffer - 1));
}

// The sign belongs to the format, so the negative branch passes the magnitude: -2.5 with three
// decimals prints as "- i 2.500".
std::string imaginary(float value, const char* positive, const char* negative) {
    std::string out;
    if (value >= 0)
        appendf(out, positive, static_cast<double>(value));
    else
        appendf(out, negative, static_cast<double>(-value));
    return out;
}

// Standing wave ratio from the magnitude of the reflection coefficient. For Z = 100 and Z0 = 50,
// gamma is 50 / 150, rho is 0.333 and the result is 2. The negated comparison below also sends NaN
// to the fixed value 99.
float vswrOf(const FeedpointInfo& w, float z0) {
    const std::complex<double> z(w.zr, w.zi);
    const std::complex<double> gamma = (z - static_cast<double>(z0)) / (z + static_cast<double>(z0));
    const auto rho = static_cast<float>(std::abs(gamma));
    // A feed of exactly -Z0 has no finite reflection: show it as the extreme mismatch too.
    if (!(rho <= 0.99f)) return 99;
    return (1 + rho) / (1 - rho);
}

// The full-sphere pattern with the most points (the first of a tie), or none.
PatternPtr fullSpherePattern(const std::vector<PatternPtr>& patterns) {
    PatternPtr chosen;
    for (const PatternPtr& p : patterns) {
        // The limits sit below the nominal spans because a table may stop one step short: phi from
        // 0 to 355 in steps of 5 spans 355 and passes. Theta from 0 to 90 is enough, so a
        // hemisphere over ground qualifies.
        if (!p || !(p->thetaRange() > 85) || !(p->phiRange() > 350)) continue;
        if (!chosen || p->count() > chosen->count()) chosen = p;
    }
    return chosen;
}

// Peak power over mean power, with the mean taken as a sum over the grid. Each row stands for a
// patch of dTheta by dPhi whose area shrinks with sin(theta), so rows at the zenith add nothing.
float directivityOf(const RadiationPattern& pattern) {
    float pMax = -1, sum = 0;
    for (const PatternElement& element : pattern.array()) {
        const PatternInfo w = element.info();
        const auto power = static_cast<float>(std::pow(10.0, w.dBt / 10.0));
        pMax = std::max(pMax, power);
        sum = static_cast<float>(sum + std::sin(w.theta * kSummaryPi / 180.0) * power);
    }
    const float thetaSum = pattern.dTheta() * sum;
    const float solid = pattern.dPhi() * thetaSum;
    // Converting both steps to radians and dividing by the full sphere's 4 pi gives (pi/180)^2 /
    // (4 pi) = pi / 129600. An even 0 dB pattern over the whole sphere comes to about 0 dB, and
    // one over the upper half alone to about 3 dB.
    return static_cast<float>(10.0 * std::log10(pMax / (solid * kSummaryPi / 129600.0)));
}

// Angular distance in azimuth between a pattern point and the back direction.
float backDistance(const PatternInfo& w, float backPhi) {
    // A negative theta points to the opposite azimuth, so it is turned by 180 degrees before
    // comparing.
    float phi = w.theta < 0 ? w.phi + 180 : w.phi;
    if (phi > 360) phi -= 360;
    float d = std::fabs(phi - backPhi);
    // Takes the shorter way round: 350 against 10 differs by 340, which becomes 20.
    if (d > 180) d = 360 - d;
    return d;
}

}  // namespace

std::string imagStr(float value) { return imaginary(value, "+ i %.3f", "- i %.3f"); }
std::string imagStr4(float value) { return imaginary(value, "+ i %.4f", "- i %.4f"); }

// Builds the text and stores the figures in the context along the way, so the call changes c as
// well as returning the block. The time comes from the caller; no clock is read here.
RunSummary runSummary(OutputContext& c, std::int64_t engine, double storedZ0, const std::tm& localNow) {
    // printf takes its decimal separator from the locale, so this guard has to outlive every
    // appendf below.
    platform::ScopedCLocale cLocale;
    RunSummary summary;
    std::string& out = summary.text;

    char date[64];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &localNow);
    appendf(out, "---------  %s  ---- (%s) -----\n", date, engine == 2 ? "QIR-4" : "qir2c");

    if (c.freespace()) {
        out += "Antenna is in free space.\n";
    } else if (c.perfectGround()) {
        out += "Antenna is on perfect ground.\n";
    } else {
        appendf(out, "Ground - Rel. dielectric constant %.3f, conductivity: %.5f mhos/meter.",
                c.dielectricConstant(), c.conductivity());
        appendf(out, " %s\n",
                c.usesSommerfeld() ? "(Sommerfeld/Norton)"
                : engine == 2      ? "(QIR-4 ground)"
                                   : "(QIR-2 ground)");
    }

    for (const double f : c.frequencies())
        appendf(out, "Frequency %.3f MHz\n", static_cast<double>(static_cast<float>(f)));

    const auto& tables = c.arrayOfFeedpoints();
    // The first table becomes the context's current feedpoints, or an empty pointer if there is
    // none, though the loop below prints every table.
    c.setFeedpoints(tables.empty() ? FeedpointArrayPtr{} : tables.front());
    float z0 = static_cast<float>(storedZ0);
    // Falls back to 50 ohms for a stored value that is below 0.1, negative or NaN; the negated
    // test is what catches NaN.
    if (!(z0 >= 0.1f)) z0 = 50;
    for (const FeedpointArrayPtr& table : tables) {
        if (!table) continue;
        // Numbering restarts at 1 for each table.
        long number = 0;
        for (const Feedpoint& feed : *table) {
            const FeedpointInfo& w = *feed.info();
            appendf(out, "Feedpoint(%ld) - Z: (%.3f %s)    I: (%.4f %s)     VSWR(Zo=%.0f \u03a9): %.1f:1\n",
                    ++number, w.zr, imagStr(static_cast<float>(w.zi)).c_str(), w.cr,
                    imagStr4(static_cast<float>(w.ci)).c_str(), static_cast<double>(z0),
                    static_cast<double>(vswrOf(w, z0)));
        }
    }

    const PatternPtr sphere = fullSpherePattern(c.radiationPatterns());
    if (!sphere) {
        c.setDirectivity(-1);
    } else {
        // The pattern is handed out even when it has too few points for a directivity figure.
        summary.pattern3d = sphere;
        if (sphere->count() >= 11) {
            const float directivity = directivityOf(*sphere);
            // A zero power sum makes the quotient infinite or NaN; such a result is neither stored
            // nor printed.
            if (std::isfinite(directivity)) {
                c.setDirectivity(directivity);
                appendf(out, "Directivity:  %.2f dB\n", static_cast<double>(directivity));
            }
        }
    }

    // This setter takes no value, so it has to run before efficiency() is read for the next line.
    c.setEfficiency();
    appendf(out, "Efficiency:  %.2f%%\n", c.efficiency());

    const auto& patterns = c.radiationPatterns();
    if (patterns.empty()) {
        c.setMaxGain(0);
        c.setMaxElevation(0);
        c.setMaxAzimuth(0);
    } else {
        float gain = -1000, thetaMax = 90, phiMax = 0;
        for (const PatternPtr& p : patterns) {
            // The strict comparison keeps the first pattern when several share the maximum.
            if (p && p->maxDBt() > gain) {
                gain = p->maxDBt();
                thetaMax = p->thetaAtMaxGain();
                phiMax = p->phiAtMaxGain();
            }
        }
        // Theta is measured from the zenith: 65 becomes an elevation of 25, and 120 becomes -30,
        // below the horizon.
        const float elevation = 90 - std::fabs(thetaMax);
        appendf(out, "\n>>> Max gain: %.2f dBi (azimuth %.0f deg., elevation %.0f deg.) <<<\n\n",
                static_cast<double>(gain), static_cast<double>(phiMax), static_cast<double>(elevation));
        c.setMaxGain(gain);
        c.setMaxElevation(elevation);
        c.setMaxAzimuth(phiMax);

        const double average = c.averageGain();
        if (gain > 0 && average > 0) {
            double factor = 10 * std::log10(gain / average);
            if (!c.freespace()) factor -= 3;
            appendf(out, "Receive Directivity Factor: %.1f\n", factor);
        }

        // The back direction is half a turn from the main lobe, kept below 360: 270 gives 450,
        // then 90.
        float backPhi = phiMax + 180;
        if (backPhi >= 360) backPhi -= 360;
        float back = -1000, backTheta = 0, backAtFront = 0, rear = -1000;
        for (const PatternPtr& p : patterns) {
            if (!p) continue;
            for (const PatternElement& element : p->array()) {
                const PatternInfo w = element.info();
                const float d = backDistance(w, backPhi);
                // Takes the strongest point at any elevation within 1.5 degrees of the back
                // azimuth, so a grid that misses that azimuth by a degree still counts.
                if (d < 1.5f && w.dBt > back) {
                    back = w.dBt;
                    backTheta = w.theta;
                }
                if (d < 0.1f && std::fabs(std::fabs(w.theta) - std::fabs(thetaMax)) <= 0.1f)
                    backAtFront = w.dBt;
                // The rear covers the whole half turn centred on the back azimuth, again at any
                // elevation.
                if (d < 90 && w.dBt > rear) rear = w.dBt;
            }
        }
        const float frontToBack = gain - back;
        appendf(out, "Front-to-back ratio: %.2f dB (elevation %.0f deg)\n", static_cast<double>(frontToBack),
                static_cast<double>(90 - std::fabs(backTheta)));
        appendf(out, "Front-to-back ratio: %.2f dB (elevation of front lobe)\n",
                static_cast<double>(gain - backAtFront));
        c.setFrontToBack(frontToBack);
        const float frontToRear = gain - rear;
        appendf(out, "Front-to-rear ratio: %.2f dB\n", static_cast<double>(frontToRear));
        c.setFrontToRear(frontToRear);

        if (c.freespace() && average > 0) {
            // The reciprocal keeps the decibel figure from going negative: 0.8 is shown as 0.8000
            // with 10 log10(1.25) = 0.969 dB.
            const double shown = average < 1 ? 1 / average : average;
            appendf(out, "Average Gain: %.4f (%5.3f dB)\n", average, 10 * std::log10(shown));
        }
    }

    const float seconds = c.elapsedTime();
    appendf(out, seconds > 2 ? "Compute time: %.1f sec\n" : "Compute time: %.2f sec\n",
            static_cast<double>(seconds));
    out += "\n";
    return summary;
}

// Appends the block, then drops the oldest text until at most limit code points remain. The limit
// counts characters, not bytes, because the block contains non-ASCII text such as the ohm sign.
void appendToSummaryLog(std::string& log, std::string_view block, std::size_t limit) {
    log.append(block);
    std::size_t characters = 0;
    // UTF-8 continuation bytes have 10 as their top bits, so only the first byte of each character
    // is counted: the ohm sign, CE A9, counts once.
    for (const char byte : log)
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++characters;
    if (characters <= limit) return;
    std::size_t drop = characters - limit, cut = 0;
    // Cut at a character boundary: skip `drop` code points from the start.
    while (cut < log.size()) {
        if ((static_cast<unsigned char>(log[cut]) & 0xC0) != 0x80) {
            // The test comes before the decrement, so the scan passes the trailing bytes of the
            // last dropped character and stops on the next one's first byte. With 5 characters and
            // a limit of 3, cut ends at the third.
            if (drop == 0) break;
            --drop;
        }
        ++cut;
    }
    log.erase(0, cut);
}

}  // namespace kalvor
