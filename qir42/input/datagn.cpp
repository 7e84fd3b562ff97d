// datagn: the geometry section of a structure, from its first card to GE.
#include <cmath>
#include <string>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/saturate.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/input/card_reader.hpp"
#include "qir42/input/geometry.hpp"
#include "qir42/solution/ngf_file.hpp"

namespace qir42 {

namespace {

// Every card handler works on these shared globals, so cards take effect in deck order. Until the
// section ends, a segment's first end is in md.x, md.y, md.z and its second end in md2.x2, md2.y2,
// md2.z2.
model_data_module& md = model_data;
model_data2_module& md2 = model_data2;

// Takes the wire number, seven reals, the segment count, the first and last segment and the tag,
// in that order. straight_wire and catenary both pass this list, so a change here must be made in
// both.
constexpr const char* wire_line = "(1X,I5,3F11.5,1X,4F11.5,2X,I5,4X,I5,1X,I5,3X,I5)";
constexpr const char* patch_line = "(1X,I5,A1,F10.5,2F11.5,1X,3F11.5)";
constexpr const char* corners_line = "(6X,3F11.5,1X,3F11.5)";

// Being noreturn, this lets callers use a failed check as a plain guard: nothing after the call
// runs on bad card data.
[[noreturn]] void geometry_error() {
    write(unit_numbers::listing, "(' DATAGN: STRUCTURE GEOMETRY DATA ERROR')");
    stop();
}

[[noreturn]] void patch_error() {
    write(unit_numbers::listing, "(' DATAGN: PATCH DATA ERROR')");
    stop();
}

// Card reals are used from index 1, so corner(c, 1) takes f[1] to f[3] and corner(c, 4) takes f[4]
// to f[6].
point3 corner(const geometry_card& c, int first) { return {c.f[first], c.f[first + 1], c.f[first + 2]}; }

point3 operator+(const point3& a, const point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
point3 operator-(const point3& a, const point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Card reals rounded to integers: add 0.5 and truncate, saturated to 32 bits.
int rounded(double v) { return int_saturated(v + 0.5); }

// The state one geometry section carries between its cards.
struct section_state {
    // Numbers the GW, CW, GA and GH cards for the listing; no geometry call receives it.
    int wire_number = 0;
    // True only while an SC card may extend the last surface, that is after an SP of shape 1 or 3
    // and any SC cards that follow it.
    bool continuation = false;
    // The last surface patch's four corners; an SC card builds on the edge between the third and
    // the fourth.
    point3 corners[4];
    // Symmetry values as gfil left them, kept because end_of_section overwrites the live ones
    // while it calls conect.
    int gf_np = 0, gf_mp = 0, gf_ipsym = 0;
};

void straight_wire(const geometry_card& c, section_state& s) {
    ++s.wire_number;
    // Listed before the count is checked, so that a rejected card still shows. The sums are
    // widened to long long so that a huge count cannot overflow them. With md.n = 10 and a count
    // of 5 the line shows segments 11 to 15.
    write(unit_numbers::listing, wire_line, s.wire_number, c.f[1], c.f[2], c.f[3], c.f[4], c.f[5], c.f[6],
          c.f[7], c.i2, static_cast<long long>(md.n) + 1, static_cast<long long>(md.n) + c.i2, c.i1);
    if (c.i2 < 0) geometry_error();
    const point3 p1 = corner(c, 1);
    const point3 p2 = corner(c, 4);
    // A working copy, because a GC card of mode 2 replaces the count given on the GW card.
    int count = c.i2;
    double length_ratio = 1.0;
    double radius_ratio = 1.0;
    double radius = c.f[7];
    // A zero radius means the wire is tapered and the next card must be its GC. That card is
    // consumed here, so a GC that reaches the loop in datagn is out of place and ends as an
    // unknown card.
    if (c.f[7] == 0.0) {
        geometry_card gc;
        readgm(unit_numbers::deck, 80, gc);
        if (gc.mnemonic != "GC") geometry_error();
        const int mode = gc.i1;
        if (mode == 0) {
            write(unit_numbers::listing,
                  "(9X,'ABOVE WIRE IS TAPERED.  SEG. LENGTH RATIO =',F9.5,/,  33X,'RADIUS FROM',F9.5,' "
                  "TO',F9.5)",
                  gc.f[1], gc.f[2], gc.f[3]);
            length_ratio = gc.f[1];
        } else if (mode == 1) {
            rdlsol(count, p1, p2, gc.f[4], gc.f[5], length_ratio);
            write(unit_numbers::listing,
                  "(9X,'ABOVE WIRE IS TAPERED.  INITIAL SEG. LENGTH =',F9.5,  '   LENGTH RATIO "
                  "=',F9.5,/,33X,'RADIUS FROM',F9.5,' TO',F9.5)",
                  gc.f[4], length_ratio, gc.f[2], gc.f[3]);
        } else if (mode == 2) {
            // The card's count is dropped here. The listing below and the call of wire use count
            // as it stands after rdlsol, while the wire line already printed keeps the number from
            // the card.
            count = 0;
            rdlsol(count, p1, p2, gc.f[4], gc.f[5], length_ratio);
            write(unit_numbers::listing,
                  "(9X,'ABOVE WIRE IS TAPERED.  REQUESTED INITIAL AND FINAL ','SEG. LENGTHS "
                  "=',2F9.5,/,33X,'RADIUS FROM',F9.5,' TO',F9.5,/,     33X,'COMPUTED NUMBER OF SEGMENTS = "
                  "',I5,'   LENGTH RATIO =',F9.5)",
                  gc.f[4], gc.f[5], gc.f[2], gc.f[3], count, length_ratio);
        } else {
            // Any other mode takes the length ratio straight from the card, as mode 0 does, but
            // lists nothing.
            length_ratio = gc.f[1];
        }
        // Both radii must be nonzero: the first is the divisor in the radius ratio below.
        if (gc.f[2] == 0.0 || gc.f[3] == 0.0) geometry_error();
        radius = gc.f[2];
        // There are count - 1 steps from the first segment to the last, so the ratio is that root
        // of the end-to-end ratio. Radii 0.001 to 0.008 over 4 segments give an exponent of 1/3
        // and a ratio of 2: 0.001, 0.002, 0.004, 0.008. The division is done in float, so the
        // exponent has only single precision; doing it in double would change the last digits of
        // the results.
        const double exponent = static_cast<double>(1.0f / (static_cast<float>(count) - 1.0f));
        radius_ratio = std::pow(gc.f[3] / gc.f[2], exponent);
    }
    // An untapered wire arrives here with both ratios still 1.0 and the radius from its own card.
    wire(p1, p2, radius, length_ratio, radius_ratio, count, c.i1);
}

void catenary(const geometry_card& c, section_state& s) {
    ++s.wire_number;
    const int mode = rounded(c.f[8]);
    write(unit_numbers::listing, "(10X,'THE FOLLOWING WIRE IS A CATENARY,',I5,1P2E12.5)", mode, c.f[9],
          c.f[10]);
    // Taken before catnry runs, because the wire line is written after it; the printed range must
    // not depend on what that call does to md.n.
    const long long first = static_cast<long long>(md.n) + 1;
    const long long last = static_cast<long long>(md.n) + c.i2;
    // The normal path lists the wire only after catnry, so a negative count has to be listed here
    // before the stop.
    if (c.i2 < 0) {
        write(unit_numbers::listing, wire_line, s.wire_number, c.f[1], c.f[2], c.f[3], c.f[4], c.f[5], c.f[6],
              c.f[7], c.i2, first, last, c.i1);
        geometry_error();
    }
    catnry(corner(c, 1), corner(c, 4), c.f[7], mode, c.f[9], c.f[10], c.i2, c.i1);
    write(unit_numbers::listing, wire_line, s.wire_number, c.f[1], c.f[2], c.f[3], c.f[4], c.f[5], c.f[6],
          c.f[7], c.i2, first, last, c.i1);
}

void arc(const geometry_card& c, section_state& s) {
    ++s.wire_number;
    write(unit_numbers::listing,
          "(1X,I5,2X,'ARC RADIUS =',F9.5,2X,'FROM',F8.3,' TO',F8.3,   ' "
          "DEGREES',11X,F11.5,2X,I5,4X,I5,1X,I5,3X,I5)",
          s.wire_number, c.f[1], c.f[2], c.f[3], c.f[4], c.i2, static_cast<long long>(md.n) + 1,
          static_cast<long long>(md.n) + c.i2, c.i1);
    // The check follows the listing, as for the other wire cards, so the offending card is the
    // last one printed.
    if (c.i2 < 0) geometry_error();
    arcqir(c.i1, c.i2, c.f[1], c.f[2], c.f[3], c.f[4]);
}

void spiral(const geometry_card& c, section_state& s) {
    ++s.wire_number;
    double f[11];
    // The card is const, so the reals are copied to let the defaults below be filled in; both the
    // listing and helix then see the completed values.
    for (int k = 0; k <= 10; ++k) f[k] = c.f[k];
    // A zero second value means the same as the first, for the helix radii and then for the wire
    // radii: 0.1 and 0 become 0.1 and 0.1.
    if (f[4] == 0.0) f[4] = f[3];
    if (f[6] == 0.0) f[6] = f[5];
    const int type = rounded(f[7]);
    const long long first = static_cast<long long>(md.n) + 1;
    const long long last = static_cast<long long>(md.n) + c.i2;
    if (type == 0) {
        write(unit_numbers::listing,
              "(1X,I5,6X,'THIS WIRE IS A LOG-SPIRAL OR HELIX',40X,I5,4X,   I5,1X,I5,3X,I5)", s.wire_number,
              c.i2, first, last, c.i1);
    } else {
        write(unit_numbers::listing,
              "(1X,I5,6X,'THIS WIRE IS AN ARCHIMEDES SPIRAL OR HELIX',32X, I5,4X,I5,1X,I5,3X,I5)",
              s.wire_number, c.i2, first, last, c.i1);
    }
    if (c.i2 < 0) geometry_error();
    write(unit_numbers::listing,
          "(10X,'SPIRAL DATA: TURNS=',F10.4,'  LENGTH=',1PE12.4,       '  H.RAD=',2E12.4,'  W.RAD=',2E12.4)",
          f[1], f[2], f[3], f[4], f[5], f[6]);
    helix(type, f[1], f[2], f[3], f[4], f[5], f[6], c.i2, c.i1);
}

void reflections(const geometry_card& c) {
    // The decimal digits of i2 select the axes: hundreds for X, tens for Y, units for Z. A digit
    // counts when it is nonzero, so 101 gives fx = 1, fy = 0, fz = 1.
    const int fx = (c.i2 / 100) != 0 ? 1 : 0;
    const int fy = ((c.i2 / 10) % 10) != 0 ? 1 : 0;
    const int fz = (c.i2 % 10) != 0 ? 1 : 0;
    write(unit_numbers::listing,
          "(6X,'STRUCTURE REFLECTED ALONG THE AXES',3(1X,A1),         '.  TAGS INCREMENTED BY',I5)",
          fx ? "X" : " ", fy ? "Y" : " ", fz ? "Z" : " ", c.i1);
    reflc(fx, fy, fz, c.i1, c.i2);
}

void rotations(const geometry_card& c) {
    write(unit_numbers::listing,
          "(6X,'STRUCTURE ROTATED ABOUT Z-AXIS',I3,                   ' TIMES.  LABELS INCREMENTED BY',I5)",
          c.i2, c.i1);
    // At least one section: 2 pi / 0 and fewer segments than a cell mean nothing.
    if (c.i2 < 1) geometry_error();
    // The -1 marks a rotation: reflections passes only 0 or 1 in that place.
    reflc(-1, 0, 0, c.i1, c.i2);
}

void scale(const geometry_card& c) {
    const double s = c.f[1];
    // Starting at md.n2 leaves the segments numbered below it at their size. Both ends and the
    // radius must be scaled together.
    for (int i = md.n2; i <= md.n; ++i) {
        md.x(i) *= s;
        md.y(i) *= s;
        md.z(i) *= s;
        md2.x2(i) *= s;
        md2.y2(i) *= s;
        md2.z2(i) *= s;
        md.bi(i) *= s;
    }
    // Patches share the arrays with segments but are stored downwards from md.ld, patch k at md.ld
    // + 1 - k. The bounds cover patches m1 + 1 to m and leave the first m1 alone: with ld = 1000,
    // m = 5 and m1 = 2 the loop runs from 996 to 998, which is patches 5 to 3.
    for (int i = md.ld + 1 - md.m; i <= md.ld - md.m1; ++i) {
        md.x(i) *= s;
        md.y(i) *= s;
        md.z(i) *= s;
        // For a patch bi holds the area, not a radius, so it scales with the square: a factor of
        // 0.01 multiplies it by 0.0001.
        md.bi(i) *= s * s;
    }
    write(unit_numbers::listing, "(6X,'STRUCTURE SCALED BY FACTOR',F10.5)", s);
}

void move_card(const geometry_card& c) {
    const int first_tag = rounded(c.f[7]);
    int first_position = rounded(c.f[8]);
    const int last_tag = rounded(c.f[9]);
    int last_position = rounded(c.f[10]);
    if (first_position == 0) first_position = 1;
    // With no end given the range runs to the last segment. This test must come before the next
    // one, which would turn the zero position into 1 and shrink the range. With last_tag = 3 and
    // position 0, the position becomes 1 instead.
    if (last_tag == 0 && last_position == 0) last_position = md.n;
    if (last_position == 0) last_position = 1;
    write(unit_numbers::listing,
          "(6X,'THE STRUCTURE HAS BEEN MOVED, GM COMMAND DATA IS -',/,6X,I3,I5,6F10.5,4I5)", c.i1, c.i2,
          c.f[1], c.f[2], c.f[3], c.f[4], c.f[5], c.f[6], first_tag, first_position, last_tag, last_position);
    // The first three reals are angles in degrees, converted to radians by pi / 180; the shifts in
    // f[4] to f[6] pass unchanged. The listing above shows the angles in degrees.
    move(c.f[1] * 0.01745329252, c.f[2] * 0.01745329252, c.f[3] * 0.01745329252, c.f[4], c.f[5], c.f[6], c.i2,
         c.i1, first_tag, first_position, last_tag, last_position);
}

void reserve_matrix(const geometry_card& c) {
    cmarray.maxmatn = c.i1;
    // One factor is widened before the multiplication, since the square soon leaves the 32-bit
    // range: 50000 squared is 2.5e9.
    cmarray.iresrv = static_cast<std::int64_t>(c.i1) * c.i1;
    write(unit_numbers::listing, "(/,' ***** CM memory reserved for',I8,'**2 complex numbers')",
          cmarray.maxmatn);
}

void remember_corners(section_state& s, const point3& p1, const point3& p2, const point3& p3,
                      const point3& p4) {
    s.corners[0] = p1;
    s.corners[1] = p2;
    s.corners[2] = p3;
    s.corners[3] = p4;
}

// Corners 3 and 4 from the SC card that must follow an SP of shapes 1-3 or an SM.
void completing_card(const point3& p1, const point3& p2, bool parallelogram, int nx, int ny,
                     section_state& s) {
    geometry_card sc;
    readgm(unit_numbers::deck, 80, sc);
    const point3 p3 = corner(sc, 1);
    // The fourth corner of a parallelogram follows from the other three. Corners (0,0,0), (1,0,0)
    // and (1,1,0) give p4 = (0,1,0). Otherwise it is read from f[4] to f[6].
    const point3 p4 = parallelogram ? p1 + p3 - p2 : corner(sc, 4);
    write(unit_numbers::listing, corners_line, p3.x, p3.y, p3.z, p4.x, p4.y, p4.z);
    // Checked after the listing, so that when the wrong card follows, its reals are on the page
    // before the error.
    if (sc.mnemonic != "SC") patch_error();
    patch(nx, ny, p1, p2, p3, p4);
    remember_corners(s, p1, p2, p3, p4);
}

void single_patch(const geometry_card& c, section_state& s) {
    // This guard must stay first: i2 indexes the four letters below.
    if (c.i1 != 0 || c.i2 < 0 || c.i2 > 3) patch_error();
    static const char letters[] = "PRTQ";
    write(unit_numbers::listing, patch_line, static_cast<long long>(md.m) + 1, std::string(1, letters[c.i2]),
          c.f[1], c.f[2], c.f[3], c.f[4], c.f[5], c.f[6]);
    const int shape = c.i2 + 1;
    // Only the shapes lettered R and Q can be continued; P and T also cancel a continuation left
    // by an earlier SP.
    s.continuation = c.i2 == 1 || c.i2 == 3;
    if (c.i2 == 0) {
        const point3 centre = corner(c, 1);
        // For shape 0 the second triple is not a corner: it holds two angles in degrees and a
        // third value passed on as it is. This shape needs no SC card, hence the early return.
        const point3 direction{c.f[4] * 0.01745329252, c.f[5] * 0.01745329252, c.f[6]};
        patch(0, 1, centre, direction, point3{}, point3{});
        return;
    }
    // The leading 0 goes with a shape number of 2 to 4 in the next argument. patch_grid passes
    // cell counts there instead, and its check keeps the first at 1 or more, so the two kinds of
    // call stay distinct.
    completing_card(corner(c, 1), corner(c, 4), c.i2 == 1, 0, shape, s);
}

void patch_grid(const geometry_card& c, section_state& s) {
    write(unit_numbers::listing, "(1X,I5,A1,F10.5,2F11.5,1X,3F11.5,5X,'SURFACE -',I4,' BY',I3,' PATCHES')",
          static_cast<long long>(md.m) + 1, "R", c.f[1], c.f[2], c.f[3], c.f[4], c.f[5], c.f[6], c.i1, c.i2);
    if (c.i1 < 1 || c.i2 < 1) patch_error();
    s.continuation = false;
    completing_card(corner(c, 1), corner(c, 4), true, c.i1, c.i2, s);
}

void continued_surface(const geometry_card& c, section_state& s) {
    // An SC card is accepted here only as a continuation. The one that completes an SP or SM has
    // already been read by completing_card and never gets this far.
    if (!s.continuation || c.i1 != 0 || (c.i2 != 1 && c.i2 != 3)) patch_error();
    // The new patch starts on the old one's edge from corner 4 to corner 3, taken in that order.
    // After (0,0,0), (1,0,0), (1,1,0), (0,1,0) it has p1 = (0,1,0) and p2 = (1,1,0); a card with
    // p3 = (1,2,0) and i2 = 1 then gives p4 = (0,2,0).
    const point3 p1 = s.corners[3];
    const point3 p2 = s.corners[2];
    const point3 p3 = corner(c, 1);
    const point3 p4 = c.i2 == 3 ? corner(c, 4) : s.corners[3] + p3 - s.corners[2];
    write(unit_numbers::listing, patch_line, static_cast<long long>(md.m) + 1, c.i2 == 1 ? "R" : "Q", p1.x,
          p1.y, p1.z, p2.x, p2.y, p2.z);
    write(unit_numbers::listing, corners_line, p3.x, p3.y, p3.z, p4.x, p4.y, p4.z);
    patch(0, c.i2 + 1, p1, p2, p3, p4);
    // Storing the new corners, with continuation left set, lets a further SC carry on from the new
    // far edge.
    remember_corners(s, p1, p2, p3, p4);
}

void green_function_file(const geometry_card& card, section_state& s) {
    // The file must be loaded into an empty structure, so any segment or patch already present
    // stops the run. datagn zeroes both counts at the start.
    if (md.n + md.m != 0) {
        write(unit_numbers::listing,
              "(' DATAGN: ERROR - GF MUST BE FIRST COMMAND IN GEOMETRY',  ' DATA SECTION')");
        stop();
    }
    gfil(card.i1, card.text);
    // Must follow gfil, so that the saved values are those it leaves behind.
    s.gf_np = md.np;
    s.gf_mp = md.mp;
    s.gf_ipsym = md.ipsym;
}

void segmentation_table() {
    write(unit_numbers::listing,
          "(////,33X,'- - - - SEGMENTATION DATA - - - -',//,40X,'COORDINATES IN METERS',//,25X,'I+ AND I- "
          "INDICATE THE SEGMENTS BEFORE AND AFTER I',//)");
    write(unit_numbers::listing,
          "(2X,'SEG.',3X,'COORDINATES OF SEG. CENTER',5X,'SEG.',5X,   'ORIENTATION "
          "ANGLES',4X,'WIRE',4X,'CONNECTION "
          "DATA',3X,'TAG',/,2X,'NO.',7X,'X',9X,'Y',9X,'Z',7X,'LENGTH',5X,'ALPHA',5X,'BETA',6X,   "
          "'RADIUS',4X,'I-',3X,'I',4X,'I+',4X,'NO.')");
    // Turns each segment in place from two end points into centre, length and direction. It may
    // run only once, and only after conect: afterwards md.x, md.y and md.z no longer hold first
    // ends.
    for (int i = 1; i <= md.n; ++i) {
        // The differences are taken before the next lines overwrite the first end with the centre.
        const double dx = md2.x2(i) - md.x(i);
        const double dy = md2.y2(i) - md.y(i);
        const double dz = md2.z2(i) - md.z(i);
        md.x(i) = (md.x(i) + md2.x2(i)) / 2.0;
        md.y(i) = (md.y(i) + md2.y2(i)) / 2.0;
        md.z(i) = (md.z(i) + md2.z2(i)) / 2.0;
        const double q = dx * dx + dy * dy + dz * dz;
        // The mean of q / sqrt(q) and sqrt(q) is one Newton step that refines the root; for q = 4
        // it is 0.5 * (2 + 2) = 2. A segment of zero length gives 0 / 0, a NaN, which the check at
        // the end of the loop catches.
        md.si(i) = 0.5 * (q / std::sqrt(q) + std::sqrt(q));
        md.cab(i) = dx / md.si(i);
        md.sab(i) = dy / md.si(i);
        double salp = dz / md.si(i);
        // Rounding can push the quotient just past 1 in size, and asin would then return NaN.
        if (salp > 1.0) salp = 1.0;
        if (salp < -1.0) salp = -1.0;
        md.salp(i) = salp;
        const double alpha = std::asin(salp) * 57.29577951;
        const double beta = atgn2(dy, dx) * 57.29577951;
        // Written before the check below, so the segment that stops the run is the last row in the
        // table.
        write(unit_numbers::listing, "(1X,I5,4F10.5,1X,3F10.5,1X,3I5,2X,I5)", i, md.x(i), md.y(i), md.z(i),
              md.si(i), alpha, beta, md.bi(i), md.icon1(i), i, md.icon2(i), md.itag(i));
        // Not above 1.0E-20 (single precision), or not a number: no segment.
        if (!(md.si(i) > sp(1.0e-20f) && md.bi(i) > sp(1.0e-20f))) {
            write(unit_numbers::listing, "(' DATAGN: SEGMENT DATA ERROR')");
            stop();
        }
    }
}

void patch_table() {
    write(
        unit_numbers::listing,
        "(////,44X,'- - - SURFACE PATCH DATA - - -',//,49X,'COORDINATES IN METERS',//,1X,'PATCH',5X,'COORD. "
        "OF PATCH CENTER',7X,      'UNIT NORMAL VECTOR',6X,'PATCH',12X,'COMPONENTS OF UNIT TANGENT "
        "VECTORS',/,2X,'NO.',6X,'X',9X,'Y',9X,'Z',9X,'X',7X,'Y',7X,'Z',7X,   "
        "'AREA',7X,'X1',6X,'Y1',6X,'Z1',7X,'X2',6X,'Y2',6X,'Z2')");
    for (int k = 1; k <= md.m; ++k) {
        // Patch 1 is at md.ld and higher numbers lie below it.
        const int i = md.ld + 1 - k;
        const double s = md.salp(i);
        // The normal is the cross product of the two tangent vectors times salp, whose sign sets
        // the side it points to. Tangents (1,0,0) and (0,1,0) with salp = 1 give (0,0,1).
        const double nx = s * (md.t1y(i) * md.t2z(i) - md.t1z(i) * md.t2y(i));
        const double ny = s * (md.t1z(i) * md.t2x(i) - md.t1x(i) * md.t2z(i));
        const double nz = s * (md.t1x(i) * md.t2y(i) - md.t1y(i) * md.t2x(i));
        write(unit_numbers::listing, "(1X,I4,3F10.5,1X,3F8.4,F10.5,1X,3F8.4,1X,3F8.4)", k, md.x(i), md.y(i),
              md.z(i), nx, ny, nz, md.bi(i), md.t1x(i), md.t1y(i), md.t1z(i), md.t2x(i), md.t2y(i),
              md.t2z(i));
    }
}

void end_of_section(const geometry_card& c, const section_state& s) {
    // Checked before the connection search and the tables, so that an oversized structure ends
    // with a clear message and no further work.
    if (md.n > max_segments) {
        write(unit_numbers::listing,
              "(' DATAGN: ERROR - THE STRUCTURE HAS',I11,' SEGMENTS, MORE THAN THE LIMIT OF',I6,' SEGMENTS')",
              md.n, max_segments);
        stop();
    }
    if (md.n1 + md.m1 == 0) {
        conect(c.i1, c.i2);
    } else {
        // With segments or patches from a GF file present, conect runs with np and mp set to the
        // full counts and ipsym to 0. The values saved by green_function_file are put back
        // afterwards; without that, the loaded symmetry would be lost.
        md.mp = md.m;
        md.ipsym = 0;
        md.np = md.n;
        conect(c.i1, c.i2);
        md.np = s.gf_np;
        md.mp = s.gf_mp;
        md.ipsym = s.gf_ipsym;
    }
    if (md.n > 0) segmentation_table();
    if (md.m > 0) patch_table();
    // The second ends can go only now: segmentation_table still reads them to find centres and
    // lengths.
    dealloc_model_data2();
    realloc_model_data(md.n + md.m);
}

}  // namespace

void datagn() {
    alloc_model_data(10000);
    // The size comes from md.mmxseg, so this call has to follow alloc_model_data.
    alloc_model_data2(md.mmxseg);
    md.n = md.m = md.n1 = md.m1 = md.np = md.mp = md.ipsym = 0;
    md.n2 = md.m2 = 1;
    section_state s;
    bool headed = false;

    geometry_card card;
    readgm(unit_numbers::deck, 80, card);
    while (true) {
        // GF cards are handled before the headings are printed, so anything listed while loading
        // the file comes above the wire table.
        while (card.mnemonic == "GF") {
            green_function_file(card, s);
            readgm(unit_numbers::deck, 80, card);
        }
        if (!headed) {
            write(unit_numbers::listing,
                  "(///,33X,'- - - STRUCTURE SPECIFICATION - - -',//,37X,     'COORDINATES MUST BE INPUT "
                  "IN',/,37X,'METERS OR BE SCALED TO METERS',/,37X,'BEFORE STRUCTURE INPUT IS ENDED',//)");
            write(unit_numbers::listing,
                  "(2X,'WIRE',79X,'NO. "
                  "OF',4X,'FIRST',2X,'LAST',5X,'TAG',/"
                  ",2X,'NO.',8X,'X1',9X,'Y1',9X,'Z1',10X,'X2',9X,'Y2',9X,'Z2',6X,'RADIUS',3X,'SEG.',5X,'SEG.'"
                  ",3X,'SEG.',5X,'NO.')");
            headed = true;
        }
        // A reference into card, valid for the whole pass: the handlers read GC and SC cards into
        // objects of their own, and card changes only at the end of the loop.
        const std::string& name = card.mnemonic;
        if (name == "GE") {
            end_of_section(card, s);
            return;
        }
        const bool sc = name == "SC";
        // Any card other than SP or SC breaks a chain of continued patches; single_patch sets the
        // flag afresh for SP.
        if (!sc && name != "SP") s.continuation = false;
        if (name == "GW") {
            straight_wire(card, s);
        } else if (name == "CW") {
            catenary(card, s);
        } else if (name == "GA") {
            arc(card, s);
        } else if (name == "GH") {
            spiral(card, s);
        } else if (name == "SP") {
            single_patch(card, s);
        } else if (name == "SM") {
            patch_grid(card, s);
        } else if (sc) {
            continued_surface(card, s);
        } else if (name == "GM") {
            move_card(card);
        } else if (name == "GX") {
            reflections(card);
        } else if (name == "GR") {
            rotations(card);
        } else if (name == "GS") {
            scale(card);
        } else if (name == "MX") {
            reserve_matrix(card);
        } else {
            // The card is echoed with its first seven reals, so that the listing shows what was
            // rejected.
            write(unit_numbers::listing, "(' DATAGN: STRUCTURE GEOMETRY DATA ERROR')");
            write(unit_numbers::listing, "(1X,A2,I3,I5,7F10.5)", name, card.i1, card.i2, card.f[1], card.f[2],
                  card.f[3], card.f[4], card.f[5], card.f[6], card.f[7]);
            stop();
        }
        // Handlers that need a second card have already consumed it, so this read always starts on
        // a new command.
        readgm(unit_numbers::deck, 80, card);
    }
}

}  // namespace qir42
