#pragma once
// Turns a context's currents table into drawing data for the geometry view: segment ends
// subdivided from the structure table and scaled to wavelengths, normalised current and
// relative phase, current gradient, and view coordinates centred on the length-weighted
// centroid. Transform holds the operations on those view coordinates and the axis cross.
//
// Segment records are shared (std::shared_ptr) between the context's currents groups and
// the plot's list, so that what the plot writes is what the current panel reads too.

#include <array>
#include <memory>
#include <vector>

#include "model/auxiliary_wire.hpp"
#include "results/geometry_options.hpp"
#include "results/geometry_records.hpp"
#include "results/structure_records.hpp"

namespace kalvor {

using GeometryElementPtr = std::shared_ptr<OutputGeometryElement>;
using WireArray = std::vector<GeometryElementPtr>;

class GeometryPlot {
  public:
    explicit GeometryPlot(const std::vector<StructureElement>& structureArray)
        : structureArray_(structureArray) {}

    static bool validateTag(std::int64_t tag, const std::vector<Exception>& exceptions, bool drawRadials);
    void updateGeometryInfo(const std::vector<WireArray>& wires, const std::vector<Exception>& exceptions,
                            const GeometryOptions& options, float frequency);

    const std::vector<GeometryElementPtr>& geometryElements() const { return geometryElements_; }
    const GeometryCoord& centroid() const { return centroid_; }

  private:
    std::vector<GeometryElementPtr> geometryElements_;
    const std::vector<StructureElement>& structureArray_;
    GeometryCoord centroid_;
};

struct Transform {
    static void initializeGeometryElements(const std::vector<GeometryElementPtr>& elements,
                                           const GeometryCoord* origin);
    static void rotateX(const std::vector<GeometryElementPtr>& elements, float degrees);
    static void rotateZ(const std::vector<GeometryElementPtr>& elements, float degrees);
    static void reset(const std::vector<GeometryElementPtr>& elements);
    static void rotateUnitVectorsX(std::array<GeometryInfo, 4>* axes, float degrees);
    static void rotateUnitVectorsZ(std::array<GeometryInfo, 4>* axes, float degrees);
    static void initializeUnitVectors(std::array<GeometryInfo, 4>* axes);
};

}  // namespace kalvor
