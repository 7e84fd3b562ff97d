// Allocate, grow and release of the data modules the input fills.
#include "qir42/data/data_modules.hpp"

#include <algorithm>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/module_storage.hpp"

namespace qir42 {

namespace {

// Manages the storage of global module arrays that the rest of the program reads by name, working
// on groups that are sized together. In each group an alloc routine gives back the old arrays
// before requesting new ones, and a realloc routine carries entries over through a work copy of
// the matching element type. Groups with a capacity member record the new size there, and later
// calls use it to decide how much to keep. Counts such as nload or nsorc are read but never
// written here, so the caller keeps them in step.
model_data_module& md = model_data;

// Ties an array to the name its failure message prints, so one loop can serve a whole group and
// still report which array failed. The pointer refers to a member of a global module and owns
// nothing.
struct named_int {
    array1<int>* array;
    const char* name;
};
struct named_real {
    array1<double>* array;
    const char* name;
};
struct named_complex {
    array1<complex>* array;
    const char* name;
};

// Returns an owning string, built before each call that takes it, whether or not the allocation
// then fails. The prefix has to end in a blank, since the name is appended directly.
std::string with_name(std::string_view prefix, const char* name) { return std::string(prefix) + name; }

}  // namespace

// ---- model_data ---------------------------------------------------------------------

void alloc_model_data(int capacity) {
    // Both members take the same value because ld marks the top entry, from which patches are
    // counted downwards. The counts n and m stay as they were, although the entries they refer to
    // are gone after this call.
    md.mmxseg = capacity;
    md.ld = capacity;
    // Every array is released before the first new one is requested, so old and new storage of the
    // group are not held together. An array added to the module must join both the release and the
    // allocate lists.
    for (array1<int>* a : {&md.icon1, &md.icon2, &md.itag, &md.iconx}) a->release();
    for (array1<double>* a : {&md.x, &md.y, &md.z, &md.si, &md.bi, &md.cab, &md.sab, &md.salp, &md.t1x,
                              &md.t1y, &md.t1z, &md.t2x, &md.t2y, &md.t2z})
        a->release();
    for (array1<int>* a : {&md.icon1, &md.icon2, &md.itag, &md.iconx})
        allocate_or_stop(*a, " ALLOC_MODEL_DATA: Error allocating ICON1...", capacity);
    for (array1<double>* a : {&md.x, &md.y, &md.z, &md.si, &md.bi, &md.cab, &md.sab, &md.salp, &md.t1x,
                              &md.t1y, &md.t1z, &md.t2x, &md.t2y, &md.t2z})
        allocate_or_stop(*a, " ALLOC_MODEL_DATA: Error allocating X,Y,...", capacity);
}

void realloc_model_data(int capacity) {
    // Widened to 64 bits so that the sums and index arithmetic below are not done in int.
    const std::int64_t c = capacity;
    const int n = md.n;
    const int m = md.m;
    // Segments fill the arrays from the bottom and patches from the top, so both fit only if n + m
    // does not exceed the new capacity. Equality is accepted: n = 3, m = 2 and capacity 5 puts
    // segments in 1..3 and patches in 4..5.
    if (c < static_cast<std::int64_t>(n) + m) {
        write(
            unit_numbers::listing,
            "('REALLOC_MODEL_DATA: Error - reallocated size is too',        ' small',/,'MAXSEGX,N,M:',3I10)",
            capacity, n, m);
        stop();
    }
    // The old capacity locates the patches in the old arrays, so it is taken before mmxseg is
    // overwritten at the end.
    const std::int64_t old_top = md.mmxseg;
    const named_int ints[] = {
        {&md.icon1, "ICON1"}, {&md.icon2, "ICON2"}, {&md.itag, "ITAG"}, {&md.iconx, "ICONX"}};
    const named_real reals[] = {{&md.x, "X"},     {&md.y, "Y"},     {&md.z, "Z"},     {&md.si, "SI"},
                                {&md.bi, "BI"},   {&md.cab, "CAB"}, {&md.sab, "SAB"}, {&md.salp, "SALP"},
                                {&md.t1x, "T1X"}, {&md.t1y, "T1Y"}, {&md.t1z, "T1Z"}, {&md.t2x, "T2X"},
                                {&md.t2y, "T2Y"}, {&md.t2z, "T2Z"}};
    array1<int> itemp;
    // The integer arrays keep their first n entries only; the move of top entries further down
    // applies to the real arrays alone.
    work_copy_or_stop(itemp, n, " REALLOC_MODEL_DATA: Error allocating ITEMP");
    for (const named_int& a : ints)
        keep_leading(*a.array, c, n, itemp, with_name(" REALLOC_ELEM_DAT: Error reallocating ", a.name));
    // Frees the integer buffer before the two real work buffers are requested, which lowers peak
    // memory.
    itemp.release();
    array1<double> temp, tempb;
    work_copy_or_stop(temp, n, " REALLOC_MODEL_DATA: Error allocating TEMP");
    work_copy_or_stop(tempb, m, " REALLOC_MODEL_DATA: Error allocating TEMPB");
    for (const named_real& a : reals) {
        array1<double>& v = *a.array;
        // Bounds the copy by the real size of the array, so one that was never allocated
        // contributes nothing and is simply created at the new size.
        const std::int64_t kept = std::min<std::int64_t>(n, v.allocated() ? v.size() : 0);
        for (std::int64_t i = 1; i <= kept; ++i) temp(i) = v(i);
        // Patches sit at the top: old entries old_top-m+1..old_top.
        const bool patches = v.allocated() && old_top - m >= 0 && old_top <= v.size();
        // With an old capacity of 10 and m = 2, this saves entries 9 and 10. The patches flag is
        // part of the loop condition, so nothing is read when the old top does not lie inside the
        // array.
        for (std::int64_t j = 1; patches && j <= m; ++j) tempb(j) = v(old_top - m + j);
        // From here the old values exist only in temp and tempb. Releasing first means the old and
        // new versions of a large array are never held at once.
        v.release();
        allocate_or_stop(v, with_name(" REALLOC_ELEM_DAT: Error reallocating ", a.name), c);
        for (std::int64_t i = 1; i <= kept; ++i) v(i) = temp(i);
        // Shifts the patch block to the new top in unchanged order. Going from capacity 10 to 20
        // with m = 2, old entries 9 and 10 become 19 and 20.
        for (std::int64_t j = 1; patches && j <= m; ++j) v(c - m + j) = tempb(j);
    }
    // ld has to move with the data: patch k is looked up at ld + 1 - k, so after growth from 10 to
    // 20 patch 1 is found at entry 20 instead of 10.
    md.mmxseg = capacity;
    md.ld = capacity;
}

// ---- model_data2 --------------------------------------------------------------------

void alloc_model_data2(int size) {
    // This module has no capacity member, so the caller has to remember the size and pass it again
    // when the arrays grow.
    model_data2_module& d = model_data2;
    for (array1<double>* a : {&d.x2, &d.y2, &d.z2}) a->release();
    for (array1<double>* a : {&d.x2, &d.y2, &d.z2})
        allocate_or_stop(*a, " ALLOC_MODEL_DATA2: Error allocating X2,Y2,Z2", size);
}

void realloc_model_data2(int size, int keep) {
    model_data2_module& d = model_data2;
    array1<double> temp;
    // A negative keep gives a work copy of length zero. The same buffer then serves the three
    // arrays in turn.
    work_copy_or_stop(temp, std::max(0, keep), " REALLOC_MODEL_DATA: Error allocating TEMP");
    const named_real arrays[] = {{&d.x2, "X2"}, {&d.y2, "Y2"}, {&d.z2, "Z2"}};
    for (const named_real& a : arrays)
        keep_leading(*a.array, size, keep, temp, with_name(" REALLOC_ELEM_DAT: Error reallocating ", a.name));
}

void dealloc_model_data2() {
    model_data2.x2.release();
    model_data2.y2.release();
    model_data2.z2.release();
}

// ---- zload_sheath: load table -------------------------------------------------------

namespace {
zload_sheath_module& zs = zload_sheath;
}

// nload is not reset, so a caller that starts a new table has to clear it itself.
void alloc_zload_data(int capacity) {
    zs.maxload = capacity;
    for (array1<int>* a : {&zs.ldtyp, &zs.ldtag, &zs.ldtagf, &zs.ldtagt}) a->release();
    for (array1<double>* a : {&zs.zlr, &zs.zli, &zs.zlc}) a->release();
    for (array1<int>* a : {&zs.ldtyp, &zs.ldtag, &zs.ldtagf, &zs.ldtagt})
        allocate_or_stop(*a, " ALLOC_ZLOAD_DATA: Error allocating LDTYP...", capacity);
    for (array1<double>* a : {&zs.zlr, &zs.zli, &zs.zlc})
        allocate_or_stop(*a, " ALLOC_ZLOAD_DATA: Error allocating LDTYP...", capacity);
}

void realloc_zload_data(int capacity) {
    // Keeps no more than the entries in use, the old capacity and the new capacity allow. With
    // capacity 50, nload 30 and maxload 40, k is 30; the outer max turns a negative result into 0.
    const int k = std::max(0, std::min({capacity, zs.nload, zs.maxload}));
    array1<int> itemp;
    array1<double> temp;
    work_copy_or_stop(itemp, k, " REALLOC_ZLOAD_DATA: Error allocating ITEMP...");
    work_copy_or_stop(temp, k, " REALLOC_ZLOAD_DATA: Error allocating ITEMP...");
    const named_int ints[] = {
        {&zs.ldtyp, "LDTYP"}, {&zs.ldtag, "LDTAG"}, {&zs.ldtagf, "LDTAGF"}, {&zs.ldtagt, "LDTAGT"}};
    const named_real reals[] = {{&zs.zlr, "ZLR"}, {&zs.zli, "ZLI"}, {&zs.zlc, "ZLC"}};
    for (const named_int& a : ints)
        keep_leading(*a.array, capacity, k, itemp,
                     with_name(" REALLOC_ZLOAD_DATA: Error reallocating ", a.name));
    for (const named_real& a : reals)
        keep_leading(*a.array, capacity, k, temp,
                     with_name(" REALLOC_ZLOAD_DATA: Error reallocating ", a.name));
    // Written last because k was worked out from the old capacity.
    zs.maxload = capacity;
}

// With maxload at 0, a later realloc_zload_data gets k = 0 and keeps nothing, even if nload still
// holds its old value.
void dealloc_zload_data() {
    zs.maxload = 0;
    for (array1<int>* a : {&zs.ldtyp, &zs.ldtag, &zs.ldtagf, &zs.ldtagt}) a->release();
    for (array1<double>* a : {&zs.zlr, &zs.zli, &zs.zlc}) a->release();
}

// ---- zload_sheath: sheath table -----------------------------------------------------

void alloc_sheath_data(int capacity) {
    zs.maxis = capacity;
    for (array1<int>* a : {&zs.intag, &zs.intagf, &zs.intagt}) a->release();
    for (array1<double>* a : {&zs.epsin, &zs.sigin, &zs.radin}) a->release();
    for (array1<int>* a : {&zs.intag, &zs.intagf, &zs.intagt})
        allocate_or_stop(*a, " ALLOC_ZLOAD_DATA: Error allocating INTAG...", capacity);
    for (array1<double>* a : {&zs.epsin, &zs.sigin, &zs.radin})
        allocate_or_stop(*a, " ALLOC_ZLOAD_DATA: Error allocating INTAG...", capacity);
}

void realloc_sheath_data(int capacity) {
    // Unlike the load table, the number kept depends on the two capacities alone. nins plays no
    // part, so entries beyond it are carried over too: growing from 20 to 30 keeps 20.
    const int k = std::max(0, std::min(zs.maxis, capacity));
    array1<int> itemp;
    array1<double> temp;
    work_copy_or_stop(itemp, k, " REALLOC_SHEATH_DATA: Error allocating ITEMP...");
    work_copy_or_stop(temp, k, " REALLOC_SHEATH_DATA: Error allocating ITEMP...");
    const named_int ints[] = {{&zs.intag, "INTAG"}, {&zs.intagf, "INTAGF"}, {&zs.intagt, "INTAGT"}};
    const named_real reals[] = {{&zs.epsin, "EPSIN"}, {&zs.sigin, "SIGIN"}, {&zs.radin, "RADIN"}};
    for (const named_int& a : ints)
        keep_leading(*a.array, capacity, k, itemp,
                     with_name(" REALLOC_SHEATH_DATA: Error reallocating ", a.name));
    for (const named_real& a : reals)
        keep_leading(*a.array, capacity, k, temp,
                     with_name(" REALLOC_SHEATH_DATA: Error reallocating ", a.name));
    zs.maxis = capacity;
}

// Clearing maxis makes k zero in a later realloc_sheath_data, so that call does not try to keep
// released entries.
void dealloc_sheath_data() {
    zs.maxis = 0;
    for (array1<int>* a : {&zs.intag, &zs.intagf, &zs.intagt}) a->release();
    for (array1<double>* a : {&zs.epsin, &zs.sigin, &zs.radin}) a->release();
}

// ---- zload_sheath: per segment ------------------------------------------------------

void alloc_sheath(int segments) {
    // These arrays have defined starting values, 0 for brins and 1 + 0j for ceins. realloc_sheath
    // repeats the same values for new entries, so the two routines must be changed together.
    zs.brins.release();
    zs.ceins.release();
    if (!zs.brins.allocate_filled(segments, 0.0))
        allocation_failed(" ALLOC_SHEATH: Error allocating BRINS...");
    if (!zs.ceins.allocate_filled(segments, complex(1.0, 0.0)))
        allocation_failed(" ALLOC_SHEATH: Error allocating BRINS...");
}

void realloc_sheath(int size, int keep) {
    // Limits keep to the range 0..size, so shrinking drops the tail and a negative keep counts as
    // none.
    const int k = std::max(0, std::min(keep, size));
    array1<double> temp;
    array1<complex> ctemp;
    work_copy_or_stop(temp, k, " REALLOC_SHEATH: Error allocating TEMP...");
    keep_leading(zs.brins, size, k, temp, " REALLOC_SHEATH: Error reallocating BRINS");
    work_copy_or_stop(ctemp, k, " REALLOC_SHEATH: Error allocating TEMP...");
    keep_leading(zs.ceins, size, k, ctemp, " REALLOC_SHEATH: Error reallocating CEINS");
    // Gives the added entries the values alloc_sheath would have set. With keep = 8 and size = 12,
    // entries 9..12 are filled; when k equals size the loop does not run.
    for (std::int64_t i = k + 1; i <= size; ++i) {
        zs.brins(i) = 0.0;
        zs.ceins(i) = complex(1.0, 0.0);
    }
}

void dealloc_sheath() {
    zs.brins.release();
    zs.ceins.release();
}

// Starts every entry at zero, which realloc_zarray continues for the entries it adds.
void alloc_zarray(int segments) {
    zs.zarray.release();
    if (!zs.zarray.allocate_filled(segments, complex(0.0, 0.0)))
        allocation_failed(" ALLOC_ZARRAY: Error allocating ZARRAY");
}

void realloc_zarray(int size, int keep) {
    const int k = std::max(0, std::min(keep, size));
    array1<complex> temp;
    work_copy_or_stop(temp, k, " REALLOC_ZARRAY: Error allocating TEMP");
    keep_leading(zs.zarray, size, k, temp, " REALLOC_ELEM_DAT: Error reallocating ZARRAY");
    // Only entries above k are cleared; the kept ones must retain their values.
    for (std::int64_t i = k + 1; i <= size; ++i) zs.zarray(i) = complex(0.0, 0.0);
}

void dealloc_zarray() { zs.zarray.release(); }

// ---- source_mod ---------------------------------------------------------------------

namespace {
source_mod_module& sm = source_mod;
}

void alloc_source_dat(int capacity) {
    sm.nsomax = capacity;
    // realloc_source_dat has its own copy of these lists, so an array added here must be added
    // there as well or it would keep its old size.
    const named_int ints[] = {{&sm.nvsora, "NVSORA"}, {&sm.ncsora, "NCSORA"}, {&sm.isortp, "ISORTP"}};
    const named_real reals[] = {{&sm.psor1, "PSOR1"}, {&sm.psor2, "PSOR2"}, {&sm.psor3, "PSOR3"},
                                {&sm.psor4, "PSOR4"}, {&sm.psor5, "PSOR5"}, {&sm.psor6, "PSOR6"}};
    for (const named_int& a : ints) a.array->release();
    for (const named_real& a : reals) a.array->release();
    for (const named_int& a : ints)
        allocate_or_stop(*a.array, with_name(" ALLOC_SOURCE_DAT: Error allocating ", a.name), capacity);
    for (const named_real& a : reals)
        allocate_or_stop(*a.array, with_name(" ALLOC_SOURCE_DAT: Error allocating ", a.name), capacity);
}

void realloc_source_dat(int capacity) {
    // With capacity 10, nsorc 15 and nsomax 20, only 10 sources survive. nsorc stays at 15, so a
    // caller that shrinks the table has to adjust it.
    const int k = std::max(0, std::min({capacity, sm.nsorc, sm.nsomax}));
    const named_int ints[] = {{&sm.nvsora, "NVSORA"}, {&sm.ncsora, "NCSORA"}, {&sm.isortp, "ISORTP"}};
    const named_real reals[] = {{&sm.psor1, "PSOR1"}, {&sm.psor2, "PSOR2"}, {&sm.psor3, "PSOR3"},
                                {&sm.psor4, "PSOR4"}, {&sm.psor5, "PSOR5"}, {&sm.psor6, "PSOR6"}};
    array1<int> itemp;
    work_copy_or_stop(itemp, k, " REALLOC_SOURCE_DAT: Error allocating ITEMP");
    for (const named_int& a : ints)
        keep_leading(*a.array, capacity, k, itemp,
                     with_name(" REALLOC_SOURCE_DAT: Error allocating ", a.name));
    array1<double> temp;
    work_copy_or_stop(temp, k, " REALLOC_SOURCE_DAT: Error allocating TEMP");
    for (const named_real& a : reals)
        keep_leading(*a.array, capacity, k, temp,
                     with_name(" REALLOC_SOURCE_DAT: Error allocating ", a.name));
    sm.nsomax = capacity;
}

// ---- network_def --------------------------------------------------------------------

namespace {
network_def_module& nd = network_def;
}

// Releases all three element types before allocating any of them. nonet keeps its value, though
// the new entries have unspecified contents.
void alloc_network_def(int capacity) {
    nd.netmx = capacity;
    const named_int ints[] = {{&nd.iseg1, "ISEG1"}, {&nd.iseg2, "ISEG2"}, {&nd.netyp, "NETYP"}};
    const named_real reals[] = {{&nd.tlzch, "TLZCH"}, {&nd.tllen, "TLLEN"}};
    const named_complex cplx[] = {{&nd.tlyt1, "TLYT1"},
                                  {&nd.tlyt2, "TLYT2"},
                                  {&nd.yn11, "YN11"},
                                  {&nd.yn12, "YN12"},
                                  {&nd.yn22, "YN22"}};
    for (const named_int& a : ints) a.array->release();
    for (const named_real& a : reals) a.array->release();
    for (const named_complex& a : cplx) a.array->release();
    for (const named_int& a : ints)
        allocate_or_stop(*a.array, with_name(" ALLOC_NETWORK_DEF: Error allocating ", a.name), capacity);
    for (const named_real& a : reals)
        allocate_or_stop(*a.array, with_name(" ALLOC_NETWORK_DEF: Error allocating ", a.name), capacity);
    for (const named_complex& a : cplx)
        allocate_or_stop(*a.array, with_name(" ALLOC_NETWORK_DEF: Error allocating ", a.name), capacity);
}

void realloc_network_def(int capacity) {
    // nonet limits the copy to networks in use, and the old netmx prevents reading past the old
    // arrays. After growing from 30 to 60 with nonet = 12, entries 1..12 are kept.
    const int k = std::max(0, std::min({capacity, nd.nonet, nd.netmx}));
    const named_int ints[] = {{&nd.iseg1, "ISEG1"}, {&nd.iseg2, "ISEG2"}, {&nd.netyp, "NETYP"}};
    const named_real reals[] = {{&nd.tlzch, "TLZCH"}, {&nd.tllen, "TLLEN"}};
    const named_complex cplx[] = {{&nd.tlyt1, "TLYT1"},
                                  {&nd.tlyt2, "TLYT2"},
                                  {&nd.yn11, "YN11"},
                                  {&nd.yn12, "YN12"},
                                  {&nd.yn22, "YN22"}};
    array1<int> itemp;
    work_copy_or_stop(itemp, k, " REALLOC_NETWORK_DEF: Error allocating ITEMP");
    for (const named_int& a : ints)
        keep_leading(*a.array, capacity, k, itemp,
                     with_name(" REALLOC_NETWORK_DEF: Error allocating ", a.name));
    array1<double> temp;
    work_copy_or_stop(temp, k, " REALLOC_NETWORK_DEF: Error allocating TEMP");
    for (const named_real& a : reals)
        keep_leading(*a.array, capacity, k, temp,
                     with_name(" REALLOC_NETWORK_DEF: Error allocating ", a.name));
    // A separate buffer is needed for each element type; each one is requested just before the
    // loop that uses it.
    array1<complex> ctemp;
    work_copy_or_stop(ctemp, k, " REALLOC_NETWORK_DEF: Error allocating CTEMP");
    for (const named_complex& a : cplx)
        keep_leading(*a.array, capacity, k, ctemp,
                     with_name(" REALLOC_NETWORK_DEF: Error allocating ", a.name));
    nd.netmx = capacity;
}

}  // namespace qir42
