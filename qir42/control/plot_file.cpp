// The plot-file blocks: the geometry after a PL card and the currents of every solution.
#include "qir42/common/edit_format.hpp"
#include "qir42/control/printers.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"

namespace qir42 {

// Writes blocks to the plot unit, each made of a title line, a line with the segment count and one
// line per segment, so that a reader knows how many lines follow. Lengths go out as stored, not
// divided by the wavelength as in the listing.
void geoout() {
    const auto& md = model_data;
    const int u = outfil.plotunit;
    write(u, "(A)", "***QIR4 GEOM        ");
    write(u, "(I8)", md.n);
    for (int i = 1; i <= md.n; ++i)
        write(u, "(I8,1P7E13.5,3I8)", i, md.x(i), md.y(i), md.z(i), md.si(i), md.cab(i), md.sab(i),
              md.salp(i), md.icon1(i), md.icon2(i), md.itag(i));
}

void curout() {
    const auto& md = model_data;
    const auto& c = crnt_mod;
    const int u = outfil.plotunit;
    write(u, "(A)", "***QIR4 CURRENT     ");
    write(u, "(I8,1PE13.5)", md.n, frqdat.freqmhz);
    // Nine numbers fill the nine fields: three complex coefficients, the length and the complex
    // xks.
    for (int i = 1; i <= md.n; ++i) write(u, "(1P9E13.5)", c.aix(i), c.bix(i), c.cix(i), md.si(i), c.xks(i));
}

}  // namespace qir42
