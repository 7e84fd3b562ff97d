// Surface patches, their four-way split, moves and copies, reflections and rotations.
#include <algorithm>
#include <cmath>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/input/geometry.hpp"

namespace qir42 {

namespace {

// Adds surface patches to the shared model arrays, splits one into four, and moves, copies,
// rotates or mirrors what is already there. patch and subph write whole patches through set_patch,
// while move and reflc derive new entries from existing ones. Room is made through grow_model_data
// before new entries are written, and md.n or md.m is raised by what is added. np and mp hold the
// counts of the repeating cell and ipsym the kind of symmetry, so a change that breaks the
// symmetry sets np = n, mp = m and ipsym = 0. move and reflc leave entries below n2 and m2 where
// they are.
model_data_module& md = model_data;
model_data2_module& md2 = model_data2;

point3 operator+(const point3& a, const point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
point3 operator-(const point3& a, const point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
point3 operator*(double s, const point3& a) { return {s * a.x, s * a.y, s * a.z}; }
point3 cross(const point3& a, const point3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(const point3& a, const point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm(const point3& a) { return std::sqrt(dot(a, a)); }

// Array index of patch k.
int patch_index(int k) { return md.ld + 1 - k; }

// bi holds the wire radius for a segment but the area for a patch, because both kinds share these
// arrays from opposite ends. A patch has no second end, so model_data2 is not written.
void set_patch(int k, const point3& centre, double area, const point3& t1, const point3& t2, double salp) {
    const int i = patch_index(k);
    md.x(i) = centre.x;
    md.y(i) = centre.y;
    md.z(i) = centre.z;
    md.bi(i) = area;
    md.t1x(i) = t1.x;
    md.t1y(i) = t1.y;
    md.t1z(i) = t1.z;
    md.t2x(i) = t2.x;
    md.t2y(i) = t2.y;
    md.t2z(i) = t2.z;
    md.salp(i) = salp;
}

// The list must name every field that set_patch writes: one left out would keep the old value of
// the target slot when subph shifts patches or reflc mirrors them.
void copy_patch(int to, int from) {
    const int a = patch_index(to);
    const int b = patch_index(from);
    for (array1<double>* v :
         {&md.x, &md.y, &md.z, &md.bi, &md.salp, &md.t1x, &md.t1y, &md.t1z, &md.t2x, &md.t2y, &md.t2z})
        (*v)(a) = (*v)(b);
}

void copy_segment(int to, int from) {
    md.x(to) = md.x(from);
    md.y(to) = md.y(from);
    md.z(to) = md.z(from);
    md2.x2(to) = md2.x2(from);
    md2.y2(to) = md2.y2(from);
    md2.z2(to) = md2.z2(from);
    md.bi(to) = md.bi(from);
    md.itag(to) = md.itag(from);
}

// Tag 0 stays 0 whatever the increment. The sum is formed in 64 bits and clamped to the int range,
// so repeated or doubled increments stop at the limit instead of wrapping round.
int incremented(int tag, std::int64_t increment) {
    if (tag == 0) return 0;
    const std::int64_t t = tag + increment;
    return t > INT32_MAX ? INT32_MAX : (t < INT32_MIN ? INT32_MIN : static_cast<int>(t));
}

}  // namespace

// nx = 0 makes one patch whose form ny selects: up to 1 a centre with angles and area, 2 a
// rectangle, 4 a quadrilateral, anything else a triangle. A nonzero nx makes a grid of nx by ny
// equal patches on the parallelogram spanned by P1, P2 and P3.
void patch(int nx, int ny, const point3& p1, const point3& p2, const point3& p3, const point3& p4) {
    // The product is taken in 64 bits so that a large grid reaches the capacity check in
    // grow_model_data before it is narrowed to int.
    const std::int64_t added = nx == 0 ? 1 : static_cast<std::int64_t>(nx) * ny;
    const std::int64_t new_count = md.m + added;
    grow_model_data(md.n + new_count);
    const int first = md.m + 1;
    point3 normal;
    point3 t1;
    if (nx == 0 && ny <= 1) {
        // P1 the centre; P2 the elevation, azimuth (radians) and area.
        const double el = p2.x;
        const double az = p2.y;
        normal = {std::cos(el) * std::cos(az), std::cos(el) * std::sin(az), std::sin(el)};
        const double h = std::sqrt(normal.x * normal.x + normal.y * normal.y);
        // t1 is the horizontal direction perpendicular to the normal. When the normal is almost
        // vertical h is near 0 and the division would be meaningless, so the x axis is used. With
        // elevation 0 and azimuth 0 the normal is (1,0,0), t1 is (0,1,0) and t2 becomes (0,0,1).
        t1 = h < sp(1.0e-6f) ? point3{1.0, 0.0, 0.0} : point3{-normal.y / h, normal.x / h, 0.0};
        set_patch(first, p1, p2.z, t1, cross(normal, t1), 1.0);
    } else if (nx == 0) {
        const point3 s1 = p2 - p1;
        const point3 s2 = p3 - p2;
        const point3 c = cross(s1, s2);
        // a1 is the area of the parallelogram on s1 and s2, that is twice the area of triangle P1
        // P2 P3. The three shapes below scale it accordingly.
        const double a1 = norm(c);
        normal = (1.0 / a1) * c;
        t1 = (1.0 / norm(s1)) * s1;
        double area;
        point3 centre;
        if (ny == 2) {
            area = a1;
            // The midpoint of the diagonal from P1 to P3; P4 is not used for this shape.
            centre = p1 + 0.5 * (s1 + s2);
        } else if (ny == 4) {
            const point3 c2 = cross(p3 - p1, p4 - p1);
            const double a2 = norm(c2);
            // The normals of triangles P1 P2 P3 and P1 P3 P4 may differ by about 1.1 degrees. The
            // negated comparison also stops the run when the second triangle has no area, since
            // 0/0 gives a NaN that fails every comparison.
            if (!(dot(normal, c2) / a2 > sp(0.9998f))) {
                write(unit_numbers::listing,
                      "(' PATCH: ERROR - CORNERS OF QUADRILATERAL PATCH DO NOT',  ' LIE IN A PLANE')");
                stop();
            }
            area = (a1 + a2) / 2.0;
            // The centroids of the two triangles weighted by their areas. a1 and a2 are both
            // doubled areas, so the factor 2 cancels here but has to be divided out of the area
            // above.
            centre = (1.0 / (3.0 * (a1 + a2))) * (a1 * (p1 + p2 + p3) + a2 * (p1 + p3 + p4));
        } else {
            area = a1 / 2.0;
            centre = (1.0 / 3.0) * (p1 + p2 + p3);
        }
        set_patch(first, centre, area, t1, cross(normal, t1), 1.0);
    } else {
        // s1 and s2 are the sides of one grid cell. For P1 (0,0,0), P2 (2,0,0), P3 (2,1,0), nx = 2
        // and ny = 1 the cells have area 1 and centres (0.5,0.5,0) and (1.5,0.5,0).
        const point3 s1 = (1.0 / nx) * (p2 - p1);
        const point3 s2 = (1.0 / ny) * (p3 - p2);
        const point3 c = cross(s1, s2);
        const double area = norm(c);
        normal = (1.0 / area) * c;
        t1 = (1.0 / norm(s1)) * s1;
        const point3 t2 = cross(normal, t1);
        for (int j = 1; j <= ny; ++j) {
            for (int i = 1; i <= nx; ++i) {
                // Patches are numbered along P1-P2 first. md.m still holds the old count here and
                // is raised only after the loops.
                const int k = md.m + (j - 1) * nx + i;
                set_patch(k, p1 + (i - 0.5) * s1 + (j - 0.5) * s2, area, t1, t2, 1.0);
            }
        }
    }
    md.m = static_cast<int>(new_count);
    // New patches belong to no repeating cell, so the whole structure becomes the cell and earlier
    // symmetry is dropped.
    md.np = md.n;
    md.mp = md.m;
    md.ipsym = 0;
}

// Replaces patch k by four quarters. With flag <= 0 they take the places k to k + 3 and later
// patches move up by three; otherwise they are appended and patch k stays in its slot, set aside.
void subph(int k, int flag) {
    if (md.mmxseg <= static_cast<std::int64_t>(md.n) + md.m + 3) grow_model_data(md.mmxseg + 1);
    if (flag <= 0 && k < md.m) {
        // Runs from the last patch down so that no source is overwritten before it is copied. With
        // m = 7 and k = 2, going upwards would put patch 3 into slot 6 while patch 6 was still
        // waiting to move.
        for (int p = md.m; p > k; --p) copy_patch(p + 3, p);
    }
    const int i = patch_index(k);
    // Centre, tangents, salp and area are read into locals first, because with flag <= 0 the first
    // quarter overwrites patch k itself.
    const point3 c{md.x(i), md.y(i), md.z(i)};
    const point3 t1{md.t1x(i), md.t1y(i), md.t1z(i)};
    const point3 t2{md.t2x(i), md.t2y(i), md.t2z(i)};
    const double salp = md.salp(i);
    const double area = md.bi(i) / 4.0;
    // The patch is treated as a square along t1 and t2. An area of 4 gives quarters of area 1 and
    // s = 0.5, so their centres lie half a unit from the old centre along each tangent.
    const double s = std::sqrt(area) / 2.0;
    const point3 parts[4] = {c + s * t1 + s * t2, c - s * t1 + s * t2, c - s * t1 - s * t2,
                             c + s * t1 - s * t2};
    const int first = flag <= 0 ? k : md.m + 1;
    for (int p = 0; p < 4; ++p) set_patch(first + p, parts[p], area, t1, t2, salp);
    if (flag <= 0) {
        md.m += 3;
    } else {
        md.mp += 1;
        md.m += 4;
        // The slot of patch k is kept, so the numbers of the other patches do not change; only its
        // height is altered, to 10000.
        md.z(i) = 10000.0;
    }
    if (k <= md.mp) md.mp += 3;
}

void move(double rox, double roy, double roz, double xs, double ys, double zs, int copies, int tag_increment,
          int first_tag, int first_position, int last_tag, int last_position) {
    // With no copies the chosen items are moved in place; otherwise the originals stay and nr
    // transformed copies are appended.
    const int nr = std::max(copies, 0);
    grow_model_data((static_cast<std::int64_t>(md.n) + md.m) * (nr + 1LL));
    // A tilt about x or y changes how the structure lies to the coordinate planes and axis, which
    // ipsym records by the factor 3. The mark survives only if the symmetry is kept at the end.
    if (std::fabs(rox) + std::fabs(roy) > sp(1.0e-10f)) md.ipsym *= 3;
    const double cx = std::cos(rox), sx = std::sin(rox);
    const double cy = std::cos(roy), sy = std::sin(roy);
    const double cz = std::cos(roz), sz = std::sin(roz);
    // The angles are in radians and the rotations apply about x first, then y, then z. With only
    // roz = pi/2 the point (1,0,0) goes to (0,1,0).
    const double r[3][3] = {{cy * cz, sx * sy * cz - cx * sz, cx * sy * cz + sx * sz},
                            {cy * sz, sx * sy * sz + cx * cz, cx * sy * sz - sx * cz},
                            {-sy, sx * cy, cx * cy}};
    const auto rotate = [&r](const point3& p) {
        return point3{r[0][0] * p.x + r[0][1] * p.y + r[0][2] * p.z,
                      r[1][0] * p.x + r[1][1] * p.y + r[1][2] * p.z,
                      r[2][0] * p.x + r[2][1] * p.y + r[2][2] * p.z};
    };
    const point3 t{xs, ys, zs};
    const bool made_none = md.n < md.n2;
    bool whole_range = false;
    if (md.n >= md.n2) {
        int first = isegno(first_tag, first_position);
        const int last = isegno(last_tag, last_position);
        if (last < md.n2) {
            write(unit_numbers::listing,
                  "(/,' MOVE: ERROR - SEGMENTS FROM AN NGF FILE CAN NOT BE',   ' MOVED')");
            stop();
        }
        // A range that begins among the NGF segments is cut to start at n2. whole_range can then
        // be true only when n2 is 1.
        first = std::max(first, md.n2);
        whole_range = first == 1 && last == md.n;
        const auto moved = [&](int to, int from, std::int64_t increment) {
            const point3 e1 = rotate({md.x(from), md.y(from), md.z(from)}) + t;
            const point3 e2 = rotate({md2.x2(from), md2.y2(from), md2.z2(from)}) + t;
            md.x(to) = e1.x;
            md.y(to) = e1.y;
            md.z(to) = e1.z;
            md2.x2(to) = e2.x;
            md2.y2(to) = e2.y;
            md2.z2(to) = e2.z;
            md.bi(to) = md.bi(from);
            md.itag(to) = incremented(md.itag(from), increment);
        };
        if (nr == 0) {
            for (int i = first; i <= last; ++i) moved(i, i, tag_increment);
        } else {
            // A range that runs backwards moves nothing (and must not shrink n).
            const int range = std::max(0, last - first + 1);
            int source = first;
            for (int copy = 1; copy <= nr; ++copy) {
                const int start = md.n + 1;
                for (int k = 0; k < range; ++k) moved(start + k, source + k, tag_increment);
                // Each copy is made from the one before, so rotation, shift and tag increment
                // accumulate. Copying segments 4 to 6 of 10 twice gives 11-13 and 14-16, and with
                // increment 10 a tag 5 becomes 15 and then 25.
                source = start;
                md.n += range;
            }
        }
    }
    if (md.m >= md.m2) {
        // The segment range does not apply to patches: all from m2 up are transformed.
        const int count = md.m - md.m1;
        const auto image = [&](int to, int from) {
            const int a = patch_index(to);
            const int b = patch_index(from);
            const point3 c = rotate({md.x(b), md.y(b), md.z(b)}) + t;
            // Tangents are directions, so they are rotated but not shifted. A rotation keeps their
            // handedness, which is why salp is copied unchanged.
            const point3 t1 = rotate({md.t1x(b), md.t1y(b), md.t1z(b)});
            const point3 t2 = rotate({md.t2x(b), md.t2y(b), md.t2z(b)});
            md.bi(a) = md.bi(b);
            md.salp(a) = md.salp(b);
            md.x(a) = c.x;
            md.y(a) = c.y;
            md.z(a) = c.z;
            md.t1x(a) = t1.x;
            md.t1y(a) = t1.y;
            md.t1z(a) = t1.z;
            md.t2x(a) = t2.x;
            md.t2y(a) = t2.y;
            md.t2z(a) = t2.z;
        };
        if (nr == 0) {
            for (int k = md.m2; k <= md.m; ++k) image(k, k);
        } else {
            int source = md.m2;
            for (int copy = 1; copy <= nr; ++copy) {
                const int start = md.m + 1;
                for (int k = 0; k < count; ++k) image(start + k, source + k);
                source = start;
                md.m += count;
            }
        }
    }
    // Only a structure moved as one piece keeps its cells alike. Copies, or moving part of the
    // segments, destroy the symmetry.
    const bool keeps_symmetry = nr == 0 && (made_none || whole_range);
    if (!keeps_symmetry) {
        md.np = md.n;
        md.mp = md.m;
        md.ipsym = 0;
    }
}

// A negative fx rotates the structure into count sections; otherwise each nonzero flag mirrors it
// in one coordinate plane. np and mp are fixed before anything is added, so they keep the size of
// the original cell.
void reflc(int fx, int fy, int fz, int tag_increment, int count) {
    md.ipsym = 0;
    md.np = md.n;
    md.mp = md.m;
    if (fx < 0) {
        // Rotation about the z axis into count sections.
        const std::int64_t needed =
            md.n1 + (static_cast<std::int64_t>(md.n) - md.n1 + md.m - md.m1) * count + md.m1;
        grow_model_data(needed);
        md.ipsym = -1;
        const double phi = 6.2831853071796 / count;
        const double c = std::cos(phi), s = std::sin(phi);
        if (md.n >= md.n2) {
            md.n = static_cast<int>(md.n1 + (static_cast<std::int64_t>(md.n) - md.n1) * count);
            const int shift = md.np - md.n1;
            // Ascending order matters: each segment is the one a section earlier turned by phi, so
            // that section must already be filled. With 10 segments and count 4, segment 21 comes
            // from 11, which came from 1, and its tag has been incremented twice.
            for (int i = md.np + 1; i <= md.n; ++i) {
                const int j = i - shift;
                md.x(i) = md.x(j) * c - md.y(j) * s;
                md.y(i) = md.x(j) * s + md.y(j) * c;
                md.z(i) = md.z(j);
                md2.x2(i) = md2.x2(j) * c - md2.y2(j) * s;
                md2.y2(i) = md2.x2(j) * s + md2.y2(j) * c;
                md2.z2(i) = md2.z2(j);
                md.bi(i) = md.bi(j);
                md.itag(i) = incremented(md.itag(j), tag_increment);
            }
        }
        if (md.m >= md.m2) {
            md.m = static_cast<int>(md.m1 + (static_cast<std::int64_t>(md.m) - md.m1) * count);
            const int shift = md.mp - md.m1;
            for (int k = md.mp + 1; k <= md.m; ++k) {
                const int a = patch_index(k);
                const int b = patch_index(k - shift);
                md.x(a) = md.x(b) * c - md.y(b) * s;
                md.y(a) = md.x(b) * s + md.y(b) * c;
                md.z(a) = md.z(b);
                md.t1x(a) = md.t1x(b) * c - md.t1y(b) * s;
                md.t1y(a) = md.t1x(b) * s + md.t1y(b) * c;
                md.t1z(a) = md.t1z(b);
                md.t2x(a) = md.t2x(b) * c - md.t2y(b) * s;
                md.t2y(a) = md.t2x(b) * s + md.t2y(b) * c;
                md.t2z(a) = md.t2z(b);
                md.bi(a) = md.bi(b);
                md.salp(a) = md.salp(b);
            }
        }
        return;
    }
    if (count == 0) return;
    md.ipsym = 1;
    std::int64_t increment = tag_increment;
    const int flags[3] = {fz, fy, fx};
    for (int plane = 0; plane < 3; ++plane) {
        if (flags[plane] == 0) continue;
        // Asked for in each pass, because every mirror can double the segments and patches that
        // the next one copies.
        grow_model_data(2 * (static_cast<std::int64_t>(md.n) + md.m) - (md.n1 + md.m1));
        if (plane == 0) md.ipsym = 2;
        // The coordinate mirrored: z, then y, then x.
        array1<double>& e1 = plane == 0 ? md.z : (plane == 1 ? md.y : md.x);
        array1<double>& e2 = plane == 0 ? md2.z2 : (plane == 1 ? md2.y2 : md2.x2);
        array1<double>& t1 = plane == 0 ? md.t1z : (plane == 1 ? md.t1y : md.t1x);
        array1<double>& t2 = plane == 0 ? md.t2z : (plane == 1 ? md.t2y : md.t2x);
        if (md.n >= md.n2) {
            const int shift = md.n - md.n1;
            for (int i = md.n2; i <= md.n; ++i) {
                const double a1 = e1(i);
                const double a2 = e2(i);
                // Stops on a segment lying in the plane or passing through it. End coordinates
                // -0.5 and 0.5 give a product of -0.25 and are refused; 0 and 1 pass, since a wire
                // may touch the plane with one end.
                if (std::fabs(a1) + std::fabs(a2) <= sp(1.0e-5f) || a1 * a2 < -sp(1.0e-6f)) {
                    write(unit_numbers::listing,
                          "(' REFLEC: GEOMETRY DATA ERROR - SEGMENT',I5,' LIES IN',   ' PLANE OF SYMMETRY')",
                          i);
                    stop();
                }
                copy_segment(i + shift, i);
                e1(i + shift) = -a1;
                e2(i + shift) = -a2;
                md.itag(i + shift) = incremented(md.itag(i), increment);
            }
            md.n = 2 * md.n - md.n1;
            // Doubling keeps the tag offsets distinct: mirroring twice with increment 1 turns tag
            // 1 into 1, 2, 3 and 4. It is done only for planes that are used.
            increment *= 2;
        }
        if (md.m >= md.m2) {
            const int shift = md.m - md.m1;
            for (int k = md.m2; k <= md.m; ++k) {
                const int a = patch_index(k);
                if (std::fabs(e1(a)) <= sp(1.0e-10f)) {
                    write(unit_numbers::listing,
                          "(' REFLEC: GEOMETRY DATA ERROR - PATCH',I4,' LIES IN PLANE',' OF SYMMETRY')", k);
                    stop();
                }
                copy_patch(k + shift, k);
                const int b = patch_index(k + shift);
                e1(b) = -e1(a);
                t1(b) = -t1(a);
                t2(b) = -t2(a);
                // Mirroring both tangents reverses the direction of their cross product relative
                // to the mirrored normal; the changed sign of salp records this.
                md.salp(b) = -md.salp(a);
            }
            md.m = 2 * md.m - md.m1;
        }
    }
}

}  // namespace qir42
