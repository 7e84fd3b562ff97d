#pragma once
// The application's record of the last engine run: status and time from the engine
// dispatcher, summary figures from the output window's summary, and the feedpoints of the
// displayed context (held weakly: they read as empty once that context's array is gone).

#include <cstdint>
#include <memory>

#include "results/feedpoint.hpp"

namespace kalvor {

class RunInformation {
  public:
    bool useQuad() const { return useQuad_; }
    void setUseQuad(bool v) { useQuad_ = v; }
    float elapsedTime() const { return elapsedTime_; }
    void setElapsedTime(float v) { elapsedTime_ = v; }
    std::int64_t errorCode() const { return errorCode_; }
    void setErrorCode(std::int64_t v) { errorCode_ = v; }
    double directivity() const { return directivity_; }
    void setDirectivity(double v) { directivity_ = v; }
    double maxGain() const { return maxGain_; }
    void setMaxGain(double v) { maxGain_ = v; }
    double averageGain() const { return averageGain_; }
    void setAverageGain(double v) { averageGain_ = v; }
    double efficiency() const { return efficiency_; }
    void setEfficiency(double v) { efficiency_ = v; }
    double azimuthAngleAtMaxGain() const { return azimuthAngleAtMaxGain_; }
    void setAzimuthAngleAtMaxGain(double v) { azimuthAngleAtMaxGain_ = v; }
    double elevationAngleAtMaxGain() const { return elevationAngleAtMaxGain_; }
    void setElevationAngleAtMaxGain(double v) { elevationAngleAtMaxGain_ = v; }
    double frontToBackRatio() const { return frontToBackRatio_; }
    void setFrontToBackRatio(double v) { frontToBackRatio_ = v; }
    double frontToRearRatio() const { return frontToRearRatio_; }
    void setFrontToRearRatio(double v) { frontToRearRatio_ = v; }
    std::shared_ptr<const FeedpointArray> feedpointArray() const { return feedpointArray_.lock(); }
    void setFeedpointArray(const std::shared_ptr<const FeedpointArray>& v) { feedpointArray_ = v; }

  private:
    bool useQuad_ = false;
    float elapsedTime_ = 0;
    std::int64_t errorCode_ = 0;
    double directivity_ = 0;
    double maxGain_ = 0;
    double averageGain_ = 0;
    double efficiency_ = 0;
    double azimuthAngleAtMaxGain_ = 0;
    double elevationAngleAtMaxGain_ = 0;
    double frontToBackRatio_ = 0;
    double frontToRearRatio_ = 0;
    std::weak_ptr<const FeedpointArray> feedpointArray_;
};

}  // namespace kalvor
