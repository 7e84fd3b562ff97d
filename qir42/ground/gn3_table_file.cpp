// GN3 table file and NGF section: see gn3_table_file.hpp.
#include "qir42/ground/gn3_table_file.hpp"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/replace_file.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/ehground_tables.hpp"
#include "qir42/data/gn3_blocks.hpp"
#include "qir42/ground/gn3_table_records.hpp"
#include "qir42/ground/ground_table_file.hpp"

namespace qir42 {
namespace {

constexpr int kListing = unit_numbers::listing;

// The table file as this run sees it: the connection tables are appended on (null until
// a file was created or rewritten), the codes of the groups that lie on it in file
// order, and the upper medium the tables in memory were made for.
struct table_file_state {
    std::unique_ptr<sequential_file> writer;
    std::vector<int> on_file;
    complex upper_eps{1.0, 0.0};
    bool file_allowed = true;
};
table_file_state& state() {
    static table_file_state s;
    return s;
}

double relative(complex a, complex b) { return std::abs((a - b) / b); }

bool vacuum(complex eps) { return std::abs(eps - 1.0) < sp(1e-6f); }

// "NOFILE" as the base name keeps every generation from being written; as the current
// name (tables taken from an NGF file) it keeps a file of that name from being made.
bool writing_suppressed() { return gndfil.base_name == "NOFILE" || gndfil.current_name == "NOFILE"; }

void will_compute() { write(kListing, "(' Will compute Sommerfeld-ground tables')"); }

// The flag of the family or half-family that table code belongs to.
int* family_flag(int code) {
    ehground_tables_module& e = ehground_tables;
    switch (code) {
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return &e.ialoca;
        case 21:
        case 23:
            return &e.ialocb1;
        case 22:
        case 24:
            return &e.ialocb2;
        case 31:
        case 33:
            return &e.ialocc1;
        case 32:
        case 34:
            return &e.ialocc2;
        case 41:
        case 43:
            return &e.ialocd1;
        case 42:
        case 44:
            return &e.ialocd2;
        default:
            return nullptr;
    }
}

void clear_flags() {
    ehground_tables_module& e = ehground_tables;
    e.ialoca = e.ialocb1 = e.ialocb2 = e.ialocc1 = e.ialocc2 = e.ialocd1 = e.ialocd2 = 0;
}

// The codes of every built table in family order.
std::vector<int> built_codes() {
    std::vector<int> codes;
    for (int code : {11, 12, 13, 14, 15, 21, 23, 22, 24, 31, 33, 32, 34, 41, 43, 42, 44})
        if (*family_flag(code) == 1) codes.push_back(code);
    return codes;
}

// Sets the flag of every family and half-family all of whose tables were read, so that a
// file ending inside a pair leaves that pair to be built (and appended) again.
void set_flags_of_complete_families(const std::vector<int>& read) {
    auto has = [&](int code) {
        for (int c : read)
            if (c == code) return true;
        return false;
    };
    ehground_tables_module& e = ehground_tables;
    if (has(11) && has(12) && has(13) && has(14) && has(15)) e.ialoca = 1;
    const struct {
        int first, second;
        int* flag;
    } pairs[] = {{21, 23, &e.ialocb1}, {22, 24, &e.ialocb2}, {31, 33, &e.ialocc1},
                 {32, 34, &e.ialocc2}, {41, 43, &e.ialocd1}, {42, 44, &e.ialocd2}};
    for (const auto& p : pairs)
        if (has(p.first) && has(p.second)) *p.flag = 1;
}

void read_failure(gn3_read_status status) {
    if (status == gn3_read_status::truncated) {
        write(kListing, "(/,' GNDINO3: Unexpected EOF reading file')");
    } else {
        write(kListing, "(/,' GNDINO3: Error reading file')");
    }
}

// Writes the header (with permittivity eps) and the complete families and half-families of on_file (file
// order, table skip left out) under a temporary name, renames it over the current name and keeps it connected
// for appending. Stops when the file cannot be made.
void create_file(int skip, complex eps) {
    table_file_state& s = state();
    s.writer.reset();
    const std::string name = gndfil.current_name.trimmed();
    std::vector<int> kept;
    for (int code : s.on_file)
        if (code != skip && *family_flag(code) == 1) kept.push_back(code);
    std::unique_ptr<sequential_file> file = replace_file(name, [&](sequential_file& f) {
        bool ok = write_gn3_header(f, eps);
        for (int code : kept) ok = ok && write_gn3_group(f, code / 10, code % 10);
        return ok;
    });
    if (!file) {
        write(kListing, "('SEHWRITETABLE: Cannot open GN3 file')");
        stop();
    }
    s.writer = std::move(file);
    s.on_file = kept;
    gndfil.table_file_open = 1;
    gn3com.table_eps = eps;
}

// Reads the groups after the header of an open file; the codes read in file order.
// Returns the status that ended the reading.
gn3_read_status read_groups(sequential_file& file, std::vector<int>& read, bool list) {
    for (;;) {
        int code = 0;
        const gn3_read_status status = read_gn3_group(file, code);
        if (status != gn3_read_status::ok) return status;
        read.push_back(code);
        if (list) write(kListing, "(1X,2I1,$)", code / 10, code % 10);
    }
}

}  // namespace

void gn3_file_reset() {
    table_file_state& s = state();
    s.writer.reset();
    s.on_file.clear();
    s.upper_eps = complex(1.0, 0.0);
    s.file_allowed = true;
    clear_flags();
    gn3com = gn3com_block{};
    gndfil.table_file_open = 0;
}

void gndino3(complex epsc, int /*unit*/) {
    table_file_state& s = state();
    const complex upper = gnd.eps_upper;
    // Tables depend on both media: the ground's permittivity and the upper medium's.
    if (relative(gn3com.table_eps, epsc) < sp(1e-4f) && relative(s.upper_eps, upper) < sp(1e-4f)) return;
    clear_flags();
    if (gndfil.table_file_open == 1 && gn3com.written_count != 0) gn3tabwrite();
    gn3com.written_count = 0;
    s.writer.reset();
    s.on_file.clear();
    gndfil.table_file_open = 0;
    // Tables built from here on are made for this ground, whether or not a file keeps
    // them, so that a later frequency over the same ground reuses them.
    gn3com.table_eps = epsc;
    s.upper_eps = upper;
    s.file_allowed = vacuum(upper);
    if (!s.file_allowed) return;
    next_table_name();
    const std::string name = gndfil.current_name.trimmed();
    std::unique_ptr<sequential_file> file = sequential_file::open(name, file_mode::read);
    if (!file) {
        write(kListing, "(/,' GNDINO3: Unable to open file ',A)", gndfil.current_name.str());
        will_compute();
        return;
    }
    gndfil.table_file_open = 1;
    int mark = 0, second = 0;
    complex file_eps;
    if (read_gn3_mark(*file, mark, second, file_eps) != gn3_read_status::ok) {
        write(kListing, "(/,' GNDINO3: File has the wrong format')");
        will_compute();
        gndfil.table_file_open = 0;
        return;
    }
    if (relative(file_eps, epsc) > sp(1e-3f) || mark != kGn3Mark) {
        write(kListing, "(/,' GNDINO3: EPSC from file =',1P2E12.5,/,14X,'should be ',2E12.5)", file_eps,
              epsc);
        will_compute();
        gndfil.table_file_open = 0;
        return;
    }
    if (read_gn3_limits(*file) != gn3_read_status::ok) {
        write(kListing, "(/,' GNDINO3: File has the wrong format')");
        will_compute();
        gndfil.table_file_open = 0;
        return;
    }
    // The tables read serve this ground from now on (the file's permittivity is within
    // 1e-3 of it): a later frequency over the same ground keeps them.
    gn3com.table_eps = epsc;
    write(kListing, "(/,'GN3 tables read:',$)");
    std::vector<int> read;
    const gn3_read_status end = read_groups(*file, read, true);
    write(kListing, "(/)");
    set_flags_of_complete_families(read);
    s.on_file = read;
    if (end == gn3_read_status::end_of_file) return;
    // A broken group (or an end record, after which appended groups would never be read):
    // say so, compute what is missing, and make the file sound again at once.
    if (end != gn3_read_status::end_mark) {
        read_failure(end);
        will_compute();
    }
    file.reset();
    if (!writing_suppressed()) {
        create_file(0, file_eps);
        gn3com.table_eps = epsc;
    } else {
        gndfil.table_file_open = 0;
    }
}

void gndino3(sequential_file& file, complex epsc) {
    int mark = 0, second = 0;
    complex file_eps;
    if (read_gn3_mark(file, mark, second, file_eps) != gn3_read_status::ok) {
        write(kListing, "(/,' GNDINO3: File has the wrong format')");
        will_compute();
        gndfil.table_file_open = 0;
        return;
    }
    if (relative(file_eps, epsc) > sp(1e-3f) || mark != kGn3Mark) {
        write(kListing, "(/,' GNDINO3: EPSC from file =',1P2E12.5,/,14X,'should be ',2E12.5)", file_eps,
              epsc);
        gndfil.table_file_open = 0;
        write(kListing, "(' GNDINO3: Error reading file')");
        stop();
    }
    if (read_gn3_limits(file) != gn3_read_status::ok) {
        write(kListing, "(/,' GNDINO3: Error reading file')");
        stop();
    }
    gn3com.table_eps = epsc;
    state().upper_eps = gnd.eps_upper;
    std::vector<int> read;
    const gn3_read_status end = read_groups(file, read, false);
    set_flags_of_complete_families(read);
    if (end == gn3_read_status::end_mark) return;
    // The section always ends with its end record: anything else is a broken file.
    read_failure(end == gn3_read_status::end_of_file ? gn3_read_status::truncated : end);
    stop();
}

void sehwritetable(int i, int j) {
    table_file_state& s = state();
    if (writing_suppressed() || !s.file_allowed) return;
    if (!s.writer) create_file(10 * i + j, gndceh.eps2);
    if (!write_gn3_group(*s.writer, i, j)) {
        // A full disk must not end a run whose tables are sound in memory: the file stays
        // as it was up to the last whole group, and nothing more is appended to it.
        s.writer.reset();
        s.file_allowed = false;
        gndfil.table_file_open = 0;
        write_line(kListing, " SEHWRITETABLE: ERROR WRITING GN3 FILE " + gndfil.current_name.trimmed());
        return;
    }
    s.writer->flush();
    s.on_file.push_back(10 * i + j);
}

bool sehwritetabngf(sequential_file& file, int i, int j) { return write_gn3_group(file, i, j); }

bool gn3out(sequential_file& file) {
    bool ok = write_gn3_header(file, gndceh.eps2);
    for (int code : built_codes()) ok = ok && sehwritetabngf(file, code / 10, code % 10);
    return ok && write_gn3_end(file);
}

void gn3tabwrite() {
    if (gn3com.written_count == 0) return;
    std::vector<int> list(gn3com.written_codes.begin(), gn3com.written_codes.begin() + gn3com.written_count);
    write(kListing, "(/,' GN3 tables written in previous run:',20I3)", list);
    gn3com.written_count = 0;
}

}  // namespace qir42
