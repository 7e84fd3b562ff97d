// Antenna-input rows (see feedpoint.hpp).
#include "results/feedpoint.hpp"

#include <utility>

#include "results/field_scanner.hpp"

namespace kalvor {

bool Feedpoint::isVoltageSource(std::int64_t tag, const std::vector<Exception>& exceptions) {
    for (const Exception& e : exceptions) {
        if (e.wireType() == Exception::kCurrentSource && e.tag() == tag) return false;
    }
    return true;
}

void Feedpoint::actualLocation(std::int64_t tag, const std::vector<Exception>& exceptions) {
    w_.tagOfDestination = 0;
    w_.segmentOfDestination = 0;
    for (const Exception& e : exceptions) {
        if (e.tag() == tag) {
            w_.tagOfDestination = e.tagOfTarget();
            w_.segmentOfDestination = e.segmentOfTarget();
            return;
        }
    }
}

bool Feedpoint::parseFeedpoint(std::string_view line, double frequency,
                               const std::vector<Exception>& exceptions) {
    if (line.size() < 16) return false;
    std::int64_t tag = -1;
    std::int64_t segment = -1;
    w_.power = 1.1e12;  // a row that lacks its last number keeps this and fails below
    scan(line, "%ld %ld %le %le %le %le %le %le %le %le %le", &tag, &segment, &w_.vr, &w_.vi, &w_.cr, &w_.ci,
         &w_.zr, &w_.zi, &w_.gr, &w_.gi, &w_.power);
    if (tag < 0 || segment < 0 || w_.power > 1e12) return false;
    w_.tag = tag;
    w_.segment = segment;
    w_.frequency = frequency;
    w_.currentSource = !isVoltageSource(tag, exceptions);
    if (!w_.currentSource) {
        w_.tagOfDestination = tag;
        w_.segmentOfDestination = segment;
        return true;
    }
    // The auxiliary wire of a current source is driven through its admittance: what was
    // printed as its impedance is the source's admittance, and V and I are exchanged
    // with a factor -j (V = -j I, I = -j V of the printed values).
    std::swap(w_.zr, w_.gr);
    std::swap(w_.zi, w_.gi);
    const double vr = w_.vr, vi = w_.vi, cr = w_.cr, ci = w_.ci;
    w_.vr = ci;
    w_.vi = -cr;
    w_.cr = vi;
    w_.ci = -vr;
    actualLocation(tag, exceptions);
    return true;
}

std::optional<Feedpoint> Feedpoint::initWithLine(std::string_view line, double frequency,
                                                 const std::vector<Exception>& exceptions) {
    Feedpoint f;
    if (!f.parseFeedpoint(line, frequency, exceptions)) return std::nullopt;
    return f;
}

}  // namespace kalvor
