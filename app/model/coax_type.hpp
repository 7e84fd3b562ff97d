#pragma once
// KQCoaxType: a feed-line type, coaxial cable or twin-lead, from the catalogue of
// commercial lines (the coaxtype constants, named by their catalogue number) or described
// by a model (coaxModel, twinleadModel). It keeps the line's electrical data and its
// loss model and gives the two-port admittance of a section of the line at a frequency.
//
// Catalogue losses are given per 100 feet and kept per metre; the loss coefficients c0,
// c1, c2 are the constant, square-root-of-frequency and frequency terms in nepers.

#include <cstdint>
#include <memory>

#include "language/library_services.hpp"
#include "model/network.hpp"

namespace kq {

class RuntimeStack;

class KQCoaxType : public KQCoax {
  public:
    // The catalogue entry with this number, or null when there is none (a run-time error
    // on the run's list when a run is given).
    static std::shared_ptr<KQCoaxType> initWithType(std::int64_t catalogueNumber,
                                                    RuntimeStack* run = nullptr);
    // A coaxial line of the given shield radius.
    static std::shared_ptr<KQCoaxType> initWithRoShieldRadius(double ro, double shieldRadius,
                                                              double velocityFactor, double jacketRadius,
                                                              double jacketPermittivity, double k0, double k1,
                                                              double k2);
    // A twin-lead of the given conductor separation.
    static std::shared_ptr<KQCoaxType> initWithRoSeparation(double ro, double separation,
                                                            double velocityFactor, double jacketRadius,
                                                            double jacketPermittivity, double k0, double k1,
                                                            double k2);

    std::int64_t catalogueNumber() const { return type_; }
    const char* name() const { return name_; }
    double ro() const { return ro_; }
    double velocityFactor() const { return velocityFactor_; }
    double k0() const { return k0_; }
    double k1() const { return k1_; }
    double k2() const { return k2_; }
    double c0() const { return c0_; }
    double c1() const { return c1_; }
    double c2() const { return c2_; }
    bool isCoax() const { return coax_; }
    void setCoax(bool v) { coax_ = v; }
    double shieldRadius() const { return shieldRadius_; }
    void setShieldRadius(double v) { shieldRadius_ = v; }
    double overallRadius() const { return overallRadius_; }
    void setOverallRadius(double v) { overallRadius_ = v; }
    double jacketRadius() const { return jacketRadius_; }
    void setJacketRadius(double v) { jacketRadius_ = v; }
    double jacketPermittivity() const { return jacketPermittivity_; }
    void setJacketPermittivity(double v) { jacketPermittivity_ = v; }
    double separation() const { return separation_; }
    void setSeparation(double v) { separation_ = v; }
    double wireDiameter() const { return wireDiameter_; }
    void setWireDiameter(double v) { wireDiameter_ = v; }
    double conductorRadius() const { return wireDiameter_ / 2; }

    // Whether every number of the line type is finite.
    bool hasFiniteValues() const;

    // The short-circuit admittances of a section of length metres at f (MHz).
    AdmittanceMatrix admittanceMatrixForLength(float length, double frequencyMHz) const;

  private:
    KQCoaxType() = default;
    void setupRo(double ro, double velocityFactor, double jacketRadius, double jacketPermittivity, double k0,
                 double k1, double k2);
    void deriveLossCoefficients();
    friend struct CoaxCatalogueEntry;

    const char* name_ = "userdefined coax";
    double ro_ = 50;
    double velocityFactor_ = 0.66;
    double k0_ = 0, k1_ = 0, k2_ = 0;
    std::int64_t type_ = 0;
    double c0_ = 0, c1_ = 0, c2_ = 0;
    bool coax_ = true;
    double shieldRadius_ = 0.00365;
    double overallRadius_ = 0.00515;
    double jacketRadius_ = 0;
    double jacketPermittivity_ = 3.18;
    double separation_ = 0;
    double wireDiameter_ = 0.00102;
};

}  // namespace kq
