// The NGF file box and segment-end table: see ngf_box.hpp. Every box line is 84
// characters between the margins.
#include "qir42/solution/ngf_box.hpp"

#include "qir42/common/edit_format.hpp"
#include "qir42/common/fixed_text.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"

namespace qir42 {
namespace {
// Prints a starred box describing the Green's function file, with its size, storage, frequency,
// ground and comments, and on request a table of segment end coordinates. The values come from the
// shared data blocks, which must already hold the file's data.
constexpr int kListing = unit_numbers::listing;
const std::string kStars(84, '*');
}  // namespace

void print_ngf_box(const std::string& card_text, int print_flag, int k) {
    const auto& md = model_data;
    write(kListing, "(/////,5X,A,/,5X,A,/,5X,'**',80X,'**')", kStars, kStars);
    // The widths must add up to 84: 35 characters of text, 47 of card text and 2 stars. Widening a
    // field in any box line means shortening its blanks.
    write(kListing, "(5X,'** NUMERICAL GREEN''S FUNCTION FILE ',A,'**')", fixed_text<47>(card_text).str());
    write(kListing, "(5X,'** NO. SEGMENTS =',I4,10X,'NO. PATCHES =',I4,34X,'**')", md.n1, md.m1);
    if (k > 1) write(kListing, "(5X,'** NO. SYMMETRIC SECTIONS =',I4,51X,'**')", k);
    write(kListing, "(5X,'** N.G.F. MATRIX -  CORE STORAGE =',I12,' COMPLEX NUMBERS,  CASE',I2,11X,'**')",
          static_cast<long long>(matpar.IMAT), matpar.ICASE);
    // Above case 2 the core storage no longer shows the full matrix, so its size is given as rows
    // times the equations of one section. The cast comes before the product, as 60000 * 60000
    // would overflow an int.
    if (matpar.ICASE > 2)
        write(kListing, "(5X,'**',19X,'MATRIX SIZE =',I12,' COMPLEX NUMBERS',20X,'**')",
              static_cast<long long>(cmarray.neq) * (md.np + 2 * md.mp));
    write(kListing, "(5X,'** FREQUENCY =',1PE12.5,' MHZ.',51X,'**')", frqdat.freqstart);
    if (gnd.ground_flag == 2) {
        switch (gnd.ground_type) {
            case 1:
                write(kListing, "(5X,'** PERFECT GROUND',65X,'**')");
                break;
            case 0:
                write(kListing, "(5X,'** FINITE GROUND.  REFLECTION COEFFICIENT APPROXIMATION',27X,'**')");
                break;
            case 2:
                write(kListing, "(5X,'** FINITE GROUND.  SOMMERFELD SOLUTION GN2',40X,'**')");
                break;
            // Any type other than 0, 1 and 2 is reported as GN3.
            default:
                write(kListing, "(5X,'** FINITE GROUND.  SOMMERFELD SOLUTION GN3',40X,'**')");
                break;
        }
        if (gnd.ground_type != 1) {
            write(kListing, "(5X,'** GROUND PARAMETERS - DIELECTRIC CONSTANT =',1PE12.5,26X,'**')",
                  setgn.epsr_ground);
            write(kListing, "(5X,'**',21X,'CONDUCTIVITY =',1PE12.5,' MHOS/M.',25X,'**')", setgn.sigma_ground);
        }
    }
    write(kListing, "(5X,'**',80X,'**')");
    // Stars and blanks take 6 characters, so a comment needs 78 to meet the right margin.
    for (int c = 0; c < ninfo.commentcount; ++c)
        write(kListing, "(5X,'** ',A,' **')", ninfo.comments[c].str());
    write(kListing, "(5X,'**',80X,'**',/,5X,A,/,5X,A,/////)", kStars, kStars);
    if (print_flag == 0) return;
    const auto& md2 = model_data2;
    write(kListing,
          "(39X,'NUMERICAL GREEN''S FUNCTION DATA',/,41X,'COORDINATES OF SEGMENT ENDS',/,51X,'(METERS)')");
    write(kListing, "(5X,'SEG.',11X,'- - - END ONE - - -',26X,'- - - END TWO - - -')");
    write(kListing, "(6X,'NO.',6X,'X',14X,'Y',14X,'Z',14X,'X',14X,'Y',14X,'Z')");
    // End one is read from x, y and z, so these must still hold end coordinates at this point.
    // Only the first n1 segments, those counted in the box, are listed.
    for (int i = 1; i <= md.n1; ++i)
        write(kListing, "(1X,I7,1P6E15.6)", i, md.x(i), md.y(i), md.z(i), md2.x2(i), md2.y2(i), md2.z2(i));
}

}  // namespace qir42
