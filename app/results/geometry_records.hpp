#pragma once
// Rows of the currents-and-location table: one segment with its current and centre, plus
// the drawing values (ends, normalised current, relative phase, view coordinates) that
// the geometry plot fills in later.

#include <cstdint>
#include <optional>
#include <string_view>

namespace kalvor {

struct GeometryCoord {
    float x = 0, y = 0, z = 0;     // position
    float u = 0, v = 0, w = 0;     // view coordinates after this redraw's rotation
    float u0 = 0, v0 = 0, w0 = 0;  // normalised view coordinates
};

struct GeometryInfo {
    std::int64_t tag = 0;
    std::int64_t segment = 0;
    float length = 0;  // wavelengths, stored as its absolute value
    float real = 0, imag = 0, mag = 0, phase = 0;
    float current = 0, angle = 0, currentGradient = 0, maxCurrent = 0;
    GeometryCoord coord;   // segment centre (wavelengths)
    GeometryCoord end[2];  // segment ends, computed by the geometry plot
    bool placed = false;   // the plot found the segment's wire in the structure table and set its ends
};

class OutputGeometryElement {
  public:
    OutputGeometryElement() = default;

    static std::optional<OutputGeometryElement> initWithLine(std::string_view line);
    bool parseGeometry(std::string_view line);

    const GeometryInfo* info() const { return &g_; }
    GeometryInfo* info() { return &g_; }
    std::int64_t tag() const { return g_.tag; }
    int compareZ(const OutputGeometryElement& other) const;

  private:
    GeometryInfo g_;
};

}  // namespace kalvor
