// isegno: a segment by tag and position within the tag.
#include "qir42/data/isegno.hpp"

#include "qir42/common/edit_format.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/data_modules.hpp"

namespace qir42 {

namespace {
[[noreturn]] void no_such_segment(int itag, int ipos) {
    write(unit_numbers::listing,
          "(///,10X,'ISEGNO: ERROR - NO SEGMENT HAS A TAG-SEGMENT',   ' REFERENCE OF',2I7)", itag, ipos);
    stop();
}
}  // namespace

int isegno(int itag, int ipos) {
    if (ipos == 0) {
        write(unit_numbers::listing,
              "(4X,'ISEGNO: ERROR - PARAMETER SPECIFYING SEGMENT POSITIO','N IN A GROUP OF EQUAL TAGS MUST "
              "NOT BE ZERO')");
        stop();
    }
    const model_data_module& md = model_data;
    if (itag == 0) {
        // An absolute number outside the structure names no segment either; callers
        // index the segment tables with it.
        if (ipos < 1 || ipos > md.n) no_such_segment(itag, ipos);
        return ipos;
    }
    int found = 0;
    for (int i = 1; i <= md.n; ++i) {
        if (md.itag(i) == itag && ++found == ipos) return i;
    }
    no_such_segment(itag, ipos);
}

}  // namespace qir42
