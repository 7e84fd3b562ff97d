// One frequency in the main program's order: see loaded_structure.hpp.
#include "loaded_structure.hpp"

#include "qir42/common/edit_format.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/ground/ground_setup.hpp"
#include "qir42/solution/basis_functions.hpp"
#include "qir42/solution/excitation.hpp"
#include "qir42/solution/factor_solve.hpp"
#include "qir42/solution/junction_charges.hpp"
#include "qir42/solution/loads.hpp"
#include "qir42/solution/matrix_fill.hpp"
#include "qir42/solution/network_solution.hpp"
#include "qir42/solution/sheaths.hpp"
#include "qir42/solution/storage_plan.hpp"

namespace qir42::testing {

// Replaces the whole load table, copying the zero-based list into arrays that count from 1. An
// empty list leaves nload at 0, which makes fill_and_factor skip load.
void set_loads(const std::vector<LoadEntry>& loads) {
    auto& zs = zload_sheath;
    const int k = static_cast<int>(loads.size());
    // One entry more than needed, so an empty list still asks for a size of 1.
    alloc_zload_data(k + 1);
    zs.nload = k;
    zs.nlodf = 0;
    for (int e = 1; e <= k; ++e) {
        const LoadEntry& l = loads[e - 1];
        zs.ldtyp(e) = l.type, zs.ldtag(e) = l.tag, zs.ldtagf(e) = l.first, zs.ldtagt(e) = l.last;
        zs.zlr(e) = l.r, zs.zli(e) = l.l, zs.zlc(e) = l.c;
    }
}

// Works as set_loads does, for the sheath table, and also drops the arrays left from an earlier
// table.
void set_sheaths(const std::vector<SheathEntry>& sheaths) {
    auto& zs = zload_sheath;
    const int k = static_cast<int>(sheaths.size());
    alloc_sheath_data(k + 1);
    zs.nins = k;
    zs.ninsf = 0;
    for (int e = 1; e <= k; ++e) {
        const SheathEntry& s = sheaths[e - 1];
        zs.intag(e) = s.tag, zs.intagf(e) = s.first, zs.intagt(e) = s.last;
        zs.epsin(e) = s.epsr, zs.sigin(e) = s.sigma, zs.radin(e) = s.radius;
    }
    zs.brins.release();
    zs.ceins.release();
}

void single_voltage_source(int feed) {
    alloc_source_dat(4);
    source_mod.nsorc = 1;
    source_mod.isortp(1) = 1;
    source_mod.psor1(1) = feed;
    source_mod.psor2(1) = 1.0;
    source_mod.psor3(1) = 0.0;
}

// Rebuilds the state of one frequency from scratch, so the caller must already have built the
// structure and set the load table. A negative ground_type selects free space.
void fill_and_factor(const RunSettings& run) {
    auto& md = model_data;
    const bool ground = run.ground_type >= 0;
    conset();
    setgn = {};
    setgn.epsr_upper = 1.0;
    setgn.epsr_ground = run.epsr;
    setgn.sigma_ground = run.sigma;
    gnd = {};
    gnd.ground_flag = ground ? 2 : 1;
    gnd.ground_type = ground ? run.ground_type : 0;
    gnd.pattern_mode = -1;
    vlcapc.capmodel = 0;
    setjn.junctionopt = 1;
    network_def.nonet = 0;  // networks and current sources are set by the caller after the fill
    source_mod.ncursorc = 0;
    md.n2 = md.n1 + 1;
    // One unknown per segment and two per patch: 21 segments without patches give 21. The current
    // array below is sized with three per patch instead.
    const int neq = md.n + 2 * md.m;
    auto& cma = cmarray;
    cma.neq = neq;
    cma.neq2 = 0;
    cma.neqmat = neq;
    cma.neqmax = md.n + 3 * md.m;
    cma.iresrv = run.limit;
    cma.cm.release();
    // Keeps at least one element even when the limit is 0.
    cma.cm.allocate(std::max<std::int64_t>(run.limit, 1));
    cma.ip.release();
    cma.ip.allocate(2 * neq);
    alloc_crnt(md.n, cma.neqmax);
    alloc_juncq(md.n);
    alloc_segj(100);
    // Has to precede inset, which is handed gnd.omega; the reset of gnd above cleared it.
    setgnd(run.fmhz);
    inset(gnd.omega);
    xkset();
    write(unit_numbers::listing, "(///,31X,'- - - STRUCTURE IMPEDANCE LOADING - - -')");
    if (zload_sheath.nload > 0) load(run.fmhz);
    jnqset();
    // From here the order is fixed: fblock plans the storage, cmset fills the matrix and factrs
    // factors it, leaving the pivots in ip.
    matpar = {};
    fblock(md.np, neq, run.limit, 0, md.ipsym);
    cmset(neq, cma.cm.data(), 11);
    factrs(md.np, neq, cma.cm.data(), cma.ip.data(), 11, 12);
    // Marks currents from an earlier solution as not valid for the new matrix.
    netcx.currentsvalid = 0;
}

// Needs the source table set beforehand. The same array serves twice: etmns puts the excitation
// into cur, then netwk works on it and leaves the input impedance in zinput.
complex solve_loaded(const RunSettings& run) {
    fill_and_factor(run);
    etmns(crnt_mod.cur);
    netwk(crnt_mod.cur);
    return netcx.zinput;
}

}  // namespace qir42::testing
