// The command loop: each card is read, echoed and dispatched on its mnemonic; a stored
// request waits for the next execution, an execution card starts it from the run level.
#include <string>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/control/command_cards.hpp"
#include "qir42/control/printers.hpp"
#include "qir42/control/run_loop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"

namespace qir42 {
namespace {
// Runs the deck card by card, one structure after another. run_structures builds a structure and
// feeds its cards to do_card until an NX card makes it return false; EN leaves through end_run
// instead. Setup cards only store a request through their rset handler, while execution cards
// either serve the request at once or start the solution through execute_by_level. What links one
// card to the next is shared state: the run level, which decides how much of the chain must be
// redone, the pending action, and the request fields near_kind and pattern_mode.
constexpr int kListing = unit_numbers::listing;
}

void command_loop::run_structures() {
    for (;;) {
        start_structure();
        command_card card;
        do {
            s_.cardcount += 1;
            readmn(unit_numbers::deck, card);
            echo_card(s_.cardcount, card);
        } while (do_card(card));
        next_structure();
    }
}

// Enters the chain as late as the run level allows: up to 1 at a new frequency, 2 at the arrays, 3
// and above at the excitation, so that results which still hold are not computed again.
void command_loop::execute_by_level() {
    if (s_.runlevel <= 1) {
        execute(entry::new_frequency);
    } else if (s_.runlevel == 2) {
        execute(entry::arrays);
    } else {
        execute(entry::excitation);
    }
}

// Kinds 0 and 1 share nfpat. Any other value except 2 prints nothing, which includes the -1 that
// do_card stores once a request has been served.
void command_loop::near_fields() {
    if (nfdat.near_kind == 0 || nfdat.near_kind == 1) {
        svc_.nfpat();
    } else if (nfdat.near_kind == 2) {
        svc_.nfline();
    }
}

bool command_loop::do_card(const command_card& c) {
    const std::string& m = c.mnemonic;
    if (m == "EK" || m == "KH") {
        write(kListing, "(/,' THE EK AND KH COMMANDS HAVE NO EFFECT IN QIR-4',/)");
    } else if (m == "EX") {
        rsetex(c, s_);
    } else if (m == "NT" || m == "TL") {
        rsetnt(c, s_);
    } else if (m == "IS") {
        rsetis(c, s_);
    } else if (m == "LD") {
        rsetld(c, s_);
    } else if (m == "GN") {
        rsetgn(c, s_);
    } else if (m == "PT") {
        rsetpt(c);
    } else if (m == "PQ") {
        rsetpq(c);
    } else if (m == "UM") {
        rsetum(c, s_);
    } else if (m == "FR") {
        rsetfr(c, s_);
    } else if (m == "JN") {
        rsetjn(c, s_);
    } else if (m == "VC") {
        rsetvc(c, s_);
    } else if (m == "GD") {
        rsetgd(c, s_);
        // Above level 2 a later start enters at the excitation, past the per-frequency steps, so
        // the ground is set up here for the current frequency. The level is tested after rsetgd
        // has run.
        if (s_.runlevel > 2) svc_.setgnd(frqdat.freqmhz);
    } else if (m == "PL") {
        rsetpl(c, s_);
        if (outfil.ploton == 1) geoout();
    } else if (m == "PS") {
        s_.pendingaction = pending::lengths;
        execute(entry::new_frequency);
    } else if (m == "CP") {
        rsetcp(c, s_);
        if (s_.runlevel >= 3) {
            svc_.couple(cppram.cptag1, cppram.cpseg1, cppram.cptag2, cppram.cpseg2);
        } else {
            execute_by_level();
        }
    } else if (m == "NE" || m == "NH" || m == "LE" || m == "LH") {
        if (m[0] == 'N') {
            rsetnf(c, s_);
        } else {
            rsetnl(c, s_);
        }
        // With a sweep the request waits for the execution card.
        if (frqdat.freqcount != 1) return true;
        // At level 4 the request is printed without another execute, and near_kind then goes to -1
        // to mark it as served.
        if (s_.runlevel == 4) {
            near_fields();
            write(kListing, "(///)");
            nfdat.near_kind = -1;
        } else {
            execute_by_level();
        }
    } else if (m == "RP" || m == "XQ") {
        if (m == "XQ") {
            // The early return comes before rsetxq, so an ignored XQ stores no request.
            if (xq_ignored(c, s_)) return true;
            rsetxq(c, s_);
        } else {
            rsetrp(c, s_);
        }
        if (s_.runlevel == 4) {
            if (gnd.pattern_mode != -1) svc_.rdpat(netcx.pinput, netcx.pnetwork, s_.loss);
            write(kListing, "(///)");
            gnd.pattern_mode = -1;
        } else {
            execute_by_level();
        }
    } else if (m == "WG") {
        s_.pendingaction = pending::write_ngf;
        if (matpar.ICASX != 0) {
            write(kListing, "(' MAIN: ERROR - N.G.F. IN USE.  CANNOT WRITE NEW N.G.F.')");
            stop();
        }
        // Set before either branch below; integer division drops the half, so an iresrv of 1001
        // reserves 500. The name is kept in a member because below level 3 this branch does not
        // call gfout itself.
        s_.ngfreserve = cmarray.iresrv / 2;
        wg_name_ = c.text.str();
        if (s_.runlevel >= 3) {
            svc_.gfout(wg_name_);
        } else {
            execute_by_level();
        }
    } else if (m == "EN") {
        end_run();
    } else if (m == "NX") {
        return false;
    } else {
        write(kListing, "(///,10X,'MAIN: FAULTY INPUT COMMAND LABEL AFTER GEOMETRY',' SECTION')");
        stop();
    }
    return true;
}

void command_loop::end_run() {
    svc_.gn3tabwrite();
    write(kListing, "(/,' RUN TIME =',F10.3)", cpu_seconds() - s_.run_start);
    svc_.close_scratch(unit_numbers::matrix_scratch);
    stop();
}

void command_loop::next_structure() {
    svc_.gn3tabwrite();
    // A false result returns before the arrays are released, so they stay allocated.
    if (!svc_.close_scratch(unit_numbers::matrix_scratch)) return;
    dealloc_cm();
    dealloc_zarray();
    dealloc_sheath();
    dealloc_zload_data();
    dealloc_sheath_data();
    dealloc_ip();
    dealloc_ysc();
}

}  // namespace qir42
