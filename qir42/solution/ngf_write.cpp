// gfout: the numerical Green's function file of the factored structure in hand.

#include <algorithm>
#include <vector>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/ngf_unit.hpp"
#include "qir42/common/replace_file.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/ground/gn3_table_file.hpp"
#include "qir42/ground/ground_table_file.hpp"
#include "qir42/solution/factor_solve.hpp"
#include "qir42/solution/ngf_file.hpp"
#include "qir42/solution/ngf_layout.hpp"
#include "qir42/solution/scratch_files.hpp"

namespace qir42 {
namespace ngf {

// Writes the factored matrix, with the geometry, load, ground and symmetry data that go with it,
// as a sequence of records and leaves the new file open for reading. gfout first has
// ngf_largest_record measure the records and stops the run if one is too long; otherwise
// replace_file runs write_records. Both functions take the matrix record sizes from matrix_layout,
// so the check and the writing agree. The data come from shared program state, which must still
// describe the factored structure.
matrix_records matrix_layout(const plan_record& p, std::int64_t q, std::int64_t neq) {
    // k is how many symmetric sections of q unknowns make up neq. With q = 30 and neq = 120, k =
    // 4: ICASE 4 gives 4 records of 900 numbers, ICASE 1 a single record of 3600.
    const std::int64_t k = q > 0 ? neq / q : 0;
    switch (p.icase) {
        case 1:
        case 2:
            return {1, q * neq};
        case 3:
            // The last record has the length of a full block too, even if it holds fewer columns.
            return {p.file_blocks, static_cast<std::int64_t>(p.cols_per_block) * neq};
        case 4:
            return {k, q * q};
        case 5:
            return {k * p.sect_blocks, q * p.sect_cols_per_block};
        default:
            return {};
    }
}

fixed_text<80> file_name(const std::string& text) {
    fixed_text<80> name(text);
    if (name.blank()) name = "NGFD.QIR";
    return name;
}

}  // namespace ngf

namespace {

constexpr int kListing = unit_numbers::listing;

ngf::plan_record current_plan() {
    // The values match plan_record's fields by position, so both lists must keep the same order.
    return {
        matpar.ICASE,       matpar.file_blocks,         matpar.cols_per_block,      matpar.cols_last_block,
        matpar.sect_blocks, matpar.sect_cols_per_block, matpar.sect_cols_last_block};
}

// Writes every record of the file; false as soon as one cannot be written.
bool write_records(sequential_file& file) {
    const auto& md = model_data;
    const auto& zs = zload_sheath;
    const int n = md.n, m = md.m;
    // A patch counts for two unknowns, a segment for one: np = 20 and mp = 5 give q = 30, n = 80
    // and m = 20 give neq = 120.
    const std::int64_t q = md.np + 2 * md.mp, neq = n + 2 * static_cast<std::int64_t>(m);
    const std::int64_t k = neq / q;
    auto put = [&](const record_writer& w) { return file.write_record(w.bytes().data(), w.bytes().size()); };
    // Joins count values of each listed array, from 1-based index first, into one record. The
    // calls below pass at most three arrays, which keeps within the 24 bytes an element that
    // ngf_largest_record allows.
    auto arrays = [&](std::initializer_list<const array1<double>*> list, int first, int count) {
        record_writer w;
        for (const auto* a : list) w.put_bytes(a->data() + (first - 1), sizeof(double) * count);
        return put(w);
    };

    // The counts and ground type stored here decide which of the optional records below are
    // present.
    const ngf::header_record h{n,
                               md.np,
                               m,
                               md.mp,
                               frqdat.freqmhz,
                               md.ipsym,
                               gnd.ground_flag,
                               gnd.ground_type,
                               gnd.radial_count,
                               setgn.epsr_ground,
                               setgn.sigma_ground,
                               setgn.epsr_upper,
                               setgn.sigma_upper,
                               gnd.radial_length,
                               gnd.radial_radius,
                               zs.nload,
                               zs.nins,
                               ninfo.commentcount};
    if (!put(record_writer().put(h))) return false;
    if (n > 0) {
        if (!arrays({&md.x, &md.y, &md.z}, 1, n) || !arrays({&md.si, &md.bi, &md.cab}, 1, n) ||
            !arrays({&md.sab, &md.salp}, 1, n))
            return false;
        record_writer ends, tags;
        ends.put_bytes(md.icon1.data(), sizeof(int) * n).put_bytes(md.icon2.data(), sizeof(int) * n);
        tags.put_bytes(md.itag.data(), sizeof(int) * n);
        if (!put(ends) || !put(tags)) return false;
        if (zs.nload > 0 && !put(record_writer().put_bytes(zs.zarray.data(), sizeof(complex) * n)))
            return false;
        if (zs.nins > 0) {
            record_writer w;
            // These two go in pairs, segment by segment, while the other arrays follow one another
            // whole.
            for (int i = 1; i <= n; ++i) w.put(zs.ceins(i)).put(zs.brins(i));
            if (!put(w)) return false;
        }
    }
    if (m > 0) {
        // Patches fill the top of the arrays: ld = 100 and m = 20 give elements 81 to 100.
        const int first = md.ld - m + 1;
        if (!arrays({&md.x, &md.y, &md.z}, first, m) || !arrays({&md.t1x, &md.bi, &md.t1y}, first, m) ||
            !arrays({&md.t1z, &md.salp}, first, m) || !arrays({&md.t2x, &md.t2y}, first, m) ||
            !arrays({&md.t2z}, first, m))
            return false;
    }
    if (!put(record_writer().put(current_plan()).put(matpar.IMAT))) return false;
    if (gnd.ground_type == 2 && !gndout(file)) return false;
    if (gnd.ground_type == 3 && !gn3out(file)) return false;
    if (k > 1 && !put(record_writer().put_bytes(symmetry_mod.ssx.data(), sizeof(complex) * k * k)))
        return false;
    {
        record_writer w;
        // Pivot indices and comment texts share one record, counted in ngf_largest_record as 4 *
        // neq + kCommentBytes.
        w.put_bytes(cmarray.ip.data(), sizeof(int) * neq);
        for (const auto& c : ninfo.comments) w.put_bytes(c.c, 78);
        if (!put(w)) return false;
    }
    // The factored matrix: in core, or record by record from the scratch file.
    const ngf::matrix_records r = ngf::matrix_layout(current_plan(), q, neq);
    complex* cm = cmarray.cm.data();
    const std::size_t bytes = static_cast<std::size_t>(r.numbers) * sizeof(complex);
    if (matpar.ICASE <= 2) return file.write_record(cm, bytes);
    const char* trace = matpar.ICASE == 3   ? "Read for ICASE=3 in GFOUT"
                        : matpar.ICASE == 4 ? "Read for ICASE=4 in GFOUT"
                                            : "Read for ICASE=5 in GFOUT";
    for (std::int64_t rec = 1; rec <= r.count; ++rec) {
        // cm serves as the buffer from here on, so its earlier contents are lost.
        recin(cm, unit_numbers::matrix_scratch, 1, r.numbers, rec, trace);
        // The record is rearranged in place between reading and writing; ICASE 4 records go out as
        // read.
        if (matpar.ICASE != 4)
            factored_record_order(cm, rec, static_cast<int>(q), static_cast<int>(neq), cmarray.ip.data(),
                                  true);
        if (!file.write_record(cm, bytes)) return false;
    }
    return true;
}

}  // namespace

std::int64_t ngf_largest_record() {
    const auto& md = model_data;
    const std::int64_t n = md.n, m = md.m, q = md.np + 2 * md.mp, neq = n + 2 * m;
    const std::int64_t k = q > 0 ? neq / q : 0;
    const ngf::matrix_records r = ngf::matrix_layout(current_plan(), q, neq);
    // Three doubles make the 24 bytes. With n = 80, q = 30 and ICASE 4, a segment record takes up
    // to 1920 bytes and a matrix record of 900 numbers, at 16 bytes each, 14400.
    return std::max({24 * n, 24 * m, ngf::kComplexBytes * k * k, 4 * neq + ngf::kCommentBytes,
                     ngf::kComplexBytes * r.numbers});
}

void gfout(const std::string& text) {
    const fixed_text<80> name = ngf::file_name(text);
    const std::int64_t largest = ngf_largest_record();
    // The check comes before any file is touched; a record of exactly the limit passes.
    if (largest > ngf::kRecordLimit) {
        write(kListing,
              "(' GFOUT: ERROR - A RECORD OF',I14,' BYTES EXCEEDS THE N.G.F. RECORD LIMIT OF',I11,' BYTES;',"
              "' NO FILE WRITTEN')",
              static_cast<long long>(largest), static_cast<long long>(ngf::kRecordLimit));
        stop();
    }
    cmarray.neq = model_data.n + 2 * model_data.m;
    // The unit is let go before the file is replaced and filled again only once the new file is
    // complete.
    ngf_unit().reset();
    const std::string path = name.trimmed();
    // A scratch file that cannot be read ends the run from inside write_records; no half
    // file stays behind either way.
    if (!replace_file(path, write_records)) {
        write_line(kListing, " GFOUT: ERROR WRITING N.G.F. FILE " + path);
        stop();
    }
    ngf_unit() = sequential_file::open(path, file_mode::read);
    write(kListing,
          "(///,' ****NUMERICAL GREEN''S FUNCTION WRITTEN ON FILE ',A,/,5X,'MATRIX STORAGE -',I12,"
          "' COMPLEX NUMBERS',///)",
          std::string(name.view().substr(0, 70)), static_cast<long long>(matpar.IMAT));
}

}  // namespace qir42
