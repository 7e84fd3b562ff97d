// Near fields: see near_fields.hpp.
#include "qir42/fields/near_fields.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/segment_field_blocks.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/fields/field_lines.hpp"
#include "qir42/fields/items_in_order.hpp"
#include "qir42/ground/gn3_tables.hpp"
#include "qir42/ground/ground_point_state.hpp"
#include "qir42/ground/segment_efield.hpp"
#include "qir42/kernels/patch_fields.hpp"
#include "qir42/kernels/segment_hfield.hpp"

namespace qir42 {
namespace {

constexpr int kListing = unit_numbers::listing;
const complex kJ(0.0, 1.0);

// The allocation test comes last but still guards zarray, which load_segment indexes as soon as
// this returns true; load counts alone are not enough to read it.
bool has_loads() {
    return (zload_sheath.nload > 0 || zload_sheath.nlodf > 0) && zload_sheath.zarray.allocated();
}

// First of three steps for each segment: this fills dataj with the segment's geometry, wave number
// and load, a field routine then leaves its nine results there, and add_segment weights them. Both
// nefld and nhfld depend on that order, since nothing but dataj carries the segment between the
// steps.
void load_segment(int i) {
    const auto& md = model_data;
    dataj.kj = crnt_mod.xks(i);
    dataj.zload = has_loads() ? zload_sheath.zarray(i) : complex(0.0);
    dataj.s = md.si(i);
    dataj.b = md.bi(i);
    dataj.xj = md.x(i), dataj.yj = md.y(i), dataj.zj = md.z(i);
    dataj.cabj = md.cab(i), dataj.sabj = md.sab(i), dataj.salpj = md.salp(i);
    // q says which ends take the fixed code 160000 in place of their icon value: 1 means the first
    // end, 2 the second, 3 both, and 0 neither. With q = 2, for example, end1 is icon1(i) and end2
    // is 160000. Without an ipqend array q is 0 and both icon values are used.
    const int q = juncq_mod.ipqend.allocated() ? juncq_mod.ipqend(i) : 0;
    dataj.end1 = (q == 1 || q == 3) ? 160000 : md.icon1(i);
    dataj.end2 = q < 2 ? md.icon2(i) : 160000;
}

// Adds A, B, C times the nine results of dataj.
void add_segment(int i, complex f[3]) {
    // The suffixes k, s and c of the dataj results pair with the current coefficients A, B and C.
    // After hfld or hsfld the same members hold magnetic field parts, so the sum serves both kinds
    // of field.
    const complex a = crnt_mod.aix(i), b = crnt_mod.bix(i), c = crnt_mod.cix(i);
    f[0] += a * dataj.exk + b * dataj.exs + c * dataj.exc;
    f[1] += a * dataj.eyk + b * dataj.eys + c * dataj.eyc;
    f[2] += a * dataj.ezk + b * dataj.ezs + c * dataj.ezc;
}

// Loads patch j into datap; a1, a2 its surface current along the two tangents.
void load_patch(int j, complex& a1, complex& a2) {
    const auto& md = model_data;
    // Patches are stored from the top of the geometry arrays downwards, sharing them with the
    // segments that fill from the bottom: with ld = 100, patch 1 is at 100 and patch 2 at 99. The
    // bi slot, a segment's radius, holds the patch area here.
    const int g = md.ld + 1 - j;
    datap.area = md.bi(g);
    datap.xs = md.x(g), datap.ys = md.y(g), datap.zs = md.z(g);
    datap.t1x = md.t1x(g), datap.t1y = md.t1y(g), datap.t1z = md.t1z(g);
    datap.t2x = md.t2x(g), datap.t2y = md.t2y(g), datap.t2z = md.t2z(g);
    // Patch currents follow the n segment entries of cur as x, y, z triples in ascending order,
    // unlike the geometry: with n = 10, patch 2 takes entries 14, 15 and 16. The dot products turn
    // each triple into the two tangential components that add_patch expects.
    const int base = md.n + 3 * (j - 1);
    const complex jx = crnt_mod.cur(base + 1), jy = crnt_mod.cur(base + 2), jz = crnt_mod.cur(base + 3);
    a1 = jx * md.t1x(g) + jy * md.t1y(g) + jz * md.t1z(g);
    a2 = jx * md.t2x(g) + jy * md.t2y(g) + jz * md.t2z(g);
}

// The first three entries of datap.e are the field for unit current along the first tangent, the
// last three for the second, so a1 and a2 must come from the load_patch call for the same patch.
void add_patch(complex a1, complex a2, complex f[3]) {
    for (int c = 0; c < 3; ++c) f[c] += a1 * datap.e[c] + a2 * datap.e[3 + c];
}

// The value 1 selects the magnetic field and anything else the electric field. nfpat and nfline
// test the same member for their headings and units, so the tests have to stay in step.
void field_at(const double p[3], complex f[3]) {
    if (nfdat.near_field == 1) {
        nhfld(p[0], p[1], p[2], f[0], f[1], f[2]);
    } else {
        nefld(p[0], p[1], p[2], f[0], f[1], f[2]);
    }
}

// Whether the fields of `points` may be worked out on several threads: over the GN3
// ground only once all its tables are built, as a point may otherwise build one. (Over
// the Sommerfeld grounds each thread evaluates with its own copy of the working blocks;
// a point across the interface from a source ends the run with its error, as the
// runner keeps it.)
bool share_points(const std::vector<std::array<double, 3>>& points) {
    if (points.size() < 2) return false;
    return gnd.ground_flag != 2 || gnd.ground_type != 3 || ground_point_state::gn3_tables_built();
}

// The near fields of a request, gathered a block of points at a time and worked out
// over the thread pool, each point as field_at gives it alone, with its listing line
// from `line` (pure); `use` then takes the points, their fields and lines in the
// request's order.
class PointFields {
  public:
    using Line = std::function<std::string(const double p[3], const complex f[3])>;
    using Use = std::function<void(const double p[3], const complex f[3], const std::string& line)>;
    PointFields(Line line, Use use) : line_(std::move(line)), use_(std::move(use)) {}
    ~PointFields() = default;
    PointFields(const PointFields&) = delete;
    PointFields& operator=(const PointFields&) = delete;

