// The execution of the run loop: frequency set-up, ground, loading, fill and factor, the
// excitation loop with its printed tables, and the end of a frequency or of a sweep.
#include <algorithm>

#include "qir42/common/edit_format.hpp"
#include "qir42/control/printers.hpp"
#include "qir42/control/run_loop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/solution/wall_clock.hpp"

namespace qir42 {
namespace {
// Carries out an execution request: prepares a frequency, fills and factors the matrix, steps
// through the excitations while printing, and repeats this along a frequency sweep. execute drives
// the loop, and the results of set_up_frequency and excitation_loop tell it whether to stop or go
// on. The run level records progress as 2 during set-up, 3 once the matrix is factored and 4 once
// an excitation is solved. The routines share their data through the common blocks and the run
// state, so the order of the steps matters.
constexpr int kListing = unit_numbers::listing;
}

// The entry decides how much is redone. new_frequency restarts the sweep at freqstart, arrays sets
// up the frequency already in hand, and excitation goes straight to the sources and so needs a
// matrix already factored for that frequency.
void command_loop::execute(entry e) {
    if (e == entry::new_frequency) {
        frqdat.freqmhz = frqdat.freqstart;
        // The layout is chosen once per structure; later frequencies keep it.
        if (matpar.IMAT == 0)
            svc_.fblock(netcx.cellequations, cmarray.neq, cmarray.iresrv, s_.ngfreserve, model_data.ipsym);
        s_.freqindex = 1;
    }
    for (;;) {
        if (e != entry::excitation) {
            s_.runlevel = 2;
            // A false result means the request was completed during set-up, as for segment
            // lengths, a Green's function file or coupling, and no excitation follows.
            if (!set_up_frequency()) return;
        }
        const after_excitation next = excitation_loop();
        if (next == after_excitation::next_card) return;
        if (next == after_excitation::end_of_frequency) {
            // ptrecp fills its store only from flag 2 upward, so only then is there a pattern to
            // normalize.
            if (ptcont.curflag > 1) ptrecn();
            if (frqdat.freqcount == s_.freqindex) {
                // The near-field and pattern requests stay set through the whole sweep so that
                // each frequency repeats them. They are cleared after the last one so that the
                // next execution does not print them again.
                nfdat.near_kind = -1;
                gnd.pattern_mode = -1;
                // A single frequency leaves nothing to collapse and no impedance table to print,
                // so end_sweep is skipped.
                if (s_.freqindex == 1) {
                    write(kListing, "(///)");
                    return;
                }
                end_sweep();
                return;
            }
        }
        // A currents-only run arrives here after every frequency, including the last, so the end
        // of its sweep is found by this call and not by the comparison above.
        if (!advance_frequency()) {
            end_sweep();
            return;
        }
        // The matrix depends on frequency, so later rounds do the full set-up even when the first
        // one entered at excitation.
        e = entry::arrays;
    }
}

// Starting at 10 MHz with step 2 and count 3, kind 1 gives 10, 20 and 40, and the other kinds give
// 10, 12 and 14. When the count is passed, the frequency is left at its last value, which
// end_sweep relies on.
bool command_loop::advance_frequency() {
    s_.freqindex += 1;
    if (s_.freqindex > frqdat.freqcount) return false;
    if (frqdat.freqkind == 1) {
        frqdat.freqmhz *= frqdat.freqstep;
    } else {
        frqdat.freqmhz += frqdat.freqstep;
    }
    return true;
}

void command_loop::end_sweep() {
    if (s_.normflag != 0) ptzped();
    // The sweep shrinks to its last frequency, so a further execution without a new frequency
    // request runs once at that value.
    frqdat.freqcount = 1;
    frqdat.freqstart = frqdat.freqmhz;
    write(kListing, "(///)");
    s_.freqindex = 1;
}

void command_loop::allocate_frequency_arrays() {
    const auto& md = model_data;
    auto& ca = cmarray;
    if (zload_sheath.nload > 0 || zload_sheath.nlodf > 0) {
        if (!zload_sheath.zarray.allocated()) {
            alloc_zarray(md.n);
        } else {
            realloc_zarray(md.n, md.n1);
        }
    }
    alloc_crnt(md.n, ca.neqmax);
    alloc_juncq(md.n);
    // Matrix storage is touched only when the wanted size differs from the present one. The
    // resizing call is used when n1 or m1 is nonzero, the plain allocation otherwise.
    if (ca.maxmat != ca.maxmatn) {
        if (md.n1 + md.m1 == 0) {
            alloc_cm(ca.maxmatn);
        } else {
            realloc_cm(ca.maxmatn);
        }
    }
    if (!ca.ip.allocated()) {
        alloc_ip(ca.neqmat);
    } else {
        realloc_ip(ca.neqmat);
    }
}

// Storage comes first, then the ground constants, since inset is handed gnd.omega and the ground
// block must describe the new frequency by then. Returns true only when an excitation should
// follow.
bool command_loop::set_up_frequency() {
    allocate_frequency_arrays();
    svc_.setgnd(frqdat.freqmhz);
    if (gnd.ground_type == 3) svc_.setgndeh();
    svc_.inset(gnd.omega);
    svc_.xkset();
    // Lengths need the frequency but no matrix, so this leaves before loading and filling, with
    // the run level still at 2. The changed pending action keeps the printout from repeating.
    if (s_.pendingaction == pending::lengths) {
        if (model_data.n > 0) ptslen();
        s_.pendingaction = pending::ground;
        return false;
    }

    auto& zs = zload_sheath;
    write(kListing, "(///,31X,'- - - STRUCTURE IMPEDANCE LOADING - - -')");
    if (zs.nload != 0) svc_.load(frqdat.freqmhz);
    if (zs.nload == 0) {
        if (zs.nlodf == 0) {
            write(kListing, "(/ ,35X,'THIS STRUCTURE IS NOT LOADED')");
        } else {
            write(kListing, "(/,36X,'LOADING ONLY IN N.G.F. SECTION')");
        }
    }

    // This step only shrinks: 30 sources in a table of 500 bring it down to 200, while 250 sources
    // in a table of 200 leave it alone.
    const int sources = std::max(source_mod.nsorc, 200);
    if (source_mod.nsomax > sources) realloc_source_dat(sources);
    if (network_def.nonet > 0) {
        const int nets = std::max(network_def.nonet, 200);
        if (network_def.netmx > nets) realloc_network_def(nets);
    }
    svc_.jnqset();
    fill_and_factor();
    s_.runlevel = 3;
    // Earlier currents belong to the previous matrix, so the flag is dropped until excitation_loop
    // has solved again.
    netcx.currentsvalid = 0;

    if (s_.pendingaction == pending::write_ngf) {
        svc_.gfout(wg_name_);
        return false;
    }
    if (s_.pendingaction == pending::coupling) {
        // Coupling returns before excitation_loop, where settlx is otherwise called, so the
        // networks have to be prepared here.
        if (network_def.nonet > 0) svc_.settlx();
        svc_.couple(cppram.cptag1, cppram.cpseg1, cppram.cptag2, cppram.cpseg2);
        return false;
    }
    return true;
}

// Without a Green's function file the whole matrix is filled and factored. With one, only the neq2
// added equations need work; when there are none, nothing is computed and no timing is printed.
void command_loop::fill_and_factor() {
    const auto& ca = cmarray;
    auto timing = [](double fill, double factor) {
        write(kListing,
              "(///,32X,'- - - MATRIX TIMING - - -',//,24X,'FILL=',F9.3,  ' SEC.,  FACTOR=',F9.3,' SEC.')",
              fill, factor);
    };
    if (matpar.ICASX == 0) {
        const double t0 = wall_seconds();
        svc_.cmset(ca.neq);
        const double t1 = wall_seconds();
        svc_.factrs(netcx.cellequations, ca.neq);
        const double t2 = wall_seconds();
        timing(t1 - t0, t2 - t1);
    } else if (ca.neq2 != 0) {
        const double t0 = wall_seconds();
        svc_.cmngf(ca.ib11, ca.ic11, ca.id11, ca.neq, ca.neq2);
        const double t1 = wall_seconds();
        svc_.facgf(ca.ib11, ca.ic11, ca.id11, fourth_part_, ca.neq, ca.neq2);
        const double t2 = wall_seconds();
        timing(t1 - t0, t2 - t1);
    }
}

// Steps theta in the outer loop and phi in the inner one by changing source entry nscinc in place.
// From (0,0) with two thetas, three phis and steps of 10, the order is (0,0), (0,10), (0,20),
// (10,0), (10,10), (10,20). An nscinc outside the source list changes no angles, but the loops
// still run.
command_loop::after_excitation command_loop::excitation_loop() {
    auto& sm = source_mod;
    const auto& md = model_data;
    s_.excount = 0;
    netcx.netprintoff = 0;
    const int k = sm.nscinc;
    const bool stepped = k >= 1 && k <= sm.nsorc;
    const double theta0 = stepped ? sm.psor1(k) : 0.0;
    const double phi0 = stepped ? sm.psor2(k) : 0.0;
    // The receiving-pattern line reads its angles from a plane-wave entry only.
    const bool plane_wave = stepped && sm.isortp(k) == 2;
    const bool currents_only = s_.pendingaction == pending::currents_only;
    // Needed for the early returns, which would otherwise leave a stepped angle in the source
    // table for the next frequency or card.
    auto restore = [&] {
        if (!stepped) return;
        sm.psor1(k) = theta0;
        sm.psor2(k) = phi0;
    };

    const int thetas = sm.nthinc, phis = sm.nphinc;
    for (int it = 1; it <= thetas; ++it) {
        for (int ip = 1; ip <= phis; ++ip) {
            s_.excount += 1;
            ptexct(ptcont.curflag);
            svc_.etmns();
            // Networks do not change with the angle, so they are printed and prepared on the first
            // step only.
            if (network_def.nonet > 0 && s_.excount == 1) {
                ptnetw();
                svc_.settlx();
            } else if (s_.excount > 1 && ptcont.curflag > 0) {
                netcx.netprintoff = 1;
            }
            svc_.netwk();
            if (outfil.ploton == 1) curout();
            netcx.currentsvalid = 1;
            if (s_.normflag != 0) zpsave(s_.freqindex, frqdat.freqmhz, netcx.zinput, netcx.zinseg);

            const int flag = ptcont.curflag;
            if (flag >= 1) {
                if (md.n > 0)
                    ptrecp(plane_wave ? sm.psor1(k) : 0.0, plane_wave ? sm.psor2(k) : 0.0,
                           plane_wave ? sm.psor3(k) : 0.0, plane_wave ? sm.psor5(k) : 0.0, flag,
                           ptcont.curtag, ptcont.curfirst, ptcont.curlast, s_.excount);
            } else if (flag != -1 && md.n > 0) {
                ptwirc(flag, ptcont.curtag, ptcont.curfirst, ptcont.curlast);
            }
            if (ptcont.chgflag != -1 && md.n > 0)
                ptwirq(ptcont.chgflag, ptcont.chgtag, ptcont.chgfirst, ptcont.chglast);
            if ((flag == -2 || flag == 0) && md.m > 0) ptpchc();
            if (s_.lastextype == 0 || s_.lastextype > 4) s_.loss = pwrbgt(netcx.pinput, netcx.pnetwork);
            s_.runlevel = 4;

            if (currents_only) {
                // Last excitation types 1 to 3 go on through all angles; other types are finished
                // after one step and leave at once.
                if (s_.lastextype < 1 || s_.lastextype > 3) {
                    restore();
                    if (frqdat.freqcount != 1) return after_excitation::next_frequency;
                    write(kListing, "(///)");
                    return after_excitation::next_card;
                }
            } else {
                near_fields();
                if (gnd.pattern_mode != -1) svc_.rdpat(netcx.pinput, netcx.pnetwork, s_.loss);
            }
            if (stepped && ip < phis) sm.psor2(k) += sm.dphinc;
        }
        if (stepped) {
            // Phi returns to its start before theta moves, so each theta row covers the same phi
            // values.
            sm.psor2(k) = phi0;
            if (it < thetas) sm.psor1(k) += sm.dthinc;
        }
    }
    if (stepped) sm.psor1(k) = theta0;
    return after_excitation::end_of_frequency;
}

}  // namespace qir42
