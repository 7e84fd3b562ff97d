// Insulating sheaths: see sheaths.hpp.
#include "qir42/solution/sheaths.hpp"

#include "qir42/common/edit_format.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"

namespace qir42 {
namespace {

// Turns the sheath entries in zload_sheath into per-segment values: an entry is listed, its
// segment range is worked out, and the radius and permittivity are stored in brins and ceins for
// the segments it covers. Entries are applied in order, so a later one replaces an earlier one on
// shared segments. An entry that cannot be applied stops the run after its own table row is
// printed, which shows the user which one it was.
constexpr int kListing = unit_numbers::listing;

[[noreturn]] void unmatched_range() {
    write(kListing, "(' INSET: ERROR -- NO SEGMENTS MATCHED THE RANGE ON THE',' PREVIOUS IS COMMAND')");
    stop();
}

}  // namespace

void inset(double omega) {
    auto& zs = zload_sheath;
    const auto& md = model_data;
    if (zs.nins != 0) {
        write(kListing,
              "(//,35X,'- - - WIRE SHEATH PARAMETERS - - -',//,27X,'SEGMENTS',9X,'RELATIVE',5X,"
              "'CONDUCTIVITY',3X,'SHEATH RAD.',/,24X,'TAG',2X,'FROM',2X,'THRU',3X,'PERMITTIVITY',5X,"
              "'(MHOS/M)',8X,'(M)',/)");
        // Turns a conductivity into the imaginary part of a relative permittivity, sigma / (omega
        // * eps0), so omega must not be zero and ceins holds for this frequency only.
        const double c = 1.0 / (omega * constn.eps0);
        if (!zs.brins.allocated() || !zs.ceins.allocated()) {
            alloc_sheath(md.n);
        } else {
            realloc_sheath(md.n, md.n1);
        }
        const int first_new = md.n2 > 0 ? md.n2 : md.n1 + 1;
        bool overlap = false;
        for (int e = 1; e <= zs.nins; ++e) {
            write(kListing, "(21X,3I6,2X,1PE12.5,3X,E12.5,3X,E12.5)", zs.intag(e), zs.intagf(e), zs.intagt(e),
                  zs.epsin(e), zs.sigin(e), zs.radin(e));
            const int tag = zs.intag(e);
            // Tag 0 with both limits 0 keeps the default range, all new segments; tag 0 with a
            // limit set takes the limits as absolute segment numbers.
            int f = first_new, t = md.n;
            if (tag == 0 && (zs.intagf(e) != 0 || zs.intagt(e) != 0)) {
                f = zs.intagf(e);
                t = zs.intagt(e);
            }
            if (f <= md.n1) {
                write(kListing, "(' INSET: ERROR - SHEATH MAY NOT BE ADDED TO WIRE IN NGF',' SECTION')");
                stop();
            }
            // A range reaching past the last segment lies outside the per-segment arrays.
            if (t < f || t > md.n) unmatched_range();
            int count = 0;
            bool taken = false;
            for (int j = f; j <= t; ++j) {
                if (tag != 0) {
                    if (md.itag(j) != tag) continue;
                    ++count;
                    // With a tag the limits count matches, not segment numbers: tag 5 from 2 thru
                    // 3 takes the second and third segments carrying tag 5. A lower limit below 1
                    // takes every match.
                    if (zs.intagf(e) >= 1 && (count < zs.intagf(e) || count > zs.intagt(e))) continue;
                }
                taken = true;
                if (zs.brins(j) > 0.0) overlap = true;
                // Negated so that an equal radius, and a NaN as well, is refused.
                if (!(zs.radin(e) > md.bi(j))) {
                    write(kListing, "(' INSET: ERROR - SHEATH RADIUS .LE. SEGMENT RADIUS FOR',' SEGMENT',I5)",
                          j);
                    stop();
                }
                // A conductivity of zero or less is not scaled but stored as the imaginary part
                // itself: 2.5 and -0.1 give 2.5 - 0.1j at every frequency.
                zs.ceins(j) = zs.sigin(e) > 0.0 ? complex(zs.epsin(e), -zs.sigin(e) * c)
                                                : complex(zs.epsin(e), zs.sigin(e));
                zs.brins(j) = zs.radin(e);
            }
            if (!taken) unmatched_range();
        }
        if (overlap)
            write(kListing,
                  "(' INSET: WARNING - OVERLAPPING SHEATH SPECIFICATIONS.','  LAST ONE WAS USED.')");
        // Copies the first section's final values to the others, replacing what entries set there;
        // with np = 10 and n = 30, segment 3 goes to 13 and 23.
        if (md.np > 0 && md.n / md.np > 1 && md.n1 + 2 * md.m1 == 0) {
            for (int i = 1; i <= md.np; ++i)
                for (int k = 1; k <= md.n / md.np - 1; ++k) {
                    zs.brins(i + k * md.np) = zs.brins(i);
                    zs.ceins(i + k * md.np) = zs.ceins(i);
                }
        }
    }
    // Sheaths that came only with a Green's function file: the new segments get none, but
    // the per-segment arrays must reach them.
    if (zs.nins == 0 && zs.ninsf > 0 && zs.brins.allocated() && zs.brins.size() < md.n)
        realloc_sheath(md.n, md.n1);
    if (zs.ninsf > 0) write(kListing, "(//,35X,'**** WIRE SHEATHS IN NGF SECTION ****',//)");
}

}  // namespace qir42
