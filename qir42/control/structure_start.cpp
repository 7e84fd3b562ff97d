// The start of a structure: the title box, the geometry section, the equation counts and
// the per-structure defaults; and the echo of every command card.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/control/run_loop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/input/geometry.hpp"

namespace qir42 {
namespace {
// Brings the program to a known state for a new structure: prints the title box, reads the
// geometry, counts the equations and resets the requests. start_structure clears the storage plan
// before datagn and tests it afterwards to tell a plain structure from one built on a Green's
// function file. cdeflt runs last because what it resets depends on the storage case settled by
// then.
constexpr int kListing = unit_numbers::listing;
constexpr const char* kProgramName = "KALVOR EXTERNAL SOLVER (QIR-4.2)";
}  // namespace

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void qirttl() {
    write(kListing, "('1')");
    const std::string name = kProgramName;
    // A 32-character name gets 6 blanks on the left and 7 on the right, filling the 45 columns.
    // The name may not exceed 45, as the unsigned subtraction would wrap.
    const std::size_t left = (45 - name.size()) / 2;
    const std::string framed =
        "*" + std::string(left, ' ') + name + std::string(45 - left - name.size(), ' ') + "*";
    const std::string rule(47, '*');
    const std::string side = "*" + std::string(45, ' ') + "*";
    write(kListing, "(///,32X,A,/,32X,A,/,32X,A,/,32X,A,/,32X,A,//)", rule, side, framed, side, rule);
    ninfo.commentcount = 0;
}

void cdeflt(run_state& s) {
    s.runlevel = 1;
    s.normflag = 0;
    s.ngfreserve = 0;
    s.lastextype = 0;
    outfil.ploton = 0;
    outfil.plotname = "";
    // With these values excitation_loop prints currents through ptwirc and ptpchc but no charges.
    ptcont.curflag = -2;
    ptcont.chgflag = -1;
    source_mod.nsorc = 0;
    network_def.nonet = 0;
    zload_sheath.nload = 0;
    zload_sheath.nins = 0;
    setjn.junctionopt = 1;
    vlcapc.capmodel = 0;
    frqdat.freqcount = 1;
    nfdat.near_kind = -1;
    gnd.second_option = 0;
    gnd.pattern_mode = -1;
    // With a Green's function file in use, ground, frequency and upper medium are left as they
    // are, because its matrix part holds only for them. Otherwise the start frequency becomes
    // 299.8 MHz, a wavelength of one metre.
    if (matpar.ICASX < 1) {
        gnd.radial_count = 0;
        gnd.ground_type = 0;
        gnd.ground_flag = 1;
        frqdat.freqstart = 2.998e8 * sp(1e-6f);
        setgn.epsr_upper = 1.0;
        setgn.sigma_upper = 0.0;
        zload_sheath.ninsf = 0;
        zload_sheath.nlodf = 0;
        glock.method_lock = 0;
    }
}

void echo_card(int cardcount, const command_card& c) {
    // The seventh number and the text get a second line only when one of them is present.
    if (std::abs(c.f7) >= sp(1e-25f) || !c.text.blank()) {
        write(kListing, "(' ***** INPUT LINE',I3,2X,A2,1X,I3,3I5,6(1X,1PE12.5),/    43X,(1X,1PE12.5),2X,A)",
              cardcount, c.mnemonic, c.i1, c.i2, c.i3, c.i4, c.f1, c.f2, c.f3, c.f4, c.f5, c.f6, c.f7,
              c.text.str());
    } else {
        write(kListing, "(' ***** INPUT LINE',I3,2X,A2,1X,I3,3I5,6(1X,1PE12.5))", cardcount, c.mnemonic, c.i1,
              c.i2, c.i3, c.i4, c.f1, c.f2, c.f3, c.f4, c.f5, c.f6);
    }
}

void command_loop::start_structure() {
    qirttl();
    s_.cardcount = 0;
    matpar.IMAT = 0;
    cmarray.maxmatn = 7500;
    cmarray.iresrv = 56250000;
    datagn();
    if (source_mod.nsomax != 200) alloc_source_dat(200);
    s_.pendingaction = pending::none;

    const auto& md = model_data;
    auto& ca = cmarray;
    if (matpar.IMAT == 0) {
        ca.neqmat = md.n + 2 * md.m;
        ca.neq = ca.neqmat;
        ca.neq2 = 0;
        ca.ib11 = ca.ic11 = ca.id11 = 1;
        fourth_part_ = 1;
        matpar.ICASX = 0;
    } else {
        ca.neq = md.n1 + 2 * md.m1;
        // Counts only what was added to the file's part: n 120 over n1 100, equal m and m1, nscon
        // 2 and npcon 1 give 20 + 2 + 2 = 24.
        ca.neq2 = (md.n - md.n1) + 2 * (md.m - md.m1) + segj_mod.nscon + 2 * segj_mod.npcon;
        svc_.fbngf(ca.neq, ca.neq2, ca.iresrv, ca.ib11, ca.ic11, ca.id11, fourth_part_);
        ca.neqmat = ca.neq + ca.neq2;
    }
    // The current array needs more room than the equations: n 100 and m 10 give 120 equations but
    // a size of 130.
    ca.neqmax = std::max(md.n + 3 * md.m, ca.neqmat);
    netcx.cellequations = md.np + 2 * md.mp;
    alloc_ysc(ca.neqmat);
    write(kListing, "(///)");
    cdeflt(s_);
}

}  // namespace qir42