    // A full block is worked out at once, which bounds the memory a large request needs. Points
    // short of a full block stay waiting, and the destructor does not hand them on, so the caller
    // must end with flush.
    void add(const double p[3]) {
        points_.push_back({p[0], p[1], p[2]});
        if (points_.size() == kBlock) flush();
    }
    // Works out and hands on the points gathered so far.
    void flush() {
        struct Point {
            std::array<complex, 3> field;
            std::string line;
        };
        // The first function may run on pool threads, so the field and the text line are both made
        // there and line_ must not touch shared state. The second runs on the calling thread in
        // request order, which lets use_ print and keep running sums. Points are shared out one at
        // a time because each one sums over the whole structure. With no points gathered neither
        // function is called.
        items_in_order<Point>(
            static_cast<std::int64_t>(points_.size()), share_points(points_),
            [&](std::int64_t i, Point& point) {
                const double* p = points_[static_cast<std::size_t>(i)].data();
                field_at(p, point.field.data());
                point.line = line_(p, point.field.data());
            },
            [&](std::int64_t i, const Point& point) {
                use_(points_[static_cast<std::size_t>(i)].data(), point.field.data(), point.line);
            },
            1);
        points_.clear();
    }

  private:
    static constexpr std::size_t kBlock = 4096;
    Line line_;
    Use use_;
    std::vector<std::array<double, 3>> points_;
};

}  // namespace

// Sums the contributions of all segments and then all patches into a local total, and writes ex,
// ey and ez only at the end. A model without segments or patches gives zero.
void nefld(double x, double y, double z, complex& ex, complex& ey, complex& ez) {
    const auto& md = model_data;
    complex f[3] = {0.0, 0.0, 0.0};
    for (int i = 1; i <= md.n; ++i) {
        load_segment(i);
        efld(x, y, z);
        add_segment(i, f);
    }
    for (int j = 1; j <= md.m; ++j) {
        complex a1, a2;
        load_patch(j, a1, a2);
        // The pass number is set before unere reads datap, and each pass is added on its own: a
        // ground_flag of 1 gives one pass per patch, 2 gives two.
        for (int pass = 1; pass <= gnd.ground_flag; ++pass) {
            datap.pass = pass;
            unere(x, y, z);
            add_patch(a1, a2, f);
        }
    }
    ex = f[0], ey = f[1], ez = f[2];
}

void nhfld(double x, double y, double z, complex& hx, complex& hy, complex& hz) {
    const auto& md = model_data;
    if (gnd.ground_flag == 2 && gnd.ground_type == 2) {
        // The GN2 ground gives electric fields only: H from the curl of E by central
        // differences over a thousandth of the wavelength in the point's medium.
        const bool below = z < 0.0;
        const complex k = below ? gnd.k_ground : gnd.k_upper;
        const complex eta = below ? gnd.eta_ground : gnd.eta_upper;
        // Since |k| is 2 pi over the wavelength when there is no loss, this is a thousandth of it:
        // |k| = 6.28318 per metre gives a step of 1 mm.
        const double d = sp(6.28318f) / std::abs(k) * sp(0.001f);
        complex e[6][3];
        // The lock is held over all six samples so that they are taken under one setting. The
        // differences below are small and get divided by 2d, which would magnify any jump between
        // samples.
        glock.method_lock = 1;
        nefld(x + d, y, z, e[0][0], e[0][1], e[0][2]);
        nefld(x - d, y, z, e[1][0], e[1][1], e[1][2]);
        nefld(x, y + d, z, e[2][0], e[2][1], e[2][2]);
        nefld(x, y - d, z, e[3][0], e[3][1], e[3][2]);
        nefld(x, y, z + d, e[4][0], e[4][1], e[4][2]);
        nefld(x, y, z - d, e[5][0], e[5][1], e[5][2]);
        glock.method_lock = 0;
        // From curl E = -j k eta H, H is j / (k eta) times the curl, and 2d is the distance
        // between the paired samples. Rows 0 and 1 of e differ in x, 2 and 3 in y, 4 and 5 in z,
        // so hx is dEz/dy - dEy/dz.
        const complex c = kJ / (k * eta) / (2.0 * d);
        hx = c * ((e[2][2] - e[3][2]) - (e[4][1] - e[5][1]));
        hy = c * ((e[4][0] - e[5][0]) - (e[0][2] - e[1][2]));
        hz = c * ((e[0][1] - e[1][1]) - (e[2][0] - e[3][0]));
        return;
    }
    const bool gn3 = gnd.ground_flag == 2 && gnd.ground_type == 3;
    complex f[3] = {0.0, 0.0, 0.0};
    for (int i = 1; i <= md.n; ++i) {
        load_segment(i);
        // The choice affects only which routine fills dataj; loading before it and adding after it
        // are the same as in nefld.
        if (gn3) {
            hfld(x, y, z);
        } else {
            hsfld(x, y, z);
        }
        add_segment(i, f);
    }
    for (int j = 1; j <= md.m; ++j) {
        complex a1, a2;
        load_patch(j, a1, a2);
        hintg(x, y, z);
        add_patch(a1, a2, f);
    }
    hx = f[0], hy = f[1], hz = f[2];
}

void nfpat() {
    const auto& nf = nfdat;
    if (nf.near_field == 1) {
        write(kListing,
              "(///,38X,'- - - NEAR MAGNETIC FIELDS - - -',//,14X,'-  LOCATION  -',21X,'-  HX  -',15X,"
              "'-  HY  -',15X,'-  HZ  -',/,8X,'X',11X,'Y',11X,'Z',11X,'MAGNITUDE',3X,'PHASE',6X,"
              "'MAGNITUDE',3X,'PHASE',6X,'MAGNITUDE',3X,'PHASE',/,6X,'METERS',6X,'METERS',6X,'METERS',"
              "10X,'AMPS/M',3X,'DEGREES',7X,'AMPS/M',3X,'DEGREES',7X,'AMPS/M',3X,'DEGREES')");
    } else {
        write(kListing,
              "(///,38X,'- - - NEAR ELECTRIC FIELDS - - -',//,14X,'-  LOCATION  -',21X,'-  EX  -',15X,"
              "'-  EY  -',15X,'-  EZ  -',/,8X,'X',11X,'Y',11X,'Z',11X,'MAGNITUDE',3X,'PHASE',6X,"
              "'MAGNITUDE',3X,'PHASE',6X,'MAGNITUDE',3X,'PHASE',/,6X,'METERS',6X,'METERS',6X,'METERS',"
              "9X,'VOLTS/M',3X,'DEGREES',6X,'VOLTS/M',3X,'DEGREES',6X,'VOLTS/M',3X,'DEGREES')");
    }
    const double* q = nf.near_params;
    const double dtr = constn.degtorad;
    PointFields fields(near_field_line, [](const double*, const complex*, const std::string& line) {
        write_line(kListing, line);
    });
    // The third coordinate is the outermost loop, so the first varies fastest in the listing. The
    // first three parameters are the start values and the last three the steps, applied by
    // repeated addition; computing start + i * step instead could change the last digits. A count
    // of zero leaves only the heading.
    double c3 = q[2];
    for (int k = 1; k <= nf.near_count[2]; ++k, c3 += q[5]) {
        double c2 = q[1];
        for (int j = 1; j <= nf.near_count[1]; ++j, c2 += q[4]) {
            double c1 = q[0];
            for (int i = 1; i <= nf.near_count[0]; ++i, c1 += q[3]) {
                double p[3] = {c1, c2, c3};
                // In this form the coordinates are radius, theta and phi with angles in degrees,
                // turned into Cartesian metres before the field is taken and printed: 2, 90, 0
                // becomes x = 2, y = 0 and z zero to rounding.
                if (nf.near_kind == 1) {
                    const double th = c2 * dtr, ph = c3 * dtr;
                    p[0] = c1 * std::sin(th) * std::cos(ph);
                    p[1] = c1 * std::sin(th) * std::sin(ph);
                    p[2] = c1 * std::cos(th);
                }
                fields.add(p);
            }
        }
    }
    fields.flush();
}

// Builds a right-handed set with t2 = a x t1 and t1 horizontal. For s = (3, 0, 4), h is 5, a =
// (0.6, 0, 0.8), u = 0.6, t1 = (0, 1, 0) and t2 = (-0.8, 0, 0.6).
void line_unit_vectors(const double s[3], double a[3], double t1[3], double t2[3]) {
    const double h = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    // Written as a negated test so that a NaN length also takes this branch. A line without length
    // gets the coordinate axes instead of a division by zero.
    if (!(h > sp(1e-20f))) {
        a[0] = 1.0, a[1] = 0.0, a[2] = 0.0;
        t1[0] = 0.0, t1[1] = 1.0, t1[2] = 0.0;
        t2[0] = 0.0, t2[1] = 0.0, t2[2] = 1.0;
        return;
    }
    for (int c = 0; c < 3; ++c) a[c] = s[c] / h;
    const double u = std::sqrt(a[0] * a[0] + a[1] * a[1]);
    if (u > sp(1e-20f)) {
        t1[0] = -a[1] / u, t1[1] = a[0] / u, t1[2] = 0.0;
        t2[0] = -a[0] * a[2] / u, t2[1] = -a[1] * a[2] / u, t2[2] = u;
    } else {
        // A vertical line has no horizontal part to define t1, so x is used, and the sign of t2
        // follows the line's direction to keep the set right-handed.
        t1[0] = 1.0, t1[1] = 0.0, t1[2] = 0.0;
        t2[0] = 0.0, t2[1] = a[2] >= 0.0 ? 1.0 : -1.0, t2[2] = 0.0;
    }
}

void nfline() {
    auto& nf = nfdat;
    const bool magnetic = nf.near_field == 1;
    const double* q = nf.near_params;
    const int count = nf.near_count[0];
    const double d[3] = {q[3] - q[0], q[4] - q[1], q[5] - q[2]};
    double s[3] = {d[0], d[1], d[2]};
    // The points include both ends, so there is one interval fewer than points: 11 points from 0
    // to 10 m are 1 m apart. With a single point the step stays the full difference and serves
    // only to give the axial direction.
    if (count > 1)
        for (double& v : s) v /= (count - 1);
    const double h = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    double a[3], t1[3], t2[3];
    line_unit_vectors(s, a, t1, t2);
    write(kListing, magnetic ? "(///,38X,'- - - NEAR MAGNETIC FIELDS - - -',/)"
                             : "(///,38X,'- - - NEAR ELECTRIC FIELDS - - -',/)");
    // Transverse1 is printed with two components because its z component is zero in every case of
    // line_unit_vectors.
    write(kListing,
          "(' Unit Vectors:',6X,'X',8X,'Y',8X,'Z',/,' Axial',7X,'= ',3F9.5,/,' Transverse1 = ',2F9.5,/,"
          "' Transverse2 = ',3F9.5,/)",
          a[0], a[1], a[2], t1[0], t1[1], t2[0], t2[1], t2[2]);
    const char* unit = magnetic ? " AMPS" : "VOLTS";
    write(kListing,
          "(14X,'-  LOCATION  -',20X,'- Axial -',11X,'- Transverse1 -',7X,'- Transverse2 -',/,8X,'X',11X,"
          "'Y',11X,'Z',11X,'MAGNITUDE',3X,'PHASE',6X,'MAGNITUDE',3X,'PHASE',6X,'MAGNITUDE',3X,'PHASE',/,"
          "6X,'METERS',6X,'METERS',6X,'METERS',9X,A5,'/M',3X,'DEGREES',6X,A5,'/M',3X,'DEGREES',6X,A5,"
          "'/M',3X,'DEGREES')",
          unit, unit, unit);
    // The field resolved into the line's axial and transverse directions.
    auto resolved = [&](const complex f[3], complex r[3]) {
        r[0] = f[0] * a[0] + f[1] * a[1] + f[2] * a[2];
        r[1] = f[0] * t1[0] + f[1] * t1[1] + f[2] * t1[2];
        r[2] = f[0] * t2[0] + f[1] * t2[1] + f[2] * t2[2];
    };
    complex sum = 0.0;
    int i = 0;
    // The field is resolved twice, since PointFields hands on the Cartesian field: once on the
    // thread that formats the line, and again where the sum is kept. The counter and the sum are
    // changed only in the second function, which runs in order on the calling thread.
    PointFields fields(
        [&](const double p[3], const complex f[3]) {
            complex r[3];
            resolved(f, r);
            return near_field_line(p, r);
        },
        [&](const double*, const complex f[3], const std::string& line) {
            ++i;
            complex r[3];
            resolved(f, r);
            write_line(kListing, line);
            // Trapezoidal rule on the axial component: the end points count half and the factor h
            // is applied after the loop. Three points with axial values 1, 2 and 3 at a 0.5 m step
            // give 0.5 * (0.5 + 2 + 1.5) = 2.
            sum += (i == 1 || i == count ? 0.5 : 1.0) * r[0];
        });
    double p[3] = {q[0], q[1], q[2]};
    for (int k = 1; k <= count; ++k) {
        fields.add(p);
        for (int c = 0; c < 3; ++c) p[c] += s[c];
    }
    // Must come before the integral is formed, because sum is incomplete until the last gathered
    // points have been handed on.
    fields.flush();
    const complex integral = count < 2 ? complex(0.0) : h * sum;
    // Electric and magnetic totals are kept apart in nfdat and outlast this call, so successive
    // lines can be joined into one longer path. A line of fewer than two points adds zero.
    complex& total = magnetic ? nf.line_sum_h : nf.line_sum_e;
    total += integral;
    if (magnetic) {
        write(kListing,
              "(//,' Line integral of H       = ',1P,2E12.5,' Amps',/,' Cumulative line integral = ',"
              "2E12.5,' Amps')",
              integral, total);
    } else {
        write(kListing,
              "(//,' Line integral of E       = ',1P,2E12.5,' Volts',/,' Cumulative line integral = ',"
              "2E12.5,' Volts')",
              integral, total);
    }
}

}  // namespace qir42
