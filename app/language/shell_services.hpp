#pragma once
// What the language needs from the application shell, as one small interface: the
// error log, and the results of the last model run that a control() block reads back.
// A run's host is set on its run-time stack, so every message and every result a run
// reaches belongs to that run's own document.

#include <string>

namespace kq {

// Summary of a document's last successful engine run.
struct QIRInformation {
    double directivity = 0.0;
    double maxGain = 0.0;
    double averageGain = 0.0;
    double efficiency = 0.0;
    double azimuthAngleAtMaxGain = 0.0;
    double elevationAngleAtMaxGain = 0.0;
    double frontToBackRatio = 0.0;
    double frontToRearRatio = 0.0;
};

class KQHost {
  public:
    virtual ~KQHost() = default;
    // Appends a line to the application's error log; callable from the run thread.
    virtual void postErrorMessage(const std::string& message) = 0;
    // The document's last run results, or none.
    virtual const QIRInformation* qirResults() const = 0;
};

}  // namespace kq
