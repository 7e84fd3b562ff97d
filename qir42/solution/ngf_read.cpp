// gfil: reads a numerical Green's function file into the model and the solver state.
//
// The file is foreign input. Its header counts must agree with one another (sections of
// whole size, a pivot entry per unknown, a storage plan that fits the counts) and every
// record must have exactly the length its counts give; each record is read in full (its
// length checked against the bytes left in the file) before anything is allocated for
// it, and the matrix records are stepped over and measured before the matrix storage is
// claimed. A file that fails is read once more in the older layout, whose plan record
// holds a 4-byte IMAT; failing again ends the run with "Error reading NGF file".
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/ngf_unit.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/ground/gn3_table_file.hpp"
#include "qir42/ground/ground_table_file.hpp"
#include "qir42/solution/factor_solve.hpp"
#include "qir42/solution/ngf_box.hpp"
#include "qir42/solution/ngf_file.hpp"
#include "qir42/solution/ngf_layout.hpp"
#include "qir42/solution/scratch_files.hpp"

namespace qir42 {
namespace {

constexpr int kListing = unit_numbers::listing;
using record = std::vector<std::byte>;

bool read_exact(sequential_file& f, record& r, std::int64_t bytes) {
    return bytes >= 0 && bytes <= ngf::kRecordLimit && f.read_record(r) == 0 &&
           static_cast<std::int64_t>(r.size()) == bytes;
}

bool header_sound(const ngf::header_record& h) {
    if (h.n < 0 || h.m < 0 || h.np < 0 || h.mp < 0 || h.np > h.n || h.mp > h.m) return false;
    const std::int64_t q = h.np + 2 * static_cast<std::int64_t>(h.mp);
    const std::int64_t neq = h.n + 2 * static_cast<std::int64_t>(h.m);
    // The pivots of old and new unknowns share one 4-byte-counted array of twice the order.
    if (q <= 0 || neq > std::numeric_limits<std::int32_t>::max() / 4 || neq % q != 0) return false;
    const std::int64_t k = neq / q;
    if (k * h.np != h.n || k * h.mp != h.m) return false;
    if (!(std::isfinite(h.frequency) && h.frequency > 0.0)) return false;
    if (h.ground_type < 0 || h.ground_type > 3 || (h.ground_flag != 1 && h.ground_flag != 2)) return false;
    if (h.comments < 0 || h.comments > 5 || h.nload < 0 || h.nins < 0 || h.radial_count < 0) return false;
    for (double v : {h.epsr, h.sigma, h.epsr_upper, h.sigma_upper, h.radial_length, h.radial_radius})
        if (!std::isfinite(v)) return false;
    return true;
}

// A block layout of `columns` columns: count blocks of `per` columns, `last` in the last.
bool blocks_sound(int count, int per, int last, std::int64_t columns) {
    return per >= 1 && per <= columns && count == (columns - 1) / per + 1 &&
           last == columns - (count - 1) * per;
}

bool plan_sound(const ngf::plan_record& p, std::int64_t imat, std::int64_t q, std::int64_t neq) {
    const std::int64_t k = neq / q;
    switch (p.icase) {
        case 1:
            return k == 1 && imat == neq * neq;
        case 2:
            return k > 1 && imat == q * neq;
        case 3:
            return k == 1 && blocks_sound(p.file_blocks, p.cols_per_block, p.cols_last_block, neq) &&
                   p.sect_blocks == p.file_blocks && p.sect_cols_per_block == p.cols_per_block &&
                   p.sect_cols_last_block == p.cols_last_block && imat == neq * p.cols_per_block;
        case 4:
            return k > 1 && p.sect_blocks == 1 && p.sect_cols_per_block == q && imat == q * q;
        case 5:
            return k > 1 && blocks_sound(p.sect_blocks, p.sect_cols_per_block, p.sect_cols_last_block, q) &&
                   imat == q * p.sect_cols_per_block;
        default:
            return false;
    }
}

// The interchange records of the file's sections: in core (cases 1, 2 and 4) each
// section's pivot rows (step i's at least i + 1, at most the section's unknowns), out of
// core (3: the whole matrix one section; 5) each section's final permutation. Anything
// else would send the solve outside its vectors.
bool interchanges_sound(const std::int32_t* ip, int icase, std::int64_t q, std::int64_t neq) {
    const std::int64_t r = icase == 3 ? neq : q;
    std::vector<bool> seen(static_cast<std::size_t>(r));
    for (std::int64_t s = 0; s < neq / r; ++s) {
        const std::int32_t* sp = ip + s * r;
        if (icase == 3 || icase == 5) {
            std::fill(seen.begin(), seen.end(), false);
            for (std::int64_t i = 0; i < r; ++i) {
                if (sp[i] < 1 || sp[i] > r || seen[static_cast<std::size_t>(sp[i] - 1)]) return false;
                seen[static_cast<std::size_t>(sp[i] - 1)] = true;
            }
        } else {
            for (std::int64_t i = 0; i < r; ++i)
                if (sp[i] < i + 1 || sp[i] > r) return false;
        }
    }
    return true;
}

void copy_doubles(const record& r, std::initializer_list<array1<double>*> arrays, int first, int count) {
    std::size_t at = 0;
    for (array1<double>* a : arrays) {
        std::memcpy(a->data() + (first - 1), r.data() + at, sizeof(double) * count);
        at += sizeof(double) * count;
    }
}

// One reading of the whole file; false at the first record that is missing, damaged or
// at odds with the counts. wide_imat: the plan record ends in an 8-byte IMAT.
bool read_pass(sequential_file& f, bool wide_imat, int print_flag, const std::string& card_text) {
    auto& md = model_data;
    auto& zs = zload_sheath;
    f.rewind();
    record r;
    ngf::header_record h{};
    if (!read_exact(f, r, sizeof h)) return false;
    std::memcpy(&h, r.data(), sizeof h);
    if (!header_sound(h)) return false;
    const std::int64_t n = h.n, m = h.m, q = h.np + 2 * static_cast<std::int64_t>(h.mp), neq = n + 2 * m;
    const std::int64_t k = neq / q;

    // Geometry, loads and sheaths: whole records first, arrays after.
    std::vector<record> seg, pat;
    record loads, sheaths;
    if (n > 0) {
        for (std::int64_t bytes : {24 * n, 24 * n, 16 * n, 8 * n, 4 * n}) {
            seg.emplace_back();
            if (!read_exact(f, seg.back(), bytes)) return false;
        }
        // The reals of the geometry, loads and sheaths (the integer records aside).
        for (int r = 0; r < 3; ++r)
            if (!finite_reals(seg[r])) return false;
        if (h.nload > 0 && !(read_exact(f, loads, 16 * n) && finite_reals(loads))) return false;
        if (h.nins > 0 && !(read_exact(f, sheaths, 24 * n) && finite_reals(sheaths))) return false;
    }
    if (m > 0) {
        for (std::int64_t bytes : {24 * m, 24 * m, 16 * m, 16 * m, 8 * m}) {
            pat.emplace_back();
            if (!(read_exact(f, pat.back(), bytes) && finite_reals(pat.back()))) return false;
        }
    }
    ngf::plan_record plan{};
    std::int64_t imat = 0;
    if (!read_exact(f, r, sizeof plan + (wide_imat ? 8 : 4))) return false;
    std::memcpy(&plan, r.data(), sizeof plan);
    if (wide_imat) {
        std::memcpy(&imat, r.data() + sizeof plan, 8);
    } else {
        std::int32_t narrow = 0;
        std::memcpy(&narrow, r.data() + sizeof plan, 4);
        imat = narrow;
    }
    if (!plan_sound(plan, imat, q, neq)) return false;

    if (md.mmxseg < n + m) {
        alloc_model_data(static_cast<int>(n + m + 1000));
        alloc_model_data2(md.mmxseg);
    }
    const int ni = static_cast<int>(n), mi = static_cast<int>(m);
    if (ni > 0) {
        copy_doubles(seg[0], {&md.x, &md.y, &md.z}, 1, ni);
        copy_doubles(seg[1], {&md.si, &md.bi, &md.cab}, 1, ni);
        copy_doubles(seg[2], {&md.sab, &md.salp}, 1, ni);
        std::memcpy(md.icon1.data(), seg[3].data(), sizeof(int) * ni);
        std::memcpy(md.icon2.data(), seg[3].data() + sizeof(int) * ni, sizeof(int) * ni);
        std::memcpy(md.itag.data(), seg[4].data(), sizeof(int) * ni);
        if (h.nload > 0) {
            alloc_zarray(ni);
            std::memcpy(static_cast<void*>(zs.zarray.data()), loads.data(), sizeof(complex) * ni);
        }
        if (h.nins > 0) {
            alloc_sheath(ni);
            for (int i = 1; i <= ni; ++i) {
                std::memcpy(static_cast<void*>(&zs.ceins(i)), sheaths.data() + 24 * (i - 1), 16);
                std::memcpy(&zs.brins(i), sheaths.data() + 24 * (i - 1) + 16, 8);
            }
        }
        // Back to the end-point form in which the geometry section keeps its segments.
        auto& md2 = model_data2;
        for (int i = 1; i <= ni; ++i) {
            const double hx = md.si(i) / 2.0 * md.cab(i), hy = md.si(i) / 2.0 * md.sab(i),
                         hz = md.si(i) / 2.0 * md.salp(i);
            md2.x2(i) = md.x(i) + hx;
            md2.y2(i) = md.y(i) + hy;
            md2.z2(i) = md.z(i) + hz;
            md.x(i) -= hx;
            md.y(i) -= hy;
            md.z(i) -= hz;
        }
    }
    if (mi > 0) {
        const int first = md.ld - mi + 1;
        copy_doubles(pat[0], {&md.x, &md.y, &md.z}, first, mi);
        copy_doubles(pat[1], {&md.t1x, &md.bi, &md.t1y}, first, mi);
        copy_doubles(pat[2], {&md.t1z, &md.salp}, first, mi);
        copy_doubles(pat[3], {&md.t2x, &md.t2y}, first, mi);
        copy_doubles(pat[4], {&md.t2z}, first, mi);
    }
    matpar.ICASE = plan.icase;
    matpar.file_blocks = plan.file_blocks;
    matpar.cols_per_block = plan.cols_per_block;
    matpar.cols_last_block = plan.cols_last_block;
    matpar.sect_blocks = plan.sect_blocks;
    matpar.sect_cols_per_block = plan.sect_cols_per_block;
    matpar.sect_cols_last_block = plan.sect_cols_last_block;
    matpar.IMAT = imat;

    // Ground words, then the file's ground section.
    frqdat.freqstart = h.frequency;
    gnd.ground_flag = h.ground_flag;
    gnd.ground_type = h.ground_type;
    gnd.radial_count = h.radial_count;
    setgn = {h.epsr, h.sigma, h.epsr_upper, h.sigma_upper};
    gnd.radial_length = h.radial_length;
    gnd.radial_radius = h.radial_radius;
    const complex epsc(h.epsr, -h.sigma / (constn.twopi * h.frequency * 1.0e6 * constn.eps0));
    if (h.ground_type == 2) gndino(epsc, unit_numbers::ngf);
    if (h.ground_type == 3) {
        gndfil.current_name = "NOFILE";
        // The tables belong to both media: the upper medium is the file's too.
        gnd.eps_upper =
            complex(h.epsr_upper, -h.sigma_upper / (constn.twopi * h.frequency * 1.0e6 * constn.eps0));
        gndino3(f, epsc);
    }

    if (k > 1 && !(read_exact(f, r, ngf::kComplexBytes * k * k) && finite_reals(r))) return false;
    alloc_smat(static_cast<int>(k));
    if (k > 1) std::memcpy(static_cast<void*>(symmetry_mod.ssx.data()), r.data(), r.size());
    if (!read_exact(f, r, 4 * neq + ngf::kCommentBytes)) return false;
    alloc_ip(static_cast<int>(neq));
    std::memcpy(cmarray.ip.data(), r.data(), 4 * neq);
    if (!interchanges_sound(cmarray.ip.data(), plan.icase, q, neq)) return false;
    for (int c = 0; c < 5; ++c)
        ninfo.comments[c].assign(
            std::string_view(reinterpret_cast<const char*>(r.data() + 4 * neq + 78 * c), 78));
    ninfo.commentcount = h.comments;

    // The matrix: measure every record before the storage is claimed.
    const ngf::matrix_records mr = ngf::matrix_layout(plan, q, neq);
    const std::int64_t bytes = ngf::kComplexBytes * mr.numbers;
    if (bytes > ngf::kRecordLimit) return false;
    const std::int64_t start = f.tell();
    for (std::int64_t rec = 0; rec < mr.count; ++rec) {
        std::uint64_t length = 0;
        if (f.skip_record(length) != 0 || static_cast<std::int64_t>(length) != bytes) return false;
    }
    if (start < 0 || !f.seek(start)) return false;
    auto& ca = cmarray;
    if (ca.maxmatn != ca.maxmat) alloc_cm(ca.maxmatn);
    if (imat > ca.iresrv) {
        write(kListing,
              "(' GFIL: ERROR - THE N.G.F. MATRIX OF',I12,' COMPLEX NUMBERS EXCEEDS THE STORAGE OF',I12)",
              static_cast<long long>(imat), static_cast<long long>(ca.iresrv));
        stop();
    }
    complex* cm = ca.cm.data();
    if (plan.icase <= 2) {
        if (f.read_record_into(cm, static_cast<std::size_t>(bytes)) != 0) return false;
        if (!finite_reals(cm, static_cast<std::size_t>(bytes))) return false;
    } else {
        const char* trace = plan.icase == 4 ? "Write for ICASE=4 in GFIL" : "Write for ICASE=5 in GFIL";
        daclose(unit_numbers::matrix_scratch, true);
        daopen(unit_numbers::matrix_scratch, "TAPE11.QIR", "unknown", "", mr.numbers);
        for (std::int64_t rec = 1; rec <= mr.count; ++rec) {
            if (f.read_record_into(cm, static_cast<std::size_t>(bytes)) != 0) return false;
            if (!finite_reals(cm, static_cast<std::size_t>(bytes))) return false;
            if (plan.icase != 4)
                factored_record_order(cm, rec, static_cast<int>(q), static_cast<int>(neq), cmarray.ip.data(),
                                      false);
            recot(cm, unit_numbers::matrix_scratch, 1, mr.numbers, rec, trace);
        }
    }
    f.rewind();

    md.n1 = md.n = ni;
    md.m1 = md.m = mi;
    md.n2 = ni + 1;
    md.m2 = mi + 1;
    md.np = h.np;
    md.mp = h.mp;
    md.ipsym = h.ipsym;
    zs.nlodf = h.nload;
    zs.ninsf = h.nins;
    ca.neq = static_cast<int>(neq);
    print_ngf_box(card_text, print_flag, static_cast<int>(k));
    return true;
}

}  // namespace

void gfil(int print_flag, const std::string& text) {
    const fixed_text<80> name = ngf::file_name(text);
    ngf_unit() = sequential_file::open(name.trimmed(), file_mode::read);
    std::unique_ptr<sequential_file>& f = ngf_unit();
    if (f && (read_pass(*f, true, print_flag, text) || read_pass(*f, false, print_flag, text))) return;
    write_line(kListing, " Error reading NGF file");
    write_line(unit_numbers::standard_output, " Error reading NGF file");
    stop();
}

}  // namespace qir42
