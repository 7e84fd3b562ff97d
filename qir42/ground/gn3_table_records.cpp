// Records of a GN3 table set: see gn3_table_records.hpp.
#include "qir42/ground/gn3_table_records.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

#include "qir42/data/ehground_tables.hpp"

namespace qir42 {
namespace {

using M = ehground_tables_module;
// Must equal the last extent of the axis arrays that make_current fills, fixed3<double, 4, 5, 31>.
// Raising it alone would let a file with longer axes index beyond them.
constexpr int kMaxPoints = 31;
constexpr int kMinPoints = 4;

// Member pointers indexed [i - 1][j - 1], so table (3, 2) gives sitc2. Families 2 to 4 have four
// tables, and their fifth slot is null and must not be dereferenced, so i and j have to be a
// checked address.
array1<complex> M::*const value_members[4][5] = {
    {&M::sita1, &M::sita2, &M::sita3, &M::sita4, &M::sita5},
    {&M::sitb1, &M::sitb2, &M::sitb3, &M::sitb4, nullptr},
    {&M::sitc1, &M::sitc2, &M::sitc3, &M::sitc4, nullptr},
    {&M::sitd1, &M::sitd2, &M::sitd3, &M::sitd4, nullptr},
};
// The empty first row keeps the [i - 1] indexing the same as in value_members; gn3_table_index
// returns before it would reach that row.
array4<std::int8_t> M::*const index_members[4][4] = {
    {nullptr, nullptr, nullptr, nullptr},
    {&M::indxtbcb1, &M::indxtbcb2, &M::indxtbcb3, &M::indxtbcb4},
    {&M::indxtbcc1, &M::indxtbcc2, &M::indxtbcc3, &M::indxtbcc4},
    {&M::indxtbcd1, &M::indxtbcd2, &M::indxtbcd3, &M::indxtbcd4},
};

bool put(sequential_file& file, const record_writer& w) {
    return file.write_record(w.bytes().data(), w.bytes().size());
}

// Everything of one group, held apart until the whole group has been read and checked.
struct group_record {
    // The type fixes the size of the group: type 3 carries a branch-cut index and 36 values per
    // grid point, the other types no index and 12 values per point.
    int i = 0, j = 0, nrh = 0, nzz = 0, nzp = 0, type = 0;
    double rho[3]{}, zz[3]{}, zp[3]{};
    int transforms[3]{};
    std::vector<double> axis[6];  // rho, rho transformed, zz, zz transformed, zp, zp transformed
    std::vector<std::int8_t> index;
    std::vector<complex> values;
};

// Status of a record inside a group: -1 or 1 from the file is a cut file, a wrong
// length a foreign one.
gn3_read_status inner(sequential_file& file, std::vector<std::byte>& rec, std::size_t bytes) {
    // An end of file between two records also counts as truncated here, because the group has
    // already begun. On ok the length is exact, so callers can take the expected fields without
    // testing each get.
    const int status = file.read_record(rec);
    if (status != 0) return gn3_read_status::truncated;
    return rec.size() == bytes ? gn3_read_status::ok : gn3_read_status::damaged;
}

bool finite(double v) { return std::isfinite(v); }

// A false return can leave out partly filled, so callers pass local storage and never the live
// tables.
bool read_reals(const std::vector<std::byte>& rec, double* out, int n) {
    record_reader r(rec);
    for (int k = 0; k < n; ++k) {
        if (!r.get(out[k]) || !finite(out[k])) return false;
    }
    return true;
}

// An axis that interpolation can use: finite and strictly ascending.
bool ascending(const std::vector<double>& v) {
    for (std::size_t k = 0; k < v.size(); ++k) {
        if (!finite(v[k])) return false;
        // Written as a negated greater-than so that equal neighbours fail too: 0.1, 0.2, 0.2 is
        // refused at k = 2, where the grid interval would have zero width.
        if (k > 0 && !(v[k] > v[k - 1])) return false;
    }
    return true;
}

// Family 1 has five tables, with type 1 for j = 1 and type 2 for the rest; the other families have
// four tables of type 2 or 3. Type 3 is therefore impossible for family 1, which has no index
// array.
bool valid_address(int i, int j, int type) {
    if (i < 1 || i > 4 || j < 1 || j > (i == 1 ? 5 : 4)) return false;
    if (i == 1) return type == (j == 1 ? 1 : 2);
    return type == 2 || type == 3;
}

void make_current(const group_record& g) {
    // Has to come first, because the copies below write through data() without a size check. The
    // counts and the type go to this call alone; nothing else here stores them in the nrha, nzza,
    // nzpa and itabtype entries that write_gn3_group reads.
    alloc_ehgnd_table(g.i, g.j, g.nrh, g.nzz, g.nzp, g.type);
    M& e = ehground_tables;
    const int i = g.i, j = g.j;
    e.rh1a(i, j) = g.rho[0];
    e.rh2a(i, j) = g.rho[1];
    e.drha(i, j) = g.rho[2];
    e.zz1a(i, j) = g.zz[0];
    e.zz2a(i, j) = g.zz[1];
    e.dzza(i, j) = g.zz[2];
    e.zp1a(i, j) = g.zp[0];
    e.zp2a(i, j) = g.zp[1];
    e.dzpa(i, j) = g.zp[2];
    e.ivrha(i, j) = g.transforms[0];
    e.ivzza(i, j) = g.transforms[1];
    e.ivzpa(i, j) = g.transforms[2];
    for (int k = 1; k <= g.nrh; ++k) {
        e.rhpta(i, j, k) = g.axis[0][k - 1];
        e.rhptt(i, j, k) = g.axis[1][k - 1];
    }
    for (int k = 1; k <= g.nzz; ++k) {
        e.zzpta(i, j, k) = g.axis[2][k - 1];
        e.zzptt(i, j, k) = g.axis[3][k - 1];
    }
    for (int k = 1; k <= g.nzp; ++k) {
        e.zppta(i, j, k) = g.axis[4][k - 1];
        e.zpptt(i, j, k) = g.axis[5][k - 1];
    }
    array1<complex>& values = gn3_table_values(i, j);
    std::copy(g.values.begin(), g.values.end(), values.data());
    if (g.type == 3) {
        // Not null here, since valid_address admits type 3 for families 2 to 4 only.
        array4<std::int8_t>* index = gn3_table_index(i, j);
        std::copy(g.index.begin(), g.index.end(), index->data());
    }
}

}  // namespace

array1<complex>& gn3_table_values(int i, int j) { return ehground_tables.*(value_members[i - 1][j - 1]); }

array4<std::int8_t>* gn3_table_index(int i, int j) {
    if (i == 1) return nullptr;
    return &(ehground_tables.*(index_members[i - 1][j - 1]));
}

// The order of the puts is the file format: read_gn3_mark and read_gn3_limits take the fields back
// in the same order and insist on records of 24, 704 and 20 bytes.
bool write_gn3_header(sequential_file& file, complex eps) {
    const M& e = ehground_tables;
    record_writer h1, h2, h3;
    h1.put(kGn3Mark).put(kGn3SecondMark).put(eps);
    for (double v : e.rhtabmin.v) h2.put(v);
    for (double v : e.rhtabmax.v) h2.put(v);
    for (const auto* a : {&e.zztabmin, &e.zztabmax, &e.zptabmin, &e.zptabmax})
        for (double v : a->v) h2.put(v);
    h3.put(e.itabtypea).put(e.itabtypea1).put(e.itabtypeb).put(e.itabtypec).put(e.itabtyped);
    return put(file, h1) && put(file, h2) && put(file, h3);
}

bool write_gn3_group(sequential_file& file, int i, int j) {
    const M& e = ehground_tables;
    const int nrh = e.nrha(i, j), nzz = e.nzza(i, j), nzp = e.nzpa(i, j), type = e.itabtype(i, j);
    record_writer t1, t2, t4, t5, t6;
    t1.put(i).put(j).put(nrh).put(nzz).put(nzp).put(type);
    t2.put(e.rh1a(i, j)).put(e.rh2a(i, j)).put(e.drha(i, j));
    t4.put(e.zz1a(i, j)).put(e.zz2a(i, j)).put(e.dzza(i, j));
    t5.put(e.zp1a(i, j)).put(e.zp2a(i, j)).put(e.dzpa(i, j));
    t6.put(e.ivrha(i, j)).put(e.ivzza(i, j)).put(e.ivzpa(i, j)).put(type);
    // The rho triple goes out twice, and read_gn3_group expects both copies; dropping one would
    // shift every later record of the group. The type is repeated in the last of these records as
    // a cross-check for the reader.
    bool ok =
        put(file, t1) && put(file, t2) && put(file, t2) && put(file, t4) && put(file, t5) && put(file, t6);
    const fixed3<double, 4, 5, 31>* axes[6] = {&e.rhpta, &e.rhptt, &e.zzpta, &e.zzptt, &e.zppta, &e.zpptt};
    const int counts[6] = {nrh, nrh, nzz, nzz, nzp, nzp};
    for (int a = 0; a < 6 && ok; ++a) {
        record_writer w;
        for (int k = 1; k <= counts[a]; ++k) w.put((*axes[a])(i, j, k));
        ok = put(file, w);
    }
    // The smallest grid, 4 x 4 x 4, has 64 points. With type 3 that makes 768 index bytes and 2304
    // complex values; with another type it makes 768 values and no index record.
    const std::int64_t points = static_cast<std::int64_t>(nrh) * nzz * nzp;
    if (ok && type == 3) {
        const array4<std::int8_t>* index = gn3_table_index(i, j);
        ok = index != nullptr && file.write_record(index->data(), static_cast<std::size_t>(points * 12));
    }
    const array1<complex>& values = gn3_table_values(i, j);
    const std::int64_t count = points * (type == 3 ? 36 : 12);
    // The size test keeps the write from running past an array smaller than the counts claim. The
    // earlier records have gone out by now, so a false return can leave an incomplete group
    // behind.
    return ok && values.size() >= count &&
           file.write_record(values.data(), static_cast<std::size_t>(count) * sizeof(complex));
}

bool write_gn3_end(sequential_file& file) {
    record_writer w;
    // Six integers give the same 24 bytes as the first record of a group, so the end record passes
    // the reader's length check and is recognised by its first integer.
    for (int k = 0; k < 6; ++k) w.put(kGn3EndMark);
    return put(file, w);
}

gn3_read_status read_gn3_mark(sequential_file& file, int& mark, int& second, complex& eps) {
    std::vector<std::byte> rec;
    const int status = file.read_record(rec);
    if (status < 0) return gn3_read_status::end_of_file;
    if (status > 0 || rec.size() != 24) return gn3_read_status::damaged;
    record_reader r(rec);
    r.get(mark);
    r.get(second);
    r.get(eps);
    // A NaN permittivity has to be stopped here: comparisons with NaN are false, so the "greater
    // than 1e-3" mismatch test in gndino3 would accept it as the right ground.
    if (!finite(eps.real()) || !finite(eps.imag())) return gn3_read_status::damaged;
    return gn3_read_status::ok;
}

gn3_read_status read_gn3_limits(sequential_file& file) {
    std::vector<std::byte> h2, h3;
    // 704 bytes are the 88 doubles of the six limit arrays, and the 20 bytes below are five
    // integers. Both records are read and checked before any table limit changes, so a damaged
    // header leaves the limits in memory as they were.
    if (file.read_record(h2) != 0 || h2.size() != 704) return gn3_read_status::damaged;
    if (file.read_record(h3) != 0 || h3.size() != 20) return gn3_read_status::damaged;
    double limits[88];
    if (!read_reals(h2, limits, 88)) return gn3_read_status::damaged;
    M& e = ehground_tables;
    const double* p = limits;
    // One running pointer feeds all six arrays, so their order must mirror write_gn3_header.
    for (double& v : e.rhtabmin.v) v = *p++;
    for (double& v : e.rhtabmax.v) v = *p++;
    for (auto* a : {&e.zztabmin, &e.zztabmax, &e.zptabmin, &e.zptabmax})
        for (double& v : a->v) v = *p++;
    record_reader r(h3);
    r.get(e.itabtypea);
    r.get(e.itabtypea1);
    r.get(e.itabtypeb);
    r.get(e.itabtypec);
    r.get(e.itabtyped);
    return gn3_read_status::ok;
}

gn3_read_status read_gn3_group(sequential_file& file, int& code) {
    std::vector<std::byte> rec;
    const int first = file.read_record(rec);
    // Only here, between groups, is an end of file a clean end.
    if (first < 0) return gn3_read_status::end_of_file;
    if (first > 0) return gn3_read_status::truncated;
    if (rec.size() != 24) return gn3_read_status::damaged;
    group_record g;
    {
        record_reader r(rec);
        r.get(g.i);
        // Tested before the counts, which are also 9999 in an end record and would be reported as
        // damage.
        if (g.i == kGn3EndMark) return gn3_read_status::end_mark;
        r.get(g.j);
        r.get(g.nrh);
        r.get(g.nzz);
        r.get(g.nzp);
        r.get(g.type);
    }
    // Counts bound the fixed point arrays and the allocators, and interpolation needs four
    // points on every axis.
    for (int n : {g.nrh, g.nzz, g.nzp})
        if (n < kMinPoints || n > kMaxPoints) return gn3_read_status::damaged;
    if (!valid_address(g.i, g.j, g.type)) return gn3_read_status::damaged;
    double* triples[4] = {g.rho, nullptr, g.zz, g.zp};
    double repeat[3];
    // The second copy of the rho triple is read into scratch space to keep the record position
    // right, then dropped.
    triples[1] = repeat;
    for (double* t : triples) {
        const gn3_read_status s = inner(file, rec, 24);
        if (s != gn3_read_status::ok) return s;
        if (!read_reals(rec, t, 3)) return gn3_read_status::damaged;
    }
    {
        const gn3_read_status s = inner(file, rec, 16);
        if (s != gn3_read_status::ok) return s;
        record_reader r(rec);
        int type = 0;
        r.get(g.transforms[0]);
        r.get(g.transforms[1]);
        r.get(g.transforms[2]);
        r.get(type);
        // The type decides whether an index record follows and how long the value record is, so a
        // disagreement ends the group before those are read.
        if (type != g.type) return gn3_read_status::damaged;
    }
    const int counts[6] = {g.nrh, g.nrh, g.nzz, g.nzz, g.nzp, g.nzp};
    for (int a = 0; a < 6; ++a) {
        const gn3_read_status s = inner(file, rec, 8u * counts[a]);
        if (s != gn3_read_status::ok) return s;
        g.axis[a].resize(counts[a]);
        if (!read_reals(rec, g.axis[a].data(), counts[a]) || !ascending(g.axis[a]))
            return gn3_read_status::damaged;
    }
    const std::size_t points = static_cast<std::size_t>(g.nrh) * g.nzz * g.nzp;
    if (g.type == 3) {
        const gn3_read_status s = inner(file, rec, 12 * points);
        if (s != gn3_read_status::ok) return s;
        g.index.resize(12 * points);
        record_reader(rec).get_bytes(g.index.data(), g.index.size());
    }
    const std::size_t count = points * (g.type == 3 ? 36 : 12);
    {
        const gn3_read_status s = inner(file, rec, count * sizeof(complex));
        if (s != gn3_read_status::ok) return s;
        // One Inf among the values would make every field interpolated near it NaN.
        if (!finite_reals(rec)) return gn3_read_status::damaged;
        g.values.resize(count);
        record_reader(rec).get_bytes(g.values.data(), rec.size());
    }
    // The first change to the shared tables; each failure above returns with them untouched.
    make_current(g);
    code = 10 * g.i + g.j;
    return gn3_read_status::ok;
}

}  // namespace qir42
