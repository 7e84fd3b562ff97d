// Straight and tapered wires, arcs, helices and catenaries as runs of segments.
#include <cmath>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/saturate.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/module_storage.hpp"
#include "qir42/input/geometry.hpp"

namespace qir42 {

namespace {

// Generates straight, tapered, arc, helical and catenary wires as runs of consecutively numbered
// segments, and holds the shared array growth and arctangent helpers. Every wire generator first
// calls enter_generator, which reserves room and raises md.n at once, and then must fill both
// ends, radius and tag of each new segment. Neighbouring segments receive the same computed joint.
// rdlsol only solves for the length ratio and segment count of a tapered wire and stores nothing.
// catnry gets the curve parameters d and a from catsol, and both evaluate the curve through
// catexp.
model_data_module& md = model_data;
model_data2_module& md2 = model_data2;

double distance(const point3& a, const point3& b) {
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

// The shared entry of every generator: room, the new count, and the symmetry given up.
// Returns the number of the first new segment.
int enter_generator(int count) {
    // Must be read before md.n is raised. With 20 segments and count 5 the new ones are 21 to 25.
    const int first = md.n + 1;
    grow_model_data(static_cast<std::int64_t>(md.n) + md.m + std::max(count, 0));
    md.n = int_saturated(static_cast<std::int64_t>(md.n) + count);
    // The symmetry is given up even when count is 0, since this runs before the callers test for
    // an empty wire.
    md.np = md.n;
    md.mp = md.m;
    md.ipsym = 0;
    return first;
}

void set_end1(int i, const point3& p) {
    md.x(i) = p.x;
    md.y(i) = p.y;
    md.z(i) = p.z;
}

void set_end2(int i, const point3& p) {
    md2.x2(i) = p.x;
    md2.y2(i) = p.y;
    md2.z2(i) = p.z;
}

// x raised to an integer power, as Fortran's X**N.
double ipow(double x, int n) {
    // Repeated squaring over the bits of the exponent: for n = 5, binary 101, r collects x and
    // then x to the fourth. The exponent is widened first so that the most negative int can be
    // negated.
    double r = 1.0;
    double b = x;
    long long e = n < 0 ? -static_cast<long long>(n) : n;
    while (e > 0) {
        if (e & 1) r *= b;
        b *= b;
        e >>= 1;
    }
    return n < 0 ? 1.0 / r : r;
}

// The exponent 1/(k - 1) as single precision arithmetic forms it.
double single_reciprocal_less_one(int k) {
    // The quotient is formed in float before widening, so for k = 4 the result is the float
    // nearest 1/3, not the double. For k = 1 it is infinite, so callers must return early or leave
    // the result unused.
    return static_cast<double>(1.0f / (static_cast<float>(k) - 1.0f));
}

}  // namespace

// Never shrinks. From a capacity of 10000, a need of 25001 takes two steps and gives 30000. The
// sum is kept in 64 bits so that the limit is tested before narrowing.
void grow_model_data(std::int64_t needed) {
    if (md.mmxseg >= needed) return;
    // The repeated steps of 10000 taken at once: the result is the same capacity.
    const std::int64_t steps = (needed - md.mmxseg + 9999) / 10000;
    const std::int64_t capacity = md.mmxseg + steps * 10000;
    if (capacity > INT32_MAX) allocation_failed(" REALLOC_ELEM_DAT: Error reallocating ICON1");
    realloc_model_data(static_cast<int>(capacity));
    realloc_model_data2(md.mmxseg, md.n);
}

double atgn2(double y, double x) {
    // The zero test also catches negative zeros, for which std::atan2 could answer plus or minus
    // pi.
    if (x == 0.0 && y == 0.0) return 0.0;
    return std::atan2(y, x);
}

void wire(const point3& p1, const point3& p2, double radius, double q, double rho, int count, int tag) {
    const int first = enter_generator(count);
    if (count <= 0) return;
    const point3 d{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
    point3 step;
    double length = 0;
    // A ratio of practically 1 would make the geometric sum below 0/0, so equal steps are used
    // instead.
    const bool uniform = std::fabs(q - 1.0) < sp(1.0e-6f);
    const double total = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (uniform) {
        step = {d.x / count, d.y / count, d.z / count};
    } else {
        // The first length of a geometric series that adds up to the whole wire. For a wire of
        // length 7 with q = 2 and three segments it is 1, and the lengths are 1, 2 and 4.
        length = (1.0 - q) * total / (1.0 - ipow(q, count));
    }
    point3 current = p1;
    double r = radius;
    for (int k = 0; k < count; ++k) {
        const int i = first + k;
        if (!uniform) {
            step = {length * d.x / total, length * d.y / total, length * d.z / total};
            length *= q;
        }
        set_end1(i, current);
        current = {current.x + step.x, current.y + step.y, current.z + step.z};
        set_end2(i, current);
        md.bi(i) = r;
        md.itag(i) = tag;
        r *= rho;
    }
    // Puts the last end exactly on P2. The added steps carry rounding errors that would otherwise
    // leave a small gap.
    set_end2(first + count - 1, p2);
}

// Finds the ratio q for which count segments, the first da long, add up to the distance from P1 to
// P2. A count below 1 asks for the count too, worked out from the last length db; db is not used
// otherwise.
void rdlsol(int& count, const point3& p1, const point3& p2, double da, double db, double& ratio) {
    if (count == 1) {
        ratio = 1.0;
        return;
    }
    const double total = distance(p1, p2);
    if (da >= total || da <= 0.0) {
        write(unit_numbers::listing, "(' RDLSOL: ERROR - ILLEGAL STARTING SEGMENT LENGTH')");
        stop();
    }
    if (count < 1) {
        if (db >= total || db <= 0.0) {
            write(unit_numbers::listing, "(' RDLSOL: ERROR - ILLEGAL FINAL SEGMENT LENGTH')");
            stop();
        }
        if (std::fabs((da - db) / da) < sp(1.0e-6f)) {
            ratio = 1.0;
            count = int_saturated(total / da + 0.5);
            return;
        }
        // In a geometric series the ratio equals (sum - first) / (sum - last). For length 7, da =
        // 1 and db = 4 it is 6/3 = 2; log 4 / log 2 + 1.5 is 3.5, where 0.5 is the rounding
        // allowance, so three segments result. db then no longer enters, and q is solved again for
        // the whole count.
        const double r0 = (total - da) / (total - db);
        count = int_saturated(std::log(db / da) / std::log(r0) + 1.5);
        if (count < 2) count = 2;
    }
    const int n = count;
    // Upper bound for q: beyond it the last segment alone would be longer than the whole wire.
    const double rmax = std::pow(total / da, single_reciprocal_less_one(n));
    const double fn = n;
    const double n_less_1 = static_cast<float>(n) - 1.0f;
    const double n_less_5 = static_cast<float>(n) - 5.0f;
    const double two_less_n = 2.0f - static_cast<float>(n);
    const double one_less_n = 1.0f - static_cast<float>(n);
    double q = 1.0;
    bool converged = false;
    for (int iteration = 1; iteration <= 200; ++iteration) {
        q = std::min(q, rmax);
        const double f = ipow(q, n);
        double delta;
        // Newton step for da (1 - q^n) / (1 - q) = total. Close to q = 1 numerator and denominator
        // both vanish, so the other branch uses the expansion about q = 1. The iteration starts
        // there: for length 7, da = 1 and n = 3 the first delta is -4/3, and q goes from 1 to 2.33
        // on its way to 2.
        if (std::fabs(f - 1.0) > sp(0.1f)) {
            delta = -((total * (1.0 - q) - (1.0 - f) * da) * (1.0 - q)) /
                    (((1.0 - f) - fn * f * (1.0 - q) / q) * da);
        } else {
            delta =
                2.0 * (fn * da - total) / (fn * da * n_less_1) +
                ((fn * da * n_less_5 + 4.0 * two_less_n * total) / (3.0 * da * fn * one_less_n)) * (q - 1.0);
        }
        const double next = q - delta;
        // Once a step is relatively smaller than 1e-5, one more is taken and its result returned.
        if (converged) {
            ratio = next;
            return;
        }
        converged = std::fabs(delta / next) < sp(1.0e-5f);
        q = next;
    }
    write(unit_numbers::listing, "(' RDLSOL: SOLUTION DID NOT CONVERGE')");
    // Failing to converge does not stop the run; the last estimate is handed back after the
    // message.
    ratio = q;
}

// The arc lies in the xz plane about the origin, with angles in degrees from the x axis towards z.
// Radius 1 from 0 to 90 degrees in two segments passes through (1,0,0), (0.707,0,0.707) and
// (0,0,1).
void arcqir(int tag, int count, double arc_radius, double first_angle, double last_angle,
            double wire_radius) {
    const int first = enter_generator(count);
    if (count <= 0) return;
    // A full circle is the commonest arc there is: 360 degrees pass, with a little slack
    // for the rounding of card values; a span that is not a number does not.
    if (!(std::fabs(last_angle - first_angle) < 360.00001)) {
        write(unit_numbers::listing, "(' ARCQIR: ERROR - ARC ANGLE EXCEEDS 360. DEGREES')");
        stop();
    }
    double a = first_angle * 0.01745329252;
    const double step = (last_angle - first_angle) * 0.01745329252 / count;
    point3 current{arc_radius * std::cos(a), 0.0, arc_radius * std::sin(a)};
    for (int k = 0; k < count; ++k) {
        const int i = first + k;
        a += step;
        set_end1(i, current);
        current = {arc_radius * std::cos(a), 0.0, arc_radius * std::sin(a)};
        set_end2(i, current);
        md.bi(i) = wire_radius;
        md.itag(i) = tag;
    }
}

// Type 0 lets the spiral radius grow by a constant factor per radian, other types by a constant
// amount. count covers all turns together: 2 turns in 8 segments make steps of 90 degrees.
void helix(int type, double turns, double length, double h1, double h2, double w1, double w2, int count,
           int tag) {
    const int first = enter_generator(count);
    if (count <= 0) return;
    // Chosen so that count - 1 multiplications lead from w1 to w2. With a single segment the
    // exponent is infinite, but rho is then not applied.
    const double rho = std::pow(w2 / w1, single_reciprocal_less_one(count));
    const double total_angle = std::fabs(turns) * 6.2831853071796;
    double c = 0;
    double zf = 0;
    bool near_cylindrical = false;
    if (type == 0) {
        c = std::pow(h2 / h1, 1.0 / total_angle);
        // For type 0 the height grows in proportion to the change in radius. When c is near 1 the
        // divisor h2/h1 - 1 approaches 0, so the height comes from an expansion in c - 1, which
        // for h1 = h2 is simply the fraction of the angle times length.
        if (std::fabs(c - 1.0) > sp(0.02f)) {
            zf = length / (h2 / h1 - 1.0);
        } else {
            near_cylindrical = true;
        }
    } else {
        c = (h2 - h1) / total_angle;
    }
    double theta = 0;
    double wire_length = 0;
    point3 current{h1, 0.0, 0.0};
    double radius = w1;
    for (int k = 1; k <= count; ++k) {
        const int i = first + k - 1;
        theta += total_angle / count;
        if (k > 1) radius *= rho;
        double re;
        double ze;
        // The last end is set directly to h2 and length, free of the rounding gathered in theta.
        if (k == count) {
            re = h2;
            ze = length;
        } else if (type == 0) {
            re = h1 * std::pow(c, theta);
            ze = near_cylindrical
                     ? ((theta - total_angle) * (c - 1.0) / 2.0 + 1.0) * (theta / total_angle) * length
                     : (std::pow(c, theta) - 1.0) * zf;
        } else {
            re = h1 + c * theta;
            ze = theta * length / total_angle;
        }
        point3 end{re * std::cos(theta), re * std::sin(theta), ze};
        // Mirroring y reverses the sense of winding; the angle itself always runs upwards.
        if (turns < 0) end.y = -end.y;
        set_end1(i, current);
        set_end2(i, end);
        md.bi(i) = radius;
        md.itag(i) = tag;
        wire_length += distance(current, end);
        current = end;
    }
    write(unit_numbers::listing, "(10X,'TOTAL LENGTH OF WIRE IN THE SPIRAL = ',1PE12.5)", wire_length);
}

// With t = x a, s1 is (e^t - 1)/a, s2 is (e^-t - 1)/a and s3 is their sum over a. For small t the
// differences lose digits and a = 0 would divide by zero, so series are used: at a = 0 they give
// x, -x and x squared.
void catexp(double x, double a, double& e, double& s1, double& s2, double& s3) {
    const double t = x * a;
    e = std::exp(t);
    if (std::fabs(t) > sp(0.1f)) {
        s1 = (e - 1.0) / a;
        s2 = (1.0 / e - 1.0) / a;
        s3 = (s1 + s2) / a;
        return;
    }
    const double c2 = sp(0.08333333f), c3 = sp(0.1666667f), c4 = sp(0.04166667f), c5 = sp(0.008333333f);
    s3 = (1.0 + c2 * t * t) * x * x;
    s1 = x * (1.0 + t / 2.0 + c3 * t * t + c4 * t * t * t + c5 * t * t * t * t);
    s2 = x * (-1.0 + t / 2.0 - c3 * t * t + c4 * t * t * t - c5 * t * t * t * t);
}

namespace {

// d s1/d a and d s2/d a at x, by the same split as catexp.
void catexp_slopes(double x, double a, double& ds1, double& ds2) {
    const double t = x * a;
    if (std::fabs(t) > sp(0.1f)) {
        const double e = std::exp(t);
        const double s1 = (e - 1.0) / a;
        const double s2 = (1.0 / e - 1.0) / a;
        ds1 = (x * e - s1) / a;
        ds2 = (-x / e - s2) / a;
        return;
    }
    ds1 = x * x * (0.5 + t / 3.0 + t * t / 8.0 + t * t * t / 30.0);
    ds2 = x * x * (0.5 - t / 3.0 + t * t / 8.0 - t * t * t / 30.0);
}

}  // namespace

// Solves for a, with d following from the end height. Measured from P1 the curve has height (d s1
// + s2/d)/2 and arc length (d s1 - s2/d)/2. Kind 1 asks for the total length c, other kinds for
// the height target at horizontal distance c.
void catsol(double span, double dz, double c, double target, double& d, double& a, int kind) {
    const bool length_mode = kind == 1;
    const double chord = std::sqrt(dz * dz + span * span);
    // A wire no longer than the straight distance cannot sag, so the answer is the straight line:
    // a = 0 and the d that belongs to it.
    if (length_mode && c <= chord) {
        a = 0.0;
        d = (chord + dz) / span;
        return;
    }
    const double xc = length_mode ? span : c;
    const double goal = length_mode ? c : target;
    a = 1.0 / span;
    double previous = 1.0;
    for (int evaluation = 1; evaluation <= 51; ++evaluation) {
        double e, s1, s2, s3;
        catexp(span, a, e, s1, s2, s3);
        const double root = std::sqrt(dz * dz + s3);
        // The positive root of the quadratic that makes the curve end at height dz. It is
        // recomputed for each a before the convergence test, so the returned d and a belong
        // together.
        d = (root + dz) / s1;
        if (std::fabs(previous / a) < sp(1.0e-5f)) return;
        if (evaluation == 51) {
            write(unit_numbers::listing, "(' CATSOL: SOLUTION DID NOT CONVERGE')");
            return;
        }
        // D as a function of a, and its slope.
        double ds1, ds2;
        catexp_slopes(span, a, ds1, ds2);
        // Uses the identity s3 = -s1 s2, so the slope of s3 needs no series of its own.
        const double ds3 = -(ds1 * s2 + s1 * ds2);
        const double dd = (ds3 / (2.0 * root) - d * ds1) / s1;
        double residual, slope;
        if (length_mode) {
            residual = (d * s1 - s2 / d) / 2.0 - goal;
            slope = (dd * s1 + d * ds1 - ds2 / d + s2 * dd / (d * d)) / 2.0;
        } else {
            double ec, s1c, s2c, s3c, ds1c, ds2c;
            catexp(xc, a, ec, s1c, s2c, s3c);
            catexp_slopes(xc, a, ds1c, ds2c);
            residual = (d * s1c + s2c / d) / 2.0 - goal;
            slope = (dd * s1c + d * ds1c + ds2c / d - s2c * dd / (d * d)) / 2.0;
        }
        const double delta = residual / slope;
        // Caps the exponent a times span at 50, so that a wild Newton step cannot overflow the
        // exponential.
        a = (a - delta) * span > 50.0 ? 50.0 / span : a - delta;
        previous = delta;
    }
}

void catnry(const point3& p1, const point3& p2, double radius, int mode, double c, double e, int count,
            int tag) {
    const int first = enter_generator(count);
    if (count < 1) return;
    set_end1(first, p1);
    set_end2(first + count - 1, p2);
    md.bi(first) = radius;
    md.itag(first) = tag;
    // Horizontal distance only. Written as a negated comparison, the test below also refuses a
    // span that is not a number.
    const double span = std::sqrt((p2.x - p1.x) * (p2.x - p1.x) + (p2.y - p1.y) * (p2.y - p1.y));
    // A vertical or zero-length wire has no catenary, and only modes 1-3 define one.
    if (!(span >= sp(1.0e-20f)) || mode < 1 || mode > 3) {
        write(unit_numbers::listing, "(' CATNRY: ERROR - INCORRECT PARAMETERS RECEIVED')");
        stop();
    }
    const double ux = (p2.x - p1.x) / span;
    const double uy = (p2.y - p1.y) / span;
    const double dz = p2.z - p1.z;
    double target = 0;
    if (mode == 1) target = e - p1.z;
    if (mode == 2) target = dz * c / span - e;
    // In mode 2 e is the sag below the straight line at distance c. With dz = 2, span 10, c = 5
    // and e = 1 the line is 1 above P1 there, so the target is 0. In mode 1 e is the height
    // itself, and in mode 3 c is the wire length.
    double d = 1, a = 0;
    catsol(span, dz, c, target, d, a, mode - 2);
    double ee, s1, s2, s3;
    catexp(span, a, ee, s1, s2, s3);
    const double arc = (d * s1 - s2 / d) / 2.0;
    double h = 0;
    point3 previous = p1;
    double chords = 0;
    for (int k = 1; k <= count - 1; ++k) {
        if (a <= sp(1.0e-20f)) {
            h += span / count;
        } else {
            // Joints are spaced equally along the arc, not horizontally. w is the hyperbolic sine
            // of a h + ln d at arc length k arc / count, and the next line inverts it to get h.
            // For a straight wire, equal horizontal steps do the same without dividing by a.
            const double w = (k * arc / count) * a + (d - 1.0 / d) / 2.0;
            h = std::log((std::sqrt(w * w + 1.0) + w) / d) / a;
        }
        double eh, s1h, s2h, s3h;
        catexp(h, a, eh, s1h, s2h, s3h);
        const point3 p{p1.x + h * ux, p1.y + h * uy, p1.z + (d * s1h + s2h / d) / 2.0};
        const int i = first + k - 1;
        set_end2(i, p);
        // Each joint closes segment i and opens the next. The outer ends, and the radius and tag
        // of the first segment, were set before the loop, so a count of 1 needs no pass through
        // it.
        set_end1(i + 1, p);
        md.bi(i + 1) = radius;
        md.itag(i + 1) = tag;
        chords += distance(previous, p);
        previous = p;
    }
    chords += distance(previous, p2);
    write(unit_numbers::listing,
          "(10X,'Catenary length =',1PE12.5,4X,                        'Total segment length =',E12.5)", arc,
          chords);
}

}  // namespace qir42
