// Allocate, grow and release of the connection, junction and solution work arrays.
#include "qir42/data/work_modules.hpp"

#include <algorithm>
#include <cstring>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/module_storage.hpp"

namespace qir42 {

namespace {
// Sizes, resizes and frees the solver's work arrays, which live in single module instances shared
// by the whole program. The alloc routines drop the old arrays before asking for new ones, so
// contents are lost, except that alloc_network_sol returns early at an unchanged capacity. The
// realloc routines instead carry leading entries over through a temporary copy. Nothing reports a
// status to the caller: a failed allocation writes its message and ends the run. The matrix cm
// takes its entry count from iresrv, which has to be set before alloc_cm or realloc_cm is called.
segj_mod_module& sj = segj_mod;
cmarray_module& cma = cmarray;
}  // namespace

// ---- segj_mod -----------------------------------------------------------------------

void alloc_segj(int capacity) {
    // One capacity stands for all six arrays of the group, so they must keep equal sizes;
    // realloc_segj reads it as the old size.
    sj.nsjmax = capacity;
    for (array1<complex>* a : {&sj.ax, &sj.bx, &sj.cx}) a->release();
    for (array1<int>* a : {&sj.jco, &sj.jncseg, &sj.jncend}) a->release();
    // The message names the group by its first member, so it does not tell which of the six
    // allocations failed.
    for (array1<complex>* a : {&sj.ax, &sj.bx, &sj.cx})
        allocate_or_stop(*a, " ALLOC_SEGJ: Error allocating AX...", capacity);
    for (array1<int>* a : {&sj.jco, &sj.jncseg, &sj.jncend})
        allocate_or_stop(*a, " ALLOC_SEGJ: Error allocating AX...", capacity);
}

// Two work copies of k entries serve six arrays in turn, ctemp for the complex and itemp for the
// integer ones. Growing from 30 to 50 gives k = 30, and entries 31 to 50 receive no copied value;
// shrinking from 50 to 30 also gives k = 30 and drops the rest.
void realloc_segj(int capacity) {
    const int k = std::max(0, std::min(sj.nsjmax, capacity));
    array1<int> itemp;
    array1<complex> ctemp;
    work_copy_or_stop(itemp, k, " REALLOC_SEGJ: Error allocating ITEMP");
    work_copy_or_stop(ctemp, k, " REALLOC_SEGJ: Error allocating ITEMP");
    keep_leading(sj.ax, capacity, k, ctemp, " REALLOC_SEGJ: Error reallocating AX");
    keep_leading(sj.bx, capacity, k, ctemp, " REALLOC_SEGJ: Error reallocating BX");
    keep_leading(sj.cx, capacity, k, ctemp, " REALLOC_SEGJ: Error reallocating CX");
    keep_leading(sj.jco, capacity, k, itemp, " REALLOC_SEGJ: Error reallocating JCO");
    keep_leading(sj.jncseg, capacity, k, itemp, " REALLOC_SEGJ: Error reallocating JNCSEG");
    keep_leading(sj.jncend, capacity, k, itemp, " REALLOC_SEGJ: Error reallocating JNCEND");
    // Stored last: k needs the old capacity, and only here do all six arrays have the new size.
    sj.nsjmax = capacity;
}

void alloc_iscon(int capacity) {
    sj.nscngf = capacity;
    sj.iscon.release();
    allocate_or_stop(sj.iscon, " ALLOC_ISCON: Error allocating ISCON", capacity);
}

// keep_leading limits k once more to the array's real size, so an iscon that was never allocated
// simply comes out as a new array with nothing copied.
void realloc_iscon(int capacity) {
    const int k = std::max(0, std::min(sj.nscngf, capacity));
    array1<int> itemp;
    work_copy_or_stop(itemp, k, " REALLOC_ISCON: Error allocating ITEMP");
    keep_leading(sj.iscon, capacity, k, itemp, " REALLOC_ISCON: Error reallocating ISCON");
    sj.nscngf = capacity;
}

void alloc_ipcon(int capacity) {
    sj.nspngf = capacity;
    sj.ipcon.release();
    allocate_or_stop(sj.ipcon, " ALLOC_IPCON: Error allocating IPCON", capacity);
}

// nspngf is independent of nscngf, so this list can be resized without touching iscon.
void realloc_ipcon(int capacity) {
    const int k = std::max(0, std::min(sj.nspngf, capacity));
    array1<int> itemp;
    work_copy_or_stop(itemp, k, " REALLOC_IPCON: Error allocating ITEMP");
    keep_leading(sj.ipcon, capacity, k, itemp, " REALLOC_IPCON: Error reallocating IPCON");
    sj.nspngf = capacity;
}

// Sets up a square system of order nw * m: nw = 3 and m = 20 give 60 entries in ipq and rhsq and a
// 60 by 60 pmatq.
void alloc_qmat(int nw, int m) {
    sj.nsjsol = m;
    // The order is formed in 64 bits: an order beyond 32 bits cannot be allocated.
    const std::int64_t order = static_cast<std::int64_t>(nw) * m;
    sj.ipq.release();
    sj.rhsq.release();
    sj.pmatq.release();
    // nw = m = 50000 gives 2.5e9, above the 32-bit limit of 2147483647. jnqdim is an int, so it is
    // set to 0 rather than to a truncated order.
    if (order > INT32_MAX || order < INT32_MIN) {
        sj.jnqdim = 0;
        allocation_failed(" ALLOC_QMAT: Error allocating IPQ...");
    }
    sj.jnqdim = static_cast<int>(order);
    allocate_or_stop(sj.ipq, " ALLOC_QMAT: Error allocating IPQ...", order);
    allocate_or_stop(sj.rhsq, " ALLOC_QMAT: Error allocating IPQ...", order);
    allocate_or_stop(sj.pmatq, " ALLOC_QMAT: Error allocating IPQ...", order, order);
}

// ---- juncq_mod, crnt_mod, symmetry_mod ----------------------------------------------

void alloc_juncq(int segments) {
    juncq_mod_module& jq = juncq_mod;
    jq.ipqend.release();
    jq.qsege1.release();
    jq.qsege2.release();
    allocate_or_stop(jq.ipqend, " ALLOC_JUNCQ: Error allocating QSEGE1...", segments);
    allocate_or_stop(jq.qsege1, " ALLOC_JUNCQ: Error allocating QSEGE1...", segments);
    allocate_or_stop(jq.qsege2, " ALLOC_JUNCQ: Error allocating QSEGE1...", segments);
}

// cur has its own length because patches add three entries each behind the segments: the far field
// reads up to n + 3 m, so 10 segments and 2 patches need at least 16.
void alloc_crnt(int segments, int cur_length) {
    crnt_mod_module& c = crnt_mod;
    for (array1<complex>* a : {&c.aix, &c.bix, &c.cix, &c.xks, &c.cur}) a->release();
    // Without segments the four per-segment arrays stay released, while cur is still allocated.
    if (segments > 0) {
        for (array1<complex>* a : {&c.aix, &c.bix, &c.cix, &c.xks})
            allocate_or_stop(*a, " ALLOC_CRNT: Error allocating AIX...", segments);
    }
    allocate_or_stop(c.cur, " ALLOC_CRNT: Error allocating CUR", cur_length);
}

void alloc_smat(int sections) {
    symmetry_mod.ssx.release();
    allocate_or_stop(symmetry_mod.ssx, " ALLOC_SMAT: Error allocating SSX", sections, sections);
}

// ---- cmarray ------------------------------------------------------------------------

namespace {
// Refuses a reserve that is not the square of the dimension, before anything is released.
void check_reserve(std::string_view format) {
    // Widened before multiplying, since a dimension of 50000 already has a square that overflows
    // an int.
    const std::int64_t square = static_cast<std::int64_t>(cma.maxmat) * cma.maxmat;
    if (cma.iresrv != square) {
        // The format carries the name of the calling routine; the reserve and the expected square
        // follow it.
        write(unit_numbers::listing, format, static_cast<long long>(cma.iresrv),
              static_cast<long long>(square));
        stop();
    }
}
}  // namespace

// iresrv is checked here, not set. After dealloc_cm it is 0, so a new reserve must be stored
// before any dimension other than 0 passes.
void alloc_cm(int dimension) {
    cma.maxmat = dimension;
    check_reserve("('ALLOC_CM: Error - IRESRV,IRESRVX=',2I12)");
    cma.cm.release();
    // Uninitialised on purpose: the fill writes every entry it later reads.
    allocate_or_stop(cma.cm, " ALLOC_CM: Error allocating CM", cma.iresrv);
}

void realloc_cm(int dimension) {
    cma.maxmat = dimension;
    check_reserve("('REALLOC_CM: Error - IRESRV,IRESRVX=',2I12)");
    // The smallest of old size, new size and a positive IMAT is kept: 10000 old entries, a reserve
    // of 40000 and IMAT = 6400 carry over 6400.
    std::int64_t k = std::min<std::int64_t>(cma.cm.allocated() ? cma.cm.size() : 0, cma.iresrv);
    // Only the entries that hold a matrix are worth carrying over.
    if (matpar.IMAT > 0) k = std::min<std::int64_t>(k, matpar.IMAT);
    array1<complex> temp;
    work_copy_or_stop(temp, k, " REALLOC_CM: Error reallocating TEMP");
    // memcpy needs valid pointers even for zero bytes, and with k = 0 cm may have no storage at
    // all.
    if (k > 0)
        std::memcpy(static_cast<void*>(temp.data()), cma.cm.data(),
                    static_cast<std::size_t>(k) * sizeof(complex));
    // Released before the new matrix is requested, so the old and new matrices never occupy memory
    // together; only temp overlaps with each.
    cma.cm.release();
    allocate_or_stop(cma.cm, " REALLOC_CM: Error reallocating CM", cma.iresrv);
    if (k > 0)
        std::memcpy(static_cast<void*>(cma.cm.data()), temp.data(),
                    static_cast<std::size_t>(k) * sizeof(complex));
}

void dealloc_cm() {
    cma.iresrv = 0;
    cma.maxmat = 0;
    cma.cm.release();
}

void alloc_ip(int k) {
    cma.ip.release();
    // Doubled in 64 bits, so a large k cannot overflow.
    allocate_or_stop(cma.ip, " ALLOC_IP: Error allocating IP", 2 * static_cast<std::int64_t>(k));
}

void realloc_ip(int k) {
    // No module field records the size of ip, so the old size comes from the array itself.
    const std::int64_t kept =
        std::max<std::int64_t>(0, std::min<std::int64_t>(cma.ip.allocated() ? cma.ip.size() : 0, k));
    array1<int> itemp;
    work_copy_or_stop(itemp, kept, " REALLOC_IP: Error allocating ITEMP");
    keep_leading(cma.ip, k, kept, itemp, " REALLOC_IP: Error reallocating IP");
}

void dealloc_ip() { cma.ip.release(); }

// ---- ysc_mod, network_sol -----------------------------------------------------------

void alloc_ysc(int size) {
    ysc_mod.ysc.release();
    allocate_or_stop(ysc_mod.ysc, " ALLOC_YSC: Error allocating YSC", size);
}

void dealloc_ysc() { ysc_mod.ysc.release(); }

void alloc_network_sol(int capacity) {
    network_sol_module& ns = network_sol;
    // The network solution reuses its factored matrix while the capacity stands.
    if (ns.cmn.allocated() && ns.netsolmax == capacity) return;
    // Reached on first use or when the capacity changes. All nine arrays are replaced together,
    // which is why testing cmn alone above is enough, and any factored matrix in cmn is lost.
    ns.netsolmax = capacity;
    for (array1<int>* a : {&ns.ipnt, &ns.nteqa, &ns.ntveqa}) a->release();
    ns.cmn.release();
    for (array1<complex>* a : {&ns.rhnx, &ns.rhnt, &ns.vltnet, &ns.svolts, &ns.scurrent}) a->release();
    allocate_or_stop(ns.ipnt, " ALLOC_NETWORK: Error allocating IPNT", capacity);
    allocate_or_stop(ns.nteqa, " ALLOC_NETWORK: Error allocating NTEQA", capacity);
    allocate_or_stop(ns.ntveqa, " ALLOC_NETWORK: Error allocating NTVEQA", capacity);
    allocate_or_stop(ns.cmn, " ALLOC_NETWORK: Error allocating CMN", capacity, capacity);
    allocate_or_stop(ns.rhnx, " ALLOC_NETWORK: Error allocating RHNX", capacity);
    allocate_or_stop(ns.rhnt, " ALLOC_NETWORK: Error allocating RHNT", capacity);
    allocate_or_stop(ns.vltnet, " ALLOC_NETWORK: Error allocating VLTNET", capacity);
    allocate_or_stop(ns.svolts, " ALLOC_NETWORK: Error allocating SVOLTS", capacity);
    allocate_or_stop(ns.scurrent, " ALLOC_NETWORK: Error allocating SCURRENT", capacity);
}

}  // namespace qir42
