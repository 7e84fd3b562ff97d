// The command-card handlers: see command_cards.hpp.
#include "qir42/control/command_cards.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/run_files.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/input/geometry.hpp"
#include "qir42/solution/scratch_files.hpp"

namespace qir42 {
namespace {

constexpr int kListing = unit_numbers::listing;

// A new group starts a fresh table: whether the card's kind is not the pending one.
bool starts_group(run_state& s, int code) { return s.pendingaction != code; }

// stop throws, so a caller goes on only when ICASX is 0. Handlers call this before changing the
// settings that the refused card would set.
void refuse_with_ngf(const char* format) {
    if (matpar.ICASX != 0) {
        write(kListing, format);
        stop();
    }
}

// One card can ask for work without end; the frequencies of a sweep and the points of one
// pattern or near-field request are bounded far beyond real work, so a careless card ends
// with its card error before any computation instead of writing the listing for hours.
constexpr std::int64_t kMaxFrequencies = 100'000;
// The limit applies to the product of a card's counts, not to each count.
constexpr std::int64_t kMaxRequestPoints = 10'000'000;

// The points of a grid of the given counts: a count not above 0 asks for none. The
// product is taken in 64 bits and saturated.
std::int64_t point_count(std::initializer_list<int> counts) {
    // Counts of 3 and 4 give 12, and a 0 or negative count makes the product 0. Three counts of
    // 2,000,000,000 overflow 64 bits and give INT64_MAX, which is beyond the limit, instead of a
    // wrapped value that might pass.
    std::int64_t points = 1;
    for (const int c : counts)
        if (__builtin_mul_overflow(points, std::max(c, 0), &points)) points = INT64_MAX;
    return points;
}

// A count equal to the limit passes. Handlers call this before storing the card's values, so a
// refused request leaves no half-set fields behind.
void check_count(const char* routine, const command_card& c, const char* what, std::int64_t count,
                 std::int64_t limit) {
    if (count <= limit) return;
    write_line(kListing, std::string(" ") + routine + ": ERROR IN " + c.mnemonic + " COMMAND - " + what + " " +
                             std::to_string(count) + " IS BEYOND THE LIMIT " + std::to_string(limit));
    stop();
}

// Called after nsorc has been raised and before the entry is written. The count rises by one per
// card, so one doubling is enough: entry 201 takes a table of 200 to 400.
void grow_sources() {
    auto& sm = source_mod;
    if (sm.nsorc > sm.nsomax) realloc_source_dat(2 * sm.nsomax);
}

}  // namespace

// EX -> a source entry; voltage, plane wave, current element or current source.
void rsetex(const command_card& c, run_state& s) {
    auto& sm = source_mod;
    // The first EX after another kind of card restarts the table at entry 1, and old entries are
    // overwritten as cards arrive. An EX directly after an EX appends.
    if (starts_group(s, pending::sources)) {
        s.normflag = 0;
        s.pendingaction = pending::sources;
        sm.ncursorc = 0;
        lower_level(s, 3);
        sm.nsorc = 1;
    } else {
        sm.nsorc += 1;
    }
    // The first allocation has to come before the growth step, since doubling a size of 0 would
    // still give 0.
    if (sm.nsomax < 1) alloc_source_dat(200);
    grow_sources();
    // Currents computed for the former sources no longer apply, whether the card starts a group or
    // extends one.
    netcx.currentsvalid = 0;
    s.lastextype = c.i1;
    const int k = sm.nsorc;
    switch (c.i1) {
        case 0:
        case 5:
        case 6: {
            // The card's type is not the stored one: 0 becomes 1, 5 becomes 4 and 6 becomes 5. The
            // plane waves below share the stored type 2, and card type 4 is stored as 3.
            sm.isortp(k) = c.i1 == 0 ? 1 : c.i1 == 5 ? 4 : 5;
            if (c.i1 == 6) sm.ncursorc += 1;
            sm.psor1(k) = isegno(c.i2, c.i3);
            sm.psor2(k) = c.f1;
            sm.psor3(k) = c.f2;
            // A source given as zero gets a real part of 1. The test is on the squared magnitude,
            // so F1 = 0 with F2 = 1 is kept as it is.
            if (c.f1 * c.f1 + c.f2 * c.f2 < sp(1e-37f)) sm.psor2(k) = 1.0;
            zpsav.znorm = c.f3;
            // Only the units digit of I4 counts, so 11 gives 1. Each card of these types
            // overwrites the flag and znorm, so the last one in a group decides; rsetfr reads the
            // flag later.
            s.normflag = c.i4 % 10;
            // These sources have no incidence angles to step, so counts left by an earlier
            // plane-wave card are set back to a single pass.
            sm.nthinc = 1;
            sm.nphinc = 1;
            break;
        }
        case 1:
        case 2:
        case 3:
            sm.isortp(k) = 2;
            sm.psor1(k) = c.f1;
            sm.psor2(k) = c.f2;
            sm.psor3(k) = c.f3;
            // F7 left blank or zero stands for a factor of 1.
            sm.psor4(k) = std::abs(c.f7) <= sp(1e-25f) ? 1.0 : c.f7;
            // Type 1 drops F6, type 2 keeps its sign and type 3 reverses it: F6 = 0.5 is stored as
            // 0, 0.5 or -0.5. This sign is what still tells types 2 and 3 apart once isortp is 2
            // for both.
            sm.psor5(k) = c.i1 == 1 ? 0.0 : c.i1 == 2 ? c.f6 : -c.f6;
            // A step count below 1 still makes the one pass of the given direction.
            sm.nthinc = c.i2 < 1 ? 1 : c.i2;
            sm.nphinc = c.i3 < 1 ? 1 : c.i3;
            sm.dthinc = c.f4;
            sm.dphinc = c.f5;
            // Remembers which entry the step counts and increments belong to; a later plane-wave
            // card in the group takes this over.
            sm.nscinc = k;
            break;
        case 4:
            sm.isortp(k) = 3;
            sm.psor1(k) = c.f1;
            sm.psor2(k) = c.f2;
            sm.psor3(k) = c.f3;
            sm.psor4(k) = c.f4;
            sm.psor5(k) = c.f5;
            sm.psor6(k) = c.f6;
            sm.nthinc = 1;
            sm.nphinc = 1;
            break;
        default:
            write(kListing, "(' RSETEX: ERROR IN EX COMMAND - EXCITATION TYPE',I5,' IS', ' INVALID')", c.i1);
            stop();
    }
}

// NT, TL -> a two-port or transmission-line entry.
void rsetnt(const command_card& c, run_state& s) {
    auto& nd = network_def;
    // Done before the group test, because the doubling further down needs a size above 0 to start
    // from.
    if (nd.netmx < 1) alloc_network_def(200);
    if (starts_group(s, pending::networks)) {
        nd.nonet = 0;
        s.pendingaction = pending::networks;
        netcx.currentsvalid = 0;
        lower_level(s, 3);
        // An I1 of -1 on the first card of a group empties the table. The group is pending from
        // then on, so the next NT or TL appends and raises the count from 0 to 1.
        if (c.i1 == -1) return;
        nd.nonet = 1;
    } else {
        nd.nonet += 1;
        // The tables grow before entry k is written, so k is within them below.
        if (nd.nonet > nd.netmx) realloc_network_def(2 * nd.netmx);
    }
    const int k = nd.nonet;
    nd.iseg1(k) = isegno(c.i1, c.i2);
    nd.iseg2(k) = isegno(c.i3, c.i4);
    if (c.mnemonic == "NT") {
        nd.yn11(k) = complex(c.f1, c.f2);
        nd.yn12(k) = complex(c.f3, c.f4);
        nd.yn22(k) = complex(c.f5, c.f6);
        nd.netyp(k) = 1;
        return;
    }
    // The sign of F1 selects the line type and the magnitude is the stored impedance: 50 gives
    // type 2 and -50 gives type 3, both with 50.
    nd.netyp(k) = c.f1 >= 0.0 ? 2 : 3;
    nd.tlzch(k) = std::abs(c.f1);
    // A length of zero asks for the straight distance between the two segments' coordinates, so
    // differences of 3, 4 and 0 give 5. It uses the segment numbers set above and the geometry as
    // it stands when the card is read.
    if (std::abs(c.f2) < sp(1e-20f)) {
        const auto& md = model_data;
        const int a = nd.iseg1(k), b = nd.iseg2(k);
        const double dx = md.x(b) - md.x(a), dy = md.y(b) - md.y(a), dz = md.z(b) - md.z(a);
        nd.tllen(k) = std::sqrt(dx * dx + dy * dy + dz * dz);
    } else {
        nd.tllen(k) = c.f2;
    }
    nd.tlyt1(k) = complex(c.f3, c.f4);
    nd.tlyt2(k) = complex(c.f5, c.f6);
}

// IS -> a sheath entry.
void rsetis(const command_card& c, run_state& s) {
    auto& zs = zload_sheath;
    if (zs.maxis < 1) alloc_sheath_data(50);
    if (starts_group(s, pending::sheaths)) {
        zs.nins = 0;
        s.pendingaction = pending::sheaths;
        lower_level(s, 2);
        // As with networks, -1 clears the table only on the first card of a group, and the card
        // after it becomes entry 1.
        if (c.i1 == -1) return;
        zs.nins = 1;
    } else {
        zs.nins += 1;
        if (zs.nins > zs.maxis) realloc_sheath_data(2 * zs.maxis);
    }
    const int k = zs.nins;
    zs.intag(k) = c.i2;
    zs.intagf(k) = c.i3;
    // A last segment of 0 means the range is the first one alone: I3 = 5 with I4 = 0 is stored as
    // 5 to 5.
    zs.intagt(k) = c.i4 == 0 ? c.i3 : c.i4;
    // The test reads the card's own I4, so a 0 there is not taken for a reversed range. I3 = 5
    // with I4 = 3 ends the run.
    if (c.i4 != 0 && c.i3 > c.i4) {
        write(
            kListing,
            "(///,10X,'RSETIS: DATA FAULT ON IS COMMAND NO.',I5,5X,     'ITAG STEP1=',I5,'  IS GREATER THAN "
            "ITAG STEP2=',I5)",
            k, c.i3, c.i4);
        stop();
    }
    zs.epsin(k) = c.f1;
    zs.sigin(k) = c.f2;
    zs.radin(k) = c.f3;
}

// LD -> a load entry.
void rsetld(const command_card& c, run_state& s) {
    auto& zs = zload_sheath;
    // The load table starts at 200 entries and doubles when full; this first allocation gives the
    // doubling a size to work from.
    if (zs.maxload < 1) alloc_zload_data(200);
    if (starts_group(s, pending::loads)) {
        zs.nload = 0;
        s.pendingaction = pending::loads;
        lower_level(s, 2);
        // Clears the loads without adding one. The pending kind is already set, so a following LD
        // appends to the empty table.
        if (c.i1 == -1) return;
        zs.nload = 1;
    } else {
        zs.nload += 1;
        if (zs.nload > zs.maxload) realloc_zload_data(2 * zs.maxload);
    }
    const int k = zs.nload;
    zs.ldtyp(k) = c.i1;
    zs.ldtag(k) = c.i2;
    zs.ldtagf(k) = c.i3;
    // Same range rule as rsetis: 0 repeats the first value, and only a nonzero I4 below I3 is
    // refused.
    zs.ldtagt(k) = c.i4 == 0 ? c.i3 : c.i4;
    if (c.i4 != 0 && c.i3 > c.i4) {
        write(
            kListing,
            "(///,10X,'RSETLD: DATA FAULT ON LD COMMAND NO.',I5,5X,     'ITAG STEP1=',I5,'  IS GREATER THAN "
            "ITAG STEP2=',I5)",
            k, c.i3, c.i4);
        stop();
    }
    zs.zlr(k) = c.f1;
    zs.zli(k) = c.f2;
    zs.zlc(k) = c.f3;
}

// GN -> ground type, constants, radial screen or cliff, table-file name.
void rsetgn(const command_card& c, run_state& s) {
    // Compares with the type still in force, so it has to stand before ground_type is overwritten
    // below. A generation of 0 marks the ground file's data as not current for the new type.
    if (c.i1 != gnd.ground_type) gndfil.file_generation = 0;
    s.pendingaction = pending::ground;
    refuse_with_ngf("(/,' RSETGN: ERROR - GN COMMAND IS NOT ALLOWED WITH N.G.F.')");
    lower_level(s, 2);
    // Puts the ground back to type 0 without radials and sets the flag to 1; the constants stored
    // by an earlier GN stay but are not touched here.
    if (c.i1 == -1) {
        gnd.radial_count = 0;
        gnd.ground_type = 0;
        gnd.ground_flag = 1;
        return;
    }
    setgn.epsr_ground = c.f1;
    setgn.sigma_ground = c.f2;
    gnd.ground_type = c.i1;
    gnd.ground_flag = 2;
    gnd.radial_count = c.i2;
    // I2 decides how the remaining numbers are read. Without radials F3 to F6 describe a second
    // medium; with radials F3 and F4 are the screen's length and wire radius.
    if (c.i2 < 1) {
        // With F3 at or near zero the second medium's values and option are left as they were.
        if (c.f3 > sp(1e-20f)) {
            gnd.second_epsr = c.f3;
            gnd.second_sigma = c.f4;
            gnd.second_edge = c.f5;
            gnd.second_depth = c.f6;
            gnd.second_option = 1;
        }
        // A name on the card wins and resets the generation, even when the type is unchanged.
        // Otherwise types 2 and 3 get their default file names and other types an empty one.
        std::string name = c.text.str();
        if (c.text.blank()) {
            name = c.i1 == 2 ? "SOMD.QIR" : c.i1 == 3 ? "SOMGN3D.QIR" : "";
        } else {
            gndfil.file_generation = 0;
        }
        gndfil.base_name = name;
        return;
    }
    // The radial screen is accepted for types up to 1; a higher type falls through to the message
    // and the stop.
    if (c.i1 <= 1) {
        gnd.radial_length = c.f3;
        gnd.radial_radius = c.f4;
        return;
    }
    write(kListing,
          "(' RSETGN: RADIAL WIRE G. S. APPROXIMATION MAY NOT BE USED',' WITH SOMMERFELD GROUND OPTION')");
    stop();
}

namespace {
// PT and PQ share their rule on their own four members.
void print_group(const command_card& c, int& flag, int& tag, int& first, int& last) {
    first = c.i3;
    // With I3 = 0 the flag becomes -2, unless I1 is -1, which is kept. So I1 = 0 with I3 = 0 gives
    // -2, while I1 = 0, I3 = 4 and I4 = 0 gives flag 0 and the range 4 to 4.
    flag = (c.i3 != 0 || c.i1 == -1) ? c.i1 : -2;
    last = c.i4 == 0 ? c.i3 : c.i4;
    tag = c.i2;
}
}  // namespace

void rsetpt(const command_card& c) {
    print_group(c, ptcont.curflag, ptcont.curtag, ptcont.curfirst, ptcont.curlast);
}

void rsetpq(const command_card& c) {
    print_group(c, ptcont.chgflag, ptcont.chgtag, ptcont.chgfirst, ptcont.chglast);
}

// PL -> plot file on or off; the file opens on the first PL of a name.
void rsetpl(const command_card& c, run_state& s) {
    s.pendingaction = pending::none;
    if (c.i1 != 0) {
        // Only the switch is cleared. The unit stays open, so a later PL of the same name carries
        // on in the same file.
        outfil.ploton = 0;
        return;
    }
    outfil.ploton = 1;
    outfil.plotunit = unit_numbers::plot;
    // A PL without a name, once a name has been set, just turns plotting on again and leaves the
    // file alone.
    if (!outfil.plotname.blank() && c.text.blank()) return;
    outfil.plotname = c.text.blank() ? std::string("PLFIL.QIR") : c.text.str();
    const std::string path = outfil.plotname.trimmed();
    // Opening the file that is already open on the unit goes on writing it, as a later
    // structure's PL of the same name would otherwise truncate the blocks written so far.
    static std::string open_path;
    // Both tests are needed: the static path outlives the unit, so after the unit has been closed
    // the same name has to be opened again.
    if (units().is_open(unit_numbers::plot) && path == open_path) return;
    // The plot file never takes the place of another file of the run, and is never
    // opened through a link (one planted in a shared directory would aim it elsewhere).
    const std::string kind = own_file_kind(path);
    if (!kind.empty() && kind != "the plot file")
        throw failed_run("qir42: the plot file may not be called " + path + ": that is " + kind + " of the run");
    if (is_protected_run_file(path))
        throw failed_run("qir42: the plot file may not be called " + path + ": that is the run's deck or listing");
    if (!units().open_output_file(unit_numbers::plot, path, true)) {
        // Building the message can change errno, so it is copied first. ELOOP and EINVAL are what
        // the no_links open gives for a link and for something that is not a regular file.
        const int error = errno;
        const std::string why = error == ELOOP    ? "it is a symbolic link"
                                : error == EINVAL ? "it is not a regular file"
                                                  : std::strerror(error);
        throw failed_run("qir42: cannot open the plot file " + path + ": " + why);
    }
    // Set only after a successful open, so a refused name is never taken for the open file.
    open_path = path;
}

// UM -> the upper medium.
void rsetum(const command_card& c, run_state& s) {
    refuse_with_ngf("(/,' RSETUM: ERROR - UM COMMAND IS NOT ALLOWED WITH N.G.F.')");
    // F1 = 0 selects the values 1 and 0, and F2 is then ignored.
    if (c.f1 == 0.0) {
        setgn.epsr_upper = 1.0;
        setgn.sigma_upper = 0.0;
    } else {
        setgn.epsr_upper = c.f1;
        setgn.sigma_upper = c.f2;
    }
    lower_level(s, 2);
    s.pendingaction = pending::none;
}

namespace {
// Looks at the kind pending before the present card, so callers run it before they set
// pendingaction to their own.
void multiple_frequency_note(const run_state& s) {
    if ((s.pendingaction == pending::near_grid || s.pendingaction == pending::near_line) &&
        frqdat.freqcount != 1)
        write(kListing,
              "(///,' WHEN MULTIPLE FREQUENCIES ARE REQUESTED, ONLY ONE',  ' NEAR FIELD REQUEST CAN BE USED "
              "-',/,' LAST REQUEST READ IS',    ' USED')");
}

void near_params(const command_card& c) {
    const double f[6] = {c.f1, c.f2, c.f3, c.f4, c.f5, c.f6};
    for (int k = 0; k < 6; ++k) nfdat.near_params[k] = f[k];
}
}  // namespace

// NE, NH -> a grid near-field request.
void rsetnf(const command_card& c, run_state& s) {
    // Checks the product of the three counts first: 1000 by 1000 by 10 is just accepted, 1000 by
    // 1000 by 11 is not.
    check_count("RSETNF", c, "POINT COUNT", point_count({c.i2, c.i3, c.i4}), kMaxRequestPoints);
    nfdat.near_field = c.mnemonic == "NE" ? 0 : 1;
    multiple_frequency_note(s);
    near_params(c);
    nfdat.near_kind = c.i1;
    nfdat.near_count[0] = c.i2;
    nfdat.near_count[1] = c.i3;
    nfdat.near_count[2] = c.i4;
    s.pendingaction = pending::near_grid;
}

// LE, LH -> a line near-field request; consecutive line cards keep their running sums.
void rsetnl(const command_card& c, run_state& s) {
    check_count("RSETNL", c, "POINT COUNT", point_count({c.i2}), kMaxRequestPoints);
    nfdat.near_field = c.mnemonic == "LE" ? 0 : 1;
    // The sums restart unless the card directly continues a line request, and an I1 of -1 restarts
    // them even then. This reads the former pendingaction, which is overwritten at the end.
    if (s.pendingaction != pending::near_line || c.i1 == -1) {
        nfdat.line_sum_e = 0.0;
        nfdat.line_sum_h = 0.0;
    }
    multiple_frequency_note(s);
    near_params(c);
    nfdat.near_count[0] = c.i2;
    // Set to 2 whatever the card's I1 says. Only the first count is written, so the other two keep
    // what an earlier grid request left.
    nfdat.near_kind = 2;
    s.pendingaction = pending::near_line;
}

// RP -> the radiation-pattern request.
void rsetrp(const command_card& c, run_state& s) {
    check_count("RSETRP", c, "POINT COUNT", point_count({c.i2, c.i3}), kMaxRequestPoints);
    auto& r = rpdat;
    // A blank count means one angle. The check above sees it as 0 points, which passes.
    r.theta_count = c.i2 == 0 ? 1 : c.i2;
    r.phi_count = c.i3 == 0 ? 1 : c.i3;
    gnd.pattern_mode = c.i1;
    const int i4 = c.i4;
    r.gain_axes = i4 / 1000 != 0 ? 1 : 0;
    // I4 is read digit by digit with integer division. For 1211, 12 - 10 gives a norm_mode of 2,
    // the tens give a directive_flag of 1 and the units an average_mode of 1; a nonzero thousands
    // part sets gain_axes to 1.
    r.norm_mode = i4 / 100 - (i4 / 1000) * 10;
    r.directive_flag = (i4 / 10 - (i4 / 100) * 10) != 0 ? 1 : 0;
    r.average_mode = i4 - (i4 / 10) * 10;
    // An average needs at least two angles each way, and mode 1 has none, so the request is
    // dropped without a message.
    if (r.theta_count < 2 || r.phi_count < 2 || c.i1 == 1) r.average_mode = 0;
    r.theta_first = c.f1;
    r.phi_first = c.f2;
    r.theta_step = c.f3;
    r.phi_step = c.f4;
    r.pattern_range = c.f5;
    r.norm_gain = c.f6;
    s.pendingaction = pending::pattern;
}

// Changes nothing; it only tells whether a plain XQ adds nothing to the pending work. That is so
// after a pattern request, or at a single frequency when the pending code is above currents_only.
bool xq_ignored(const command_card& c, const run_state& s) {
    return c.i1 == 0 && (s.pendingaction == pending::pattern ||
                         (frqdat.freqcount == 1 && s.pendingaction > pending::currents_only));
}

// XQ -> currents only (I1 = 0) or a standard pattern cut.
void rsetxq(const command_card& c, run_state& s) {
    if (c.i1 == 0) {
        // The pending codes are compared by size, so their numeric order matters: a code up to
        // currents_only becomes that, and a higher one becomes execute.
        s.pendingaction =
            s.pendingaction <= pending::currents_only ? pending::currents_only : pending::execute;
        return;
    }
    auto& r = rpdat;
    // Theta runs from 0 to 90 in steps of 1, which makes 91 angles. I1 = 2 puts the cut at phi 90,
    // I1 = 3 makes two cuts at 0 and 90, and other nonzero values give phi 0.
    r.theta_first = 0.0;
    r.theta_step = 1.0;
    r.theta_count = 91;
    r.phi_first = c.i1 == 2 ? 90.0 : 0.0;
    r.phi_step = c.i1 == 3 ? 90.0 : 0.0;
    r.phi_count = c.i1 == 3 ? 2 : 1;
    r.pattern_range = 0.0;
    r.directive_flag = r.average_mode = r.norm_mode = r.gain_axes = 0;
    gnd.pattern_mode = 0;
}

// FR -> the frequency request.
void rsetfr(const command_card& c, run_state& s) {
    refuse_with_ngf("(/,' RSETFR: ERROR - FR COMMAND IS NOT ALLOWED WITH N.G.F.')");
    // The count is checked as given, and a 0 is turned into one frequency afterwards.
    check_count("RSETFR", c, "FREQUENCY COUNT", c.i2, kMaxFrequencies);
    frqdat.freqstart = c.f1;
    frqdat.freqstep = c.f2;
    frqdat.freqkind = c.i1;
    frqdat.freqcount = c.i2 == 0 ? 1 : c.i2;
    // With a normflag of 1 the value held in znorm does not carry over to the new frequency
    // request.
    if (s.normflag == 1) zpsav.znorm = 0.0;
    s.pendingaction = pending::none;
    // Assigned directly, where the other cards go through lower_level with 2 or 3.
    s.runlevel = 1;
}

void rsetjn(const command_card& c, run_state& s) {
    // I1 = 0 selects option 2, and any other value selects option 1.
    setjn.junctionopt = c.i1 == 0 ? 2 : 1;
    lower_level(s, 2);
    s.pendingaction = pending::none;
}

void rsetgd(const command_card& c, run_state& s) {
    // Fills the same second-medium fields as GN, but from F1 to F4, and takes the option from I1
    // instead of setting it to 1. It does not call lower_level.
    gnd.second_option = c.i1;
    gnd.second_epsr = c.f1;
    gnd.second_sigma = c.f2;
    gnd.second_edge = c.f3;
    gnd.second_depth = c.f4;
    s.pendingaction = pending::ground;
}

void rsetvc(const command_card& c, run_state& s) {
    lower_level(s, 2);
    s.pendingaction = pending::none;
    // Only I1 = 1 gives model 0; every other value, a blank included, gives 1.
    vlcapc.capmodel = c.i1 == 1 ? 0 : 1;
}

void rsetcp(const command_card& c, run_state& s) {
    // I1 and I2 name the first tag and segment, I3 and I4 the second. They are stored as read,
    // without a look at the geometry, and the request is left pending.
    cppram.cptag1 = c.i1;
    cppram.cpseg1 = c.i2;
    cppram.cptag2 = c.i3;
    cppram.cpseg2 = c.i4;
    s.pendingaction = pending::coupling;
}

}  // namespace qir42
