// Segment loads: see loads.hpp.
#include "qir42/solution/loads.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/data_modules.hpp"

namespace qir42 {
namespace {

// Turns the load table into one normalised impedance per segment in zload_sheath.zarray and lists
// each entry as it goes. load clears the new segments' values, then for each entry checks the
// type, resolves the tag or range to segment numbers, adds the impedance to those segments and
// prints a row through prnt. Wire entries get their impedance from zint, which picks one of three
// forms of the Kelvin function ratio by the size of its argument. Because values accumulate, the
// clearing has to come first and the copy to the other symmetry cells last.
constexpr int kListing = unit_numbers::listing;
const complex kJ(0.0, 1.0);

// Indexed by the load type 0 to 5, so the order must match the cases of the switch in load.
const char* const kTypeText[6] = {
    " SERIES ", "PARALLEL", " SERIES (PER METER) ", "PARALLEL (PER METER)", "FIXED IMPEDANCE ", "  WIRE  "};

// A zero R, L or C in the table means the element is absent; testing this first keeps the
// reciprocals in load from dividing by zero.
bool present(double v) { return std::abs(v) > sp(1e-20f); }

// Sum of c[i] * t^i for the coefficients given (single-precision values).
double poly(const float* c, int count, double t) {
    // Horner's scheme from the highest coefficient down: for c = {1, -64} and t = 0.5, s goes from
    // -64 to -31.
    double s = 0.0;
    for (int i = count - 1; i >= 0; --i) s = s * t + sp(c[i]);
    return s;
}

// (ber x + j bei x) / (ber' x + j bei' x) by the polynomials in (x/8)^4 for x <= 8.
complex kelvin_ratio_small(double x) {
    // ber x, bei x / (x/8)^2, ber' x / (x (x/8)^2), bei' x / x: polynomials in t = (x/8)^4.
    static const float ber[] = {1.0f,        -64.0f,       113.77777774f, -32.36345652f,
                                2.64191397f, -0.08349609f, 0.00122552f,   -0.00000901f};
    static const float bei[] = {16.0f,       -113.77777774f, 72.81777742f, -10.56765779f,
                                0.52185615f, -0.01103667f,   0.00011346f};
    static const float berp[] = {-4.0f,        14.22222222f, -6.06814810f, 0.66047849f,
                                 -0.02609253f, 0.00045957f,  -0.00000394f};
    static const float beip[] = {0.5f,        -10.66666666f, 11.37777772f, -2.31167514f,
                                 0.14677204f, -0.00379386f,  0.00004609f};
    // For x up to 8 both y and t stay within 0 to 1, the range the polynomials are meant for.
    const double y = (x / 8.0) * (x / 8.0), t = y * y;
    const complex num(poly(ber, 8, t), y * poly(bei, 7, t));
    // Both parts carry a factor x, so x must be greater than 0. For small x the ratio tends to 1 /
    // (j x / 2).
    const complex den(x * y * poly(berp, 7, t), x * poly(beip, 7, t));
    return num / den;
}

// The same ratio by the asymptotic forms for 8 < x <= 110.
complex kelvin_ratio_large(double x) {
    static const complex theta[7] = {{0.0, sp(-0.3926991f)},          {sp(0.0110486f), sp(-0.0110485f)},
                                     {0.0, sp(-0.0009765f)},          {sp(-0.0000906f), sp(-0.0000901f)},
                                     {sp(-0.0000252f), 0.0},          {sp(-0.0000034f), sp(0.0000051f)},
                                     {sp(0.0000006f), sp(0.0000019f)}};
    static const complex phi[7] = {{sp(0.7071068f), sp(0.7071068f)},  {sp(-0.0625001f), sp(-0.0000001f)},
                                   {sp(-0.0013813f), sp(0.0013811f)}, {sp(0.0000005f), sp(0.0002452f)},
                                   {sp(0.0000346f), sp(0.0000338f)},  {sp(0.0000117f), sp(-0.0000024f)},
                                   {sp(0.0000016f), sp(-0.0000032f)}};
    auto eval = [](const complex* c, double d) {
        complex s = 0.0;
        for (int i = 6; i >= 0; --i) s = s * d + c[i];
        return s;
    };
    const double d = 8.0 / x;
    const complex a(1.0, 1.0);
    // f decays as exp(-x / sqrt 2) while g grows as exp(x / sqrt 2), so the terms in fp matter
    // less and less as x rises.
    const complex f = std::sqrt(1.5707963 / x) * std::exp(-a * x * 0.70710678 + eval(theta, -d));
    const complex g = std::exp(a * x * 0.70710678 + eval(theta, d)) / std::sqrt(6.2831853071796 * x);
    const complex fp = f / 3.1415926;
    return (g + kJ * fp) / (g * eval(phi, d) - kJ * fp * eval(phi, -d));
}

// The five-character location field of an integer (blank when zero).
std::string field5(int v) { return v == 0 ? std::string(5, ' ') : edit_integer(v, 5); }

std::string field13(double v) {
    return std::abs(v) > sp(1e-30f) ? edit_exponent(v, 13, 4, 0, 1) : std::string(13, ' ');
}

[[noreturn]] void fail(std::string_view format) {
    write(kListing, format);
    stop();
}

}  // namespace

complex zint(double sigl, double rmu, double rolam) {
    // With rmu = 1, sigl = 5.8e7 and rolam = 1e-4, x is about 37 and the asymptotic form is used;
    // ten times the radius gives about 371 and the constant below.
    const double x = std::sqrt(rmu * 2368.705 * sigl) * rolam;
    complex b;
    if (x <= 8.0) {
        b = kelvin_ratio_small(x);
    } else if (x <= 110.0) {
        b = kelvin_ratio_large(x);
    } else {
        // This is the limit of kelvin_ratio_large: with f gone and d near 0 the ratio is 1 /
        // phi[0] = 1 / (0.7071 + 0.7071j). It also avoids the growing exponential.
        b = complex(0.70710678, -0.70710678);
    }
    // For small x this reduces to 1 / (pi * sigl * rolam^2), the direct-current resistance of the
    // wire.
    return kJ * std::sqrt(60.0 * rmu / sigl) * b / rolam;
}

void prnt(int itag, int ifrom, int ithru, double r, double l, double c, double zre, double zim, double sigma,
          std::string_view text) {
    // Fields that stay blank keep their width, so later columns do not shift. Locations (0, 0, 0)
    // print ALL, (0, 3, 7) print a blank tag with 3 and 7, and (5, 0, 0) print only the tag.
    std::string loc[3] = {std::string(5, ' '), std::string(5, ' '), std::string(5, ' ')};
    if (itag != 0) {
        loc[0] = field5(itag);
    } else if (ifrom == 0 && ithru == 0) {
        loc[0] = "  ALL";
    }
    if (ifrom != 0) loc[1] = field5(ifrom);
    if (ithru != 0) loc[2] = field5(ithru);
    write(kListing, "(/,3X,3A,3X,6A,3X,A)", loc[0], loc[1], loc[2], field13(r), field13(l), field13(c),
          field13(zre), field13(zim), field13(sigma), text);
}

void load(double fmhz, const gnd_block& g) {
    auto& zs = zload_sheath;
    const auto& md = model_data;
    write(kListing,
          "(//,7X,'LOCATION',10X,'RESISTANCE',3X,'INDUCTANCE',2X,'CAPACITANCE',7X,'IMPEDANCE (OHMS)',5X,"
          "'CONDUCTIVITY',4X,'TYPE',/,4X,'ITAG',' FROM THRU',10X,'OHMS',8X,'HENRYS',7X,'FARADS',8X,"
          "'REAL',6X,'IMAGINARY',4X,'MHOS/METER')");
    const double w = constn.twopi * fmhz * 1e6;
    const double lambda = 2.998e8 / (fmhz * 1e6);
    // Segments before first_new belong to the N.G.F. section; their loads are neither cleared here
    // nor open to change by an entry.
    const int first_new = md.n2 > 0 ? md.n2 : md.n1 + 1;
    if (!zs.zarray.allocated() || zs.zarray.size() < md.n)
        realloc_zarray(md.n,
                       zs.zarray.allocated() ? std::min<int>(md.n1, static_cast<int>(zs.zarray.size())) : 0);
    for (int i = first_new; i <= md.n; ++i) zs.zarray(i) = 0.0;
    bool twice = false;
    for (int e = 1; e <= zs.nload; ++e) {
        const int type = zs.ldtyp(e);
        if (type < 0 || type > 5) {
            write(kListing, "(/,10X,'LOAD: IMPROPER LOAD TYPE CHOSEN, REQUESTED TYPE',' IS ',I3)", type);
            stop();
        }
        const double r = zs.zlr(e), l = zs.zli(e), c = zs.zlc(e);
        // A wire without conductivity has no internal impedance: zint would divide by 0.
        if (type == 5 && !(r > 0.0)) {
            // The negated comparison also stops on a NaN conductivity.
            write(kListing, "(' LOAD: ERROR - WIRE CONDUCTIVITY MUST BE POSITIVE, LD COMMAND NO.',I5)", e);
            stop();
        }
        const int tag = zs.ldtag(e);
        std::vector<int> segments;
        if (tag == 0) {
            // Without a tag the limits are absolute segment numbers, and a zero limit means the
            // first new or the last segment: 3 and 0 with n = 10 load segments 3 to 10.
            const int f = zs.ldtagf(e) == 0 ? first_new : zs.ldtagf(e);
            const int t = zs.ldtagt(e) == 0 ? md.n : zs.ldtagt(e);
            if (f <= md.n1)
                fail("(' LOAD: ERROR - LOADING MAY NOT BE ADDED TO SEGMENTS IN',' N.G.F. SECTION')");
            if (t > md.n || f > t) fail("(' LOAD: ERROR IN SPECIFYING LOADED SEGMENTS')");
            for (int j = f; j <= t; ++j) segments.push_back(j);
        } else {
            // With a tag the limits count only the segments that carry it: if segments 10 to 14
            // have the tag, limits 2 and 3 select 11 and 12. A zero first limit takes them all,
            // whatever the second is.
            int count = 0;
            bool found = false;
            for (int j = first_new; j <= md.n; ++j) {
                if (md.itag(j) != tag) continue;
                found = true;
                ++count;
                if (zs.ldtagf(e) == 0 || (count >= zs.ldtagf(e) && count <= zs.ldtagt(e)))
                    segments.push_back(j);
            }
            if (!found) {
                write(kListing, "(/,10X,'LOAD: LD COMMAND ERROR, NO SEGMENT HAS A TAG NO.= ',I5)", tag);
                stop();
            }
        }
        for (const int j : segments) {
            const double d = md.si(j);
            complex z;
            switch (type) {
                case 0:
                    z = complex(r, w * l);
                    if (present(c)) z += 1.0 / (kJ * w * c);
                    break;
                case 1: {
                    // Parallel branches add as admittances, so an absent L or R must be skipped as
                    // an open branch rather than entered as zero ohms.
                    complex y = kJ * w * c;
                    if (present(l)) y += 1.0 / (kJ * w * l);
                    if (present(r)) y += 1.0 / r;
                    z = 1.0 / y;
                    break;
                }
                case 2:
                    // Each per-meter value is multiplied by the segment length before the elements
                    // are combined, so 10 ohms per meter on a 0.5 m segment gives 5 ohms.
                    z = complex(r, w * l) * d;
                    if (present(c)) z += 1.0 / (kJ * w * c * d);
                    break;
                case 3: {
                    complex y = kJ * w * c * d;
                    if (present(l)) y += 1.0 / (kJ * w * l * d);
                    if (present(r)) y += 1.0 / (r * d);
                    z = 1.0 / y;
                    break;
                }
                case 4:
                    // Here l is already a reactance in ohms, so it is not multiplied by w and the
                    // impedance is the same at every frequency.
                    z = complex(r, l);
                    break;
                default:
                    // Only type 5 gets here. r is the conductivity and l the relative
                    // permeability, with 0 read as 1. zint works in wavelengths, hence the factor
                    // d / lambda for the segment's share.
                    z = zint(r * lambda, l == 0.0 ? 1.0 : l, md.bi(j) / lambda) * d / lambda;
                    break;
            }
            // Tested before the addition: a value already present can only come from an earlier
            // entry.
            if (std::abs(zs.zarray(j).real()) + std::abs(zs.zarray(j).imag()) > sp(1e-20f)) twice = true;
            zs.zarray(j) += z / (g.k_upper * d);
        }
        if (type <= 3) {
            prnt(tag, zs.ldtagf(e), zs.ldtagt(e), r, l, c, 0.0, 0.0, 0.0, kTypeText[type]);
        } else if (type == 4) {
            // r and l go to the impedance columns because for this type they are the real and
            // imaginary parts.
            prnt(tag, zs.ldtagf(e), zs.ldtagt(e), 0.0, 0.0, 0.0, r, l, 0.0, kTypeText[type]);
        } else {
            prnt(tag, zs.ldtagf(e), zs.ldtagt(e), 0.0, 0.0, 0.0, 0.0, 0.0, r, kTypeText[type]);
        }
    }
    if (twice)
        write(kListing,
              "(/,10X,'NOTE: SOME OF THE ABOVE SEGMENTS HAVE BEEN',' LOADED TWICE - IMPEDANCES ADDED')");
    // With no N.G.F. segments or patches and more than one symmetry cell, the first cell's loads
    // overwrite those of the others. For np = 4 and n = 12, segment 2 is copied to 6 and 10.
    if (md.n1 + 2 * md.m1 < 1 && md.np > 0 && md.n / md.np != 1) {
        const int cells = md.n / md.np;
        for (int i = 1; i <= md.np; ++i)
            for (int c = 2; c <= cells; ++c) zs.zarray(i + (c - 1) * md.np) = zs.zarray(i);
    }
}

}  // namespace qir42
