// Current basis functions: see basis_functions.hpp.
#include "qir42/solution/basis_functions.hpp"

#include <cmath>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/numerics/special_functions.hpp"

namespace qir42 {
namespace {

// Builds the current basis function centred on a segment, which reaches onto every segment joined
// to its ends, as coefficients of a + b sin(ks) + c (cos(ks) - 1), s being measured from the
// segment's middle. jnfind walks the connections, basis_function solves for the amplitudes, and
// sbf, tbf and trio present the result by segment or by function through the shared segj_mod. cabc
// later turns solved amplitudes into segment currents. xkset must have filled crnt_mod.xks, and
// the charge factors in juncq_mod must be set, before any function is built.
const complex kJ(0.0, 1.0);

[[noreturn]] void junction_error(int end, int i, const char* text, bool with_limit) {
    write(unit_numbers::listing, "(' JNFIND: ERROR AT',I3,' END OF SEGMENT',I5)", end, i);
    if (with_limit)
        write(unit_numbers::listing, "(A,I4)", text, segj_mod.nsjmax);
    else
        write(unit_numbers::listing, "(A,A)", text, " ALLOWED");
    stop();
}

int end_code(int seg, int end) { return end < 0 ? model_data.icon1(seg) : model_data.icon2(seg); }

complex charge_factor(int seg, int end) { return end < 0 ? juncq_mod.qsege1(seg) : juncq_mod.qsege2(seg); }

complex half_angle(int m) { return crnt_mod.xks(m) * model_data.si(m) / 2.0; }

struct Entry {
    int seg;
    complex a, b, c;
};

struct BasisFunction {
    std::vector<Entry> first, second;  // entries of the segments at each end
    complex a, b, c;                   // on the segment itself
};

// One end's list; an end on the ground plane or on a patch lists the segment's own image.
std::vector<std::pair<int, int>> end_list(int i, int end) {
    const JunctionList l = jnfind(i, end, 0);
    std::vector<std::pair<int, int>> out;
    if (l.ground_end || l.patch_end) {
        out.emplace_back(-i, end);  // negative: the image of i
        return out;
    }
    for (std::size_t k = 0; k < l.segs.size(); ++k) out.emplace_back(l.segs[k], l.ends[k]);
    return out;
}

BasisFunction basis_function(int i, int icap) {
    const auto l1 = end_list(i, -1);
    const auto l2 = end_list(i, 1);
    complex sigma1 = 0.0, sigma2 = 0.0;
    // An entry of unit amplitude carries current q tan(d) at the joined end and neither current
    // nor slope at its far end. The sums are therefore the total neighbour currents at each
    // junction, with opposite signs for the two ends.
    for (const auto& [s, e] : l1) sigma1 += charge_factor(std::abs(s), e) * std::tan(half_angle(std::abs(s)));
    for (const auto& [s, e] : l2) sigma2 -= charge_factor(std::abs(s), e) * std::tan(half_angle(std::abs(s)));

    auto entry = [](int s, int e) {
        const int m = std::abs(s);
        const complex q = charge_factor(m, e);
        const complex d = half_angle(m);
        // For small d, 1 - cos d would lose its digits, so the quotient is replaced by its
        // expansion d/4 (1 + 7/12 d^2).
        const complex alpha = std::abs(d) <= 0.08 ? q * (d / 4.0) * (1.0 + sp(7.0f / 12.0f) * d * d)
                                                  : q * (1.0 - std::cos(d)) / std::sin(2.0 * d);
        const complex beta = q / (2.0 * std::cos(d));
        const complex gamma = q / (2.0 * std::sin(d));
        Entry en = e > 0 ? Entry{m, alpha, beta, -gamma} : Entry{m, -alpha, beta, gamma};
        if (s < 0) en = {m, -en.a, -en.b, -en.c};
        return en;
    };

    const complex d = half_angle(i);
    const complex s2 = std::sin(2.0 * d), c2 = std::cos(2.0 * d);
    const complex sd = std::sin(d), cd = std::cos(d);
    const complex omc = 2.0 * sd * sd;
    const bool small = std::abs(d) <= 0.08;
    // cos D - cos 2D = 2 sin(3D/2) sin(D/2); 1 - cos D = 2 sin^2(D/2): no cancellation.
    const complex cd_minus_c2 = small ? 2.0 * std::sin(1.5 * d) * std::sin(0.5 * d) : cd - c2;
    const complex one_minus_cd = small ? 2.0 * std::sin(0.5 * d) * std::sin(0.5 * d) : 1.0 - cd;
    const complex q1 = juncq_mod.qsege1(i), q2 = juncq_mod.qsege2(i);
    // x is the ratio of end current to slope per unit ks at a free end, up to sign, which lets a
    // little current flow onto the wire's end cap. With icap = 0 the current there is exactly
    // zero.
    const complex x = icap == 0 ? complex(0.0) : model_data.bi(i) * crnt_mod.xks(i) / 2.0;
    const complex den = c2 - x * s2;
    complex qm = 0.0, qp = 0.0;
    BasisFunction f;
    // qm and qp scale the neighbours' entries at the first and second end. The choice of b and c
    // makes the slope of the segment's own current q1 * qm at its first end and q2 * qp at its
    // second, matching the charge factors across each junction.
    if (!l1.empty() && !l2.empty()) {
        const complex p = q2 * sigma1 - q1 * sigma2;
        const complex big_q = s2 * (sigma1 * sigma2 + q1 * q2) + c2 * p;
        qm = (q2 * omc - sigma2 * s2) / big_q;
        qp = -(q1 * omc + sigma1 * s2) / big_q;
        f.b = (q1 * qm + q2 * qp) * sd / s2;
        f.c = (q1 * qm - q2 * qp) * cd / s2;
        if (small) {
            const complex num = q1 * q2 * 4.0 * sd * sd * cd * one_minus_cd + s2 * p * cd_minus_c2 -
                                s2 * s2 * sigma1 * sigma2;
            f.a = num / (s2 * big_q);
        } else {
            // The constant part a - c is fixed at -1, which sets the scale of the function. For
            // short segments c is close to 1, so the other branch rearranges the numerator to keep
            // a accurate.
            f.a = f.c - 1.0;
        }
    } else if (l1.empty() && !l2.empty()) {
        // With the first end free there are no neighbours to scale there, so qm stays zero and the
        // end condition through x takes the place of the junction condition.
        qp = -(omc + x * s2) / (s2 * (q2 + x * sigma2) + c2 * (x * q2 - sigma2));
        f.b = (sd + q2 * qp * (cd - x * sd)) / den;
        f.c = (cd + q2 * qp * (sd + x * cd)) / den;
        f.a = small ? (cd_minus_c2 + x * s2 + q2 * qp * (sd + x * cd)) / den : f.c - 1.0;
    } else if (!l1.empty() && l2.empty()) {
        qm = (omc + x * s2) / (s2 * (q1 - x * sigma1) + c2 * (sigma1 + x * q1));
        f.b = (q1 * qm * (cd - x * sd) - sd) / den;
        f.c = (cd - q1 * qm * (sd + x * cd)) / den;
        f.a = small ? (cd_minus_c2 + x * s2 - q1 * qm * (sd + x * cd)) / den : f.c - 1.0;
    } else {
        // An isolated segment has a symmetric current, hence b = 0. With x = 0 and d = 0.5, c = 1
        // / 0.8776 = 1.1395 and a = 0.1395, and the current at both ends is a - c + c cos d = 0.
        const complex dd = cd - x * sd;
        f.b = 0.0;
        f.c = 1.0 / dd;
        f.a = small ? (one_minus_cd + x * sd) / dd : f.c - 1.0;
    }
    for (const auto& [s, e] : l1) {
        Entry en = entry(s, e);
        f.first.push_back({en.seg, en.a * qm, en.b * qm, en.c * qm});
    }
    for (const auto& [s, e] : l2) {
        Entry en = entry(s, e);
        f.second.push_back({en.seg, en.a * qp, en.b * qp, en.c * qp});
    }
    return f;
}

void put_entry(int l, int seg, complex a, complex b, complex c) {
    segj_mod.jco(l) = seg;
    segj_mod.ax(l) = a;
    segj_mod.bx(l) = b;
    segj_mod.cx(l) = c;
}

}  // namespace

// Follows the ring of connection codes from one end of i until it comes back to i, collecting each
// segment met and which of its ends touches the junction. Code 0 is a free end, i itself a ground
// connection, and above 80000 a patch; these return no segments. From end 2 of segment 3, code 4
// leads to end 1 of segment 4, whose own code should lead on. Mode 1 or more also compares radii,
// and mode 2 the signs of z.
JunctionList jnfind(int i, int end, int mode) {
    JunctionList l;
    int code = end_code(i, end);
    if (code == 0) return l;
    if (code == i) {
        l.ground_end = true;
        return l;
    }
    if (code > 80000) {
        l.patch_end = true;
        return l;
    }
    int cur_end = end;
    const double bi = model_data.bi(i);
    for (;;) {
        const int j = std::abs(code);
        if (j == i) break;
        // +j meets the other-numbered end of j, -j the same-numbered end.
        const int jend = code > 0 ? -cur_end : cur_end;
        if (static_cast<int>(l.segs.size()) + 1 >= segj_mod.nsjmax)
            junction_error(end, i, " NUMBER OF CONNECTED SEGMENTS EXCEEDS LIMIT OF", true);
        l.segs.push_back(j);
        l.ends.push_back(jend);
        if (mode >= 1 && std::abs(model_data.bi(j) - bi) > sp(0.01f) * bi) l.radius_differs = true;
        if (mode == 2 && model_data.z(i) * model_data.z(j) < 0.0) l.other_side = true;
        code = end_code(j, jend);
        cur_end = jend;
        if (code > 80000)
            junction_error(end, i, " MULTIPLE WIRE JUNCTION AT CONNECTION TO SURFACE PATCH IS NOT", false);
        if (code == 0 || code == j) break;  // a ring broken by the geometry: stop walking it
    }
    return l;
}

// Returns the part of basis function i that lies on segment is, or zeros when the function does
// not reach it. It uses icap = 1, as cabc does for the solved amplitudes, so both work with the
// same functions.
void sbf(int i, int is, complex& a, complex& b, complex& c) {
    const BasisFunction f = basis_function(i, 1);
    a = b = c = 0.0;
    for (const auto* list : {&f.first, &f.second})
        for (const Entry& e : *list)
            if (e.seg == is) {
                a = e.a;
                b = e.b;
                c = e.c;
            }
    if (is == i) {
        // Added rather than assigned, because a ground or patch end has already put the image's
        // contribution on segment i.
        a += f.a;
        b += f.b;
        c += f.c;
    }
}

void tbf(int i, int icap) {
    const BasisFunction f = basis_function(i, icap);
    int l = 0;
    for (const auto* list : {&f.first, &f.second})
        for (const Entry& e : *list) put_entry(++l, e.seg, e.a, e.b, e.c);
    // The segment's own part must stay last: cabc reads entry jsno as the source segment's
    // coefficients.
    put_entry(++l, i, f.a, f.b, f.c);
    segj_mod.jsno = l;
}

// Gathers the coefficients on segment i of every basis function that reaches it: those of its
// neighbours at both ends and its own. This is the transpose of tbf, which lists one function over
// its segments. Images need no entry here, since sbf folds them into the function of i.
void trio(int i) {
    std::vector<int> segs;
    for (int end : {-1, 1}) {
        const JunctionList l = jnfind(i, end, 0);
        segs.insert(segs.end(), l.segs.begin(), l.segs.end());
    }
    segs.push_back(i);
    int l = 0;
    for (int m : segs) {
        complex a, b, c;
        sbf(m, i, a, b, c);
        put_entry(++l, m, a, b, c);
    }
    segj_mod.jsno = l;
}

void xkset() {
    const bool sheaths = zload_sheath.nins > 0 || zload_sheath.ninsf > 0;
    for (int i = 1; i <= model_data.n; ++i) {
        const complex k = model_data.z(i) >= 0.0 ? gnd.k_upper : gnd.k_ground;
        // Stored before the sheath tests, so each segment that fails one keeps the plain wave
        // number of its medium.
        crnt_mod.xks(i) = k;
        if (!sheaths || !zload_sheath.brins.allocated()) continue;
        const double rin = zload_sheath.brins(i), b = model_data.bi(i);
        if (!(rin >= b) || rin <= 0.0) continue;
        const complex kd = (gnd.omega / 2.998e8) * std::sqrt(zload_sheath.ceins(i));
        if (std::abs(k / kd) >= 2.0) {
            const complex x = rin * k;
            complex h0, h1;
            hank12(x, 2, h0, h1);
            crnt_mod.xks(i) = kd * std::sqrt(1.0 + h0 / (std::log(rin / b) * x * h1));
        }
    }
}

void cabc(array1<complex>& cur) {
    const int n = model_data.n;
    for (int i = 1; i <= n; ++i) {
        cur(i) /= gnd.k_upper;
        crnt_mod.aix(i) = crnt_mod.bix(i) = crnt_mod.cix(i) = 0.0;
    }
    auto add_basis = [&](complex amplitude) {
        for (int l = 1; l <= segj_mod.jsno; ++l) {
            const int j = segj_mod.jco(l);
            crnt_mod.aix(j) += amplitude * segj_mod.ax(l);
            crnt_mod.bix(j) += amplitude * segj_mod.bx(l);
            crnt_mod.cix(j) += amplitude * segj_mod.cx(l);
        }
    };
    for (int i = 1; i <= n; ++i) {
        tbf(i, 1);
        add_basis(cur(i));
    }
    // EX type 5 sources: the basis function of the source segment with a free first end.
    for (int s = 1; s <= source_mod.nsorc; ++s) {
        if (source_mod.isortp(s) != 4) continue;
        const int g = static_cast<int>(source_mod.psor1(s) + 0.5);
        const int saved = model_data.icon1(g);
        // Clearing the connection makes the first end look free to tbf, and icap = 0 forces zero
        // current there. The saved code must go back at once, since later functions walk the same
        // ring.
        model_data.icon1(g) = 0;
        tbf(g, 0);
        model_data.icon1(g) = saved;
        const double h = model_data.si(g) / 2.0;
        const complex kh = crnt_mod.xks(g) * h;
        const complex v(source_mod.psor2(s), source_mod.psor3(s));
        const int last = segj_mod.jsno;
        // This is the slope of the source segment's current at its first end, s = -h, divided by
        // k; dividing by it scales the function to the applied voltage.
        const complex w = segj_mod.bx(last) * std::cos(kh) + segj_mod.cx(last) * std::sin(kh);
        const complex amplitude =
            -kJ * v * 0.01666666667 / ((std::log(model_data.si(g) / model_data.bi(g)) - 1.0) * w);
        add_basis(amplitude);
    }
    // At the middle of the segment both the sine and cos - 1 vanish, so a alone is the current
    // there.
    for (int i = 1; i <= n; ++i) cur(i) = crnt_mod.aix(i);
    const int ld = model_data.ld;
    // Each patch's two tangential components grow into x, y and z in the same array, so the loop
    // must run downwards. With two patches, p = 2 reads n+3 and n+4 before p = 1 writes n+1 to
    // n+3. The array needs room for n + 3m values.
    for (int p = model_data.m; p >= 1; --p) {
        const complex c1 = cur(n + 2 * p - 1), c2 = cur(n + 2 * p);
        const int j = ld + 1 - p;
        cur(n + 3 * p - 2) = model_data.t1x(j) * c1 + model_data.t2x(j) * c2;
        cur(n + 3 * p - 1) = model_data.t1y(j) * c1 + model_data.t2y(j) * c2;
        cur(n + 3 * p) = model_data.t1z(j) * c1 + model_data.t2z(j) * c2;
    }
}

}  // namespace qir42
