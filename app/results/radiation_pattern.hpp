#pragma once
// Radiation-pattern records. A PatternElement keeps its listing row and parses it on first
// use (full-sphere tables run to many thousands of rows, most never looked at one by
// one); a RadiationPattern is one table with the statistics the views and the summary
// read. Both circular gains are derived from the total gain and the axial ratio.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalvor {

struct PatternInfo {
    float theta = 0, phi = 0;  // degrees
    float dBv = 0, dBh = 0, dBt = 0, dBl = 0, dBr = 0;
};

// A point's gain by polarization number: 0 vertical, 1 horizontal, 3 left and 4 right
// circular; any other number the total.
inline float gainOfPolarization(const PatternInfo& w, std::int64_t polarization) {
    switch (polarization) {
        case 0:
            return w.dBv;
        case 1:
            return w.dBh;
        case 3:
            return w.dBl;
        case 4:
            return w.dBr;
        default:
            return w.dBt;
    }
}

class PatternElement {
  public:
    // Nothing for a row shorter than 16 characters; the numbers are read later.
    static std::optional<PatternElement> initWithLine(std::string_view line, float rotate);

    PatternInfo info() const;  // parses on first use; a row that fails is retried each time
    bool cachePattern() const;
    bool cached() const { return cached_; }

  private:
    mutable PatternInfo w_;
    mutable bool cached_ = false;
    float rotate_ = 0;
    std::string line_;  // at most 159 characters
};

class RadiationPattern {
  public:
    // Nothing for an empty table.
    static std::optional<RadiationPattern> initWithArray(std::vector<PatternElement> elements,
                                                         double frequency);

    const std::vector<PatternElement>& array() const { return array_; }
    double frequency() const { return frequency_; }
    std::size_t count() const { return array_.size(); }
    float thetaRange() const { return maxtheta_ - mintheta_; }
    float meanTheta() const { return meanTheta_; }
    float phiRange() const { return maxphi_ - minphi_; }
    float meanPhi() const { return meanPhi_; }
    float maxDBv() const { return maxDBv_; }
    float maxDBh() const { return maxDBh_; }
    float maxDBl() const { return maxDBl_; }
    float maxDBr() const { return maxDBr_; }
    float maxDBt() const { return maxDBt_; }
    float thetaAtMaxGain() const { return thetaAtMaxGain_; }
    float phiAtMaxGain() const { return phiAtMaxGain_; }
    float dPhi() const { return dPhi_; }
    float dTheta() const { return dTheta_; }

  private:
    RadiationPattern() = default;

    std::vector<PatternElement> array_;
    float mintheta_ = 1000, maxtheta_ = -10000, minphi_ = 1000, maxphi_ = -10000;
    float meanTheta_ = 0, meanPhi_ = 0;
    float maxDBv_ = -10000, maxDBh_ = -10000, maxDBt_ = -10000, maxDBl_ = -10000, maxDBr_ = -10000;
    float thetaAtMaxGain_ = 0, phiAtMaxGain_ = 0;
    double frequency_ = 0;
    float dPhi_ = 360, dTheta_ = 360;
};

}  // namespace kalvor
