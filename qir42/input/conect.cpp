// The connection check: ends that touch, ground contacts, wire-to-patch links,
// junction rings with their snapped ends, and the pairwise plausibility check.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/input/end_search.hpp"
#include "qir42/input/geometry.hpp"

namespace qir42 {

namespace {

model_data_module& md = model_data;
model_data2_module& md2 = model_data2;
segj_mod_module& sj = segj_mod;

// End 1 lives in the x, y, z arrays and end 2 in x2, y2, z2; an end value other than 1 is taken as
// 2. The result is a copy, so moving an end needs set_end.
point3 end_of(int segment, int end) {
    if (end == 1) return {md.x(segment), md.y(segment), md.z(segment)};
    return {md2.x2(segment), md2.y2(segment), md2.z2(segment)};
}

void set_end(int segment, int end, const point3& p) {
    if (end == 1) {
        md.x(segment) = p.x;
        md.y(segment) = p.y;
        md.z(segment) = p.z;
    } else {
        md2.x2(segment) = p.x;
        md2.y2(segment) = p.y;
        md2.z2(segment) = p.z;
    }
}

double taxicab(const point3& a, const point3& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
}

double length_of(int j) {
    const point3 a = end_of(j, 1);
    const point3 b = end_of(j, 2);
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

// Returned by reference so that callers can set the link. Code 0 is a free end, the segment's own
// number a ground contact, and above 80000 a patch. Otherwise the magnitude is the next segment in
// the ring, positive when unlike ends meet and negative when like ends meet.
int& code_of(int segment, int end) { return end == 1 ? md.icon1(segment) : md.icon2(segment); }

[[noreturn]] void connection_error(int segment) {
    write(unit_numbers::listing, "(' CONECT: SEGMENT CONNECTION ERROR FOR SEGMENT',I5)", segment);
    stop();
}

// Appends a file segment to iscon (once) and records its position in iconx.
void list_file_segment(int segment) {
    // A nonzero iconx doubles as the "already listed" mark. This relies on connect_segment_ends
    // having cleared it for each segment beforehand.
    if (md.iconx(segment) != 0) return;
    ++sj.nscon;
    if (sj.nscon > sj.nscngf) {
        realloc_iscon(2 * sj.nscngf);
        // The limit is tested again after the enlargement, and the run stops before anything is
        // stored if there is still no room.
        if (sj.nscon > sj.nscngf) {
            write(
                unit_numbers::listing,
                "(' CONECT: ERROR - NO. NGF SEGMENTS CONNECTING TO NEW',    ' SEGMENTS EXCEEDS LIMIT OF',I5)",
                sj.nscngf);
            stop();
        }
    }
    sj.iscon(sj.nscon) = segment;
    md.iconx(segment) = sj.nscon;
}

// Without a ground this returns at once, so the symmetry values are left as they came.
void check_ground_and_symmetry(int ground_flag) {
    if (ground_flag == 0) return;
    write(unit_numbers::listing, "(/,3X,'GROUND PLANE SPECIFIED.')");
    if (ground_flag > 0)
        write(unit_numbers::listing,
              "(/,3X,'WHERE WIRE ENDS TOUCH GROUND, CURRENT WILL BE INTERPOLATED TO IMAGE IN GROUND "
              "PLANE.',/)");
    // The ground supplies the mirror image in the horizontal plane.
    if (md.ipsym == 2) {
        // Doubling the cell merges each part with its mirror image: 40 segments in cells of 10
        // become cells of 20. If the cell then equals the whole structure, the symmetry flag is
        // cleared below.
        md.np *= 2;
        md.mp *= 2;
    }
    if (md.ipsym < -2 || md.ipsym > 2) {
        md.ipsym = 0;
        md.np = md.n;
        md.mp = md.m;
    } else {
        if (md.n < md.np) stop();
        if (md.n == md.np && md.m == md.mp) md.ipsym = 0;
    }
}

void connect_segment_ends(int ground_flag) {
    const int n = md.n;
    double largest_tolerance = 0.0;
    // The search index is built for the largest tolerance, so no per-end tolerance passed to it
    // later exceeds the one it was given.
    for (int j = 1; j <= n; ++j) largest_tolerance = std::max(largest_tolerance, 0.001 * length_of(j));
    segment_end_index ends(largest_tolerance);
    for (int j = 1; j <= n; ++j) {
        md.iconx(j) = 0;
        const double t = 0.001 * length_of(j);
        bool grounded1 = false;
        if (ground_flag > 0) {
            // Being below ground is tested before being near it. For a segment of length 1 the
            // tolerance is 0.001: z = 0.0005 is snapped to 0, while z = -0.001 stops the run.
            if (md.z(j) <= -t) {
                write(unit_numbers::listing, "(' CONECT: ERROR - SEGMENT',I5,' EXTENDS BELOW GROUND')", j);
                stop();
            }
            if (md.z(j) <= t) {
                md.z(j) = 0.0;
                // The coordinate changes first and the index is told afterwards, because later
                // searches for other segments use the same index.
                ends.moved(j, 1);
                md.icon1(j) = j;
                grounded1 = true;
            }
        }
        if (!grounded1) {
            const int code = ends.first_link(j, 1, t);
            // A found link always replaces the old code. When none is found the code becomes 0,
            // except that a segment below n2 keeps a patch code it already carried.
            if (code != 0 || !(j < md.n2 && md.icon1(j) > 80000)) md.icon1(j) = code;
        }
        bool grounded2 = false;
        if (ground_flag > 0) {
            if (md2.z2(j) <= -t) {
                write(unit_numbers::listing, "(' CONECT: ERROR - SEGMENT',I5,' EXTENDS BELOW GROUND')", j);
                stop();
            }
            if (md2.z2(j) <= t) {
                // End 1 carrying its own number means it was just grounded. With end 2 also within
                // tolerance, the whole segment would lie in the plane, which is refused.
                if (md.icon1(j) == j) {
                    write(unit_numbers::listing, "(' CONECT: ERROR - SEGMENT',I5,' LIES IN GROUND PLANE')",
                          j);
                    stop();
                }
                md2.z2(j) = 0.0;
                ends.moved(j, 2);
                md.icon2(j) = j;
                grounded2 = true;
            }
        }
        if (!grounded2) {
            const int code = ends.first_link(j, 2, t);
            if (code != 0 || !(j < md.n2 && md.icon2(j) > 80000)) md.icon2(j) = code;
        }
    }
}

// A wire end at a patch centre: 80000 + p, and the patch split in four around the end.
void connect_new_patches() {
    // The bound is read afresh on each pass, since subph splits patches while the loop runs and
    // the parts are then visited too.
    for (int p = md.m2; p <= md.m; ++p) {
        // Patches share the coordinate arrays with the segments but are stored from the top down:
        // patch 1 at index ld, patch 2 at ld - 1.
        const int i = md.ld + 1 - p;
        const point3 c{md.x(i), md.y(i), md.z(i)};
        for (int l = 1; l <= md.n; ++l) {
            const point3 a = end_of(l, 1);
            const point3 b = end_of(l, 2);
            const double t = 0.001 * taxicab(a, b);
            // An end already on a patch stays there: the parts of a patch of no area
            // share its centre, and joining the end to each part in turn would split
            // them without end.
            int end = 0;
            if (md.icon1(l) <= 80000 && taxicab(a, c) <= t) {
                end = 1;
            } else if (md.icon2(l) <= 80000 && taxicab(b, c) <= t) {
                end = 2;
            }
            if (end == 0) continue;
            code_of(l, end) = 80000 + p;
            subph(p, 0);
            // Only the first matching wire end is joined to a patch. The search must stop here
            // because c was read before the split.
            break;
        }
    }
}

// Handles the patches numbered up to m1 against the segments from n2 on, and does nothing if
// either group is empty.
void connect_file_patches() {
    if (md.m1 <= 0 || md.n < md.n2) return;
    for (int p = 1; p <= md.m1; ++p) {
        const int i = md.ld + 1 - p;
        const point3 c{md.x(i), md.y(i), md.z(i)};
        for (int l = md.n2; l <= md.n; ++l) {
            const point3 a = end_of(l, 1);
            const point3 b = end_of(l, 2);
            const double t = 0.001 * taxicab(a, b);
            int end = 0;
            if (taxicab(a, c) <= t) {
                end = 1;
            } else if (taxicab(b, c) <= t) {
                end = 2;
            }
            if (end == 0) continue;
            // The code is formed from the patch count before subph runs, so it must be set first:
            // with m = 10 the end gets 80011. The patch's own number goes into ipcon instead.
            code_of(l, end) = 80000 + md.m + 1;
            ++sj.npcon;
            if (sj.npcon > sj.nspngf) realloc_ipcon(2 * sj.nspngf);
            sj.ipcon(sj.npcon) = p;
            subph(p, 1);
            break;
        }
    }
    if (sj.npcon > sj.nspngf) {
        write(unit_numbers::listing,
              "(' CONECT: ERROR - NO. NGF PATCHES CONNECTING TO NEW',     ' SEGMENTS EXCEEDS LIMIT OF',I5)",
              sj.nspngf);
        stop();
    }
}

// Walks every junction ring once (from its lowest segment), snaps its ends to their
// average and lists the junctions of three or more ends. Returns the largest ring.
int walk_junctions() {
    write(
        unit_numbers::listing,
        "(//,9X,'- MULTIPLE WIRE JUNCTIONS -',/,1X,'JUNCTION',4X,   'SEGMENTS  (- FOR END 1, + FOR END 2)')");
    const int n = md.n;
    // Ends visited by the current walk, marked with the walk's number.
    std::vector<int> visited(2 * static_cast<std::size_t>(n) + 2, 0);
    // Ends of a ring already walked from its lowest segment: a walk from any other of its
    // ends would follow the same links and give up at the first lower segment, so a ring
    // of many coincident ends is walked once, not once per end.
    std::vector<char> walked(2 * static_cast<std::size_t>(n) + 2, 0);
    // Maps a signed ring entry to its slot in both marker arrays: -7 (end 1) gives 14 and 7 (end
    // 2) gives 15. The highest slot is 2n + 1, which is why the arrays hold 2n + 2 elements.
    const auto end_index = [](int entry) {
        return 2 * static_cast<std::size_t>(std::abs(entry)) + (entry > 0 ? 1u : 0u);
    };
    int walk = 0;
    int largest = 0;
    int junctions = 0;
    for (int j = 1; j <= n; ++j) {
        for (int start_end = 1; start_end <= 2; ++start_end) {
            const int code = code_of(j, start_end);
            // Free ends, ground contacts and patch contacts have no ring to follow.
            if (code == 0 || code == j || code > 80000) continue;
            if (walked[2 * static_cast<std::size_t>(j) + static_cast<std::size_t>(start_end - 1)]) continue;
            ++walk;
            int q = 1;
            sj.jco(1) = start_end == 1 ? -j : j;
            point3 sum = end_of(j, start_end);
            visited[2 * static_cast<std::size_t>(j) + static_cast<std::size_t>(start_end - 1)] = walk;
            bool has_new = j > md.n1;
            int segment = j;
            int end = start_end;
            bool closed = false;
            while (true) {
                const int link = code_of(segment, end);
                if (link == 0) connection_error(segment);
                const int k = std::abs(link);
                // A link beyond the structure (a patch code in a ring) has no end to follow.
                if (k > n) connection_error(segment);
                // From end 2, link 5 leads to end 1 of segment 5, and link -5 leads to its end 2.
                const int next_end = link > 0 ? 3 - end : end;
                if (k == j) {
                    closed = true;
                    break;
                }
                // A lower segment in the ring means this is not its starting point, so the walk is
                // dropped without moving an end.
                if (k < j) break;
                int& mark = visited[2 * static_cast<std::size_t>(k) + static_cast<std::size_t>(next_end - 1)];
                // An end met again before the start: the ends' tolerances differ and the
                // links do not close; without this the walk would go round for ever.
                if (mark == walk) connection_error(segment);
                mark = walk;
                ++q;
                if (q > sj.nsjmax) realloc_segj(2 * sj.nsjmax);
                sj.jco(q) = next_end == 1 ? -k : k;
                const point3 p = end_of(k, next_end);
                sum = {sum.x + p.x, sum.y + p.y, sum.z + p.z};
                if (k > md.n1) has_new = true;
                segment = k;
                end = next_end;
            }
            // Coordinates, marks and lists are touched only after a complete ring, so an abandoned
            // walk leaves nothing behind but its visited marks.
            if (!closed) continue;
            for (int e = 1; e <= q; ++e) walked[end_index(sj.jco(e))] = 1;
            // Ends that merely touched now coincide exactly: two ends at x = 1.000 and x = 1.001
            // both move to 1.0005. Rings of two are snapped as well, though only larger ones are
            // printed.
            const point3 average{sum.x / q, sum.y / q, sum.z / q};
            for (int e = 1; e <= q; ++e) {
                const int entry = sj.jco(e);
                set_end(std::abs(entry), entry > 0 ? 2 : 1, average);
            }
            largest = std::max(largest, q);
            // Segments up to n1 are listed only when the ring also holds a higher-numbered one.
            // With n1 = 10, a ring of 3 and 12 lists segment 3, while a ring of 3 and 4 lists
            // nothing.
            if (md.n1 > 0 && has_new) {
                for (int e = 1; e <= q; ++e)
                    if (std::abs(sj.jco(e)) <= md.n1) list_file_segment(std::abs(sj.jco(e)));
            }
            if (q > 2) {
                ++junctions;
                edit_args row(junctions);
                for (int e = 1; e <= q; ++e) row.add(sj.jco(e));
                // The first line takes 20 entries, and continuation lines start with 11 blanks to
                // align with them.
                write_format(units().output(unit_numbers::listing), "(1X,I5,5X,20I5,/,(11X,20I5))", row);
            }
        }
    }
    if (junctions == 0) write(unit_numbers::listing, "(2X,'NONE')");
    return largest;
}

}  // namespace

// The order of steps matters. Segment ends are linked first, because that pass rewrites the codes
// and would erase patch contacts made earlier. The junction walk comes after both patch passes,
// since it follows the finished codes.
void conect(int ground_flag, int check_control) {
    alloc_segj(361);
    alloc_iscon(50);
    alloc_ipcon(10);
    sj.nscon = 0;
    sj.npcon = 0;
    check_ground_and_symmetry(ground_flag);
    if (md.n > 0) connect_segment_ends(ground_flag);
    if (md.m > 0) connect_new_patches();
    connect_file_patches();

    write(unit_numbers::listing,
          "(/,3X,'TOTAL SEGMENTS USED=',I5,5X,'NO. SEG. IN ',         'A SYMMETRIC CELL=',I5,5X,'SYMMETRY "
          "FLAG=',I3)",
          md.n, md.np, md.ipsym);
    if (md.m > 0)
        write(unit_numbers::listing, "(3X,'TOTAL PATCHES USED=',I5,6X,'NO. PATCHES IN A SYMMETRIC CELL=',I5)",
              md.m, md.mp);
    if (md.n + md.m == 0) {
        write(unit_numbers::listing, "(/,' CONECT: ERROR - THE STRUCTURE IS EMPTY (NO SEGMENT AND NO PATCH);',"
                                     "' NOTHING WAS SOLVED')");
        stop();
    }
    const std::int64_t cell = static_cast<std::int64_t>(md.np) + md.mp;
    // The number of symmetric cells, formed in 64 bits so that the sums cannot overflow. Each
    // plane doubles the cells: 2 cells mean 1 plane, 4 mean 2, and 8 mean 3, which halving would
    // give as 4.
    const std::int64_t sections = cell == 0 ? 0 : (static_cast<std::int64_t>(md.n) + md.m) / cell;
    if (sections != 1) {
        if (md.ipsym > 0) {
            write(unit_numbers::listing, "(' STRUCTURE HAS',I2,' PLANES OF SYMMETRY',/)",
                  sections == 8 ? 3LL : static_cast<long long>(sections / 2));
        } else if (md.ipsym < 0) {
            write(unit_numbers::listing, "(' STRUCTURE HAS',I4,' FOLD ROTATIONAL SYMMETRY',/)",
                  static_cast<long long>(sections));
        } else {
            stop();  // no symmetry and not one cell
        }
    }

    int largest = 0;
    if (md.n > 0) largest = walk_junctions();

    // The junction walk skips patch contacts, so segments up to n1 that touch a patch above m1 are
    // listed here. With m1 = 4, code 80006 names patch 6 and qualifies. One already listed is not
    // added twice.
    if (md.n1 > 0 && md.m != md.m1) {
        for (int k = 1; k <= md.n1; ++k) {
            const bool to_new_patch = (md.icon1(k) > 80000 && md.icon1(k) - 80000 > md.m1) ||
                                      (md.icon2(k) > 80000 && md.icon2(k) - 80000 > md.m1);
            if (to_new_patch) list_file_segment(k);
        }
    }

    // A negative control skips the pairwise check, 0 stops on errors, and 1 stops on warnings too.
    // Larger values run the check but carry on whatever it finds.
    if (check_control >= 0) {
        int error = 0;
        int warning = 0;
        segchk(error, warning);
        if (check_control == 0 && error != 0) stop();
        if (check_control == 1 && (error != 0 || warning != 0)) stop();
    }
    // Leaves room for twice the largest ring less one: a ring of 200 ends needs 399 entries, more
    // than the 361 allocated at the start.
    if (largest >= 1 && sj.nsjmax < 2 * largest - 1) alloc_segj(2 * largest - 1);
}

}  // namespace qir42
