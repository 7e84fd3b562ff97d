/*
 * Resizes the parallel arrays together with their counts, so one index stays valid across them.
 */
#include "solver/geometry_store.hpp"

namespace qir2c::QIR2C_BUILD {

// The length, direction and connection arrays are not resized here.
void GeometryStore::resize_segments(int count) {
    const auto size = static_cast<std::size_t>(count);
    for (auto* a : {&x, &y, &z, &x2, &y2, &z2, &bi}) a->resize(size);
    itag.resize(size);
    n = count;
}

void GeometryStore::resize_patches(int count) {
    const auto size = static_cast<std::size_t>(count);
    for (auto* a :
         {&patch_x, &patch_y, &patch_z, &t1x, &t1y, &t1z, &t2x, &t2y, &t2z, &patch_area, &patch_sign}) {
        a->resize(size);
    }
    m = count;
}

// Later patches move up: with at = 2 and count = 3, old index 2 becomes 5.
void GeometryStore::insert_patches(int at, int count) {
    for (auto* a :
         {&patch_x, &patch_y, &patch_z, &t1x, &t1y, &t1z, &t2x, &t2y, &t2z, &patch_area, &patch_sign}) {
        a->insert(a->begin() + at, static_cast<std::size_t>(count), real(0));
    }
    m += count;
}

}  // namespace qir2c::QIR2C_BUILD
