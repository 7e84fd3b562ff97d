// GN2 ground-table file and provider: see ground_table_file.hpp.
#include "qir42/ground/ground_table_file.hpp"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/ngf_unit.hpp"
#include "qir42/common/replace_file.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/gn2_blocks.hpp"
#include "qir42/ground/interpolation_grids.hpp"

namespace qir42 {
namespace {

constexpr int kListing = unit_numbers::listing;
constexpr double kTwoPi = 6.283185308;

// Unit 21: a table file read stays connected until the next open or gndnew.
std::unique_ptr<sequential_file>& unit21() {
    // The pointer starts out null on first use. gndino tests it after each open, and resetting it
    // lets the file go.
    static std::unique_ptr<sequential_file> file;
    return file;
}

// b is the reference and must not be zero. With a = 10.005 and b = 10 the result is 5e-4, which
// gndread accepts (limit 1e-3) but the in-memory test of gndino (limit 1e-4) does not.
double relative(complex a, complex b) { return std::abs((a - b) / b); }

void will_compute() { write_line(kListing, " WILL COMPUTE SOMMERFELD-GROUND TABLES"); }

void epsc_lines(complex from_file, complex wanted) {
    write_line(kListing, "");
    write(kListing, "(' GNDINO: EPSC FROM FILE =',1P2E12.5,/,14X,'SHOULD BE ',1P2E12.5)", from_file, wanted);
}

// Everything one file holds, read before anything current is replaced.
struct table_data {
    gndcom_block header;
    // Per region the six limits stand in file order: rho min and max, zz min and max, zp min and
    // max.
    std::array<std::array<double, 6>, 3> regions{};
    std::array<int, 3> nfun1{}, nfun2{};
    // Indexed by component, region, function; the file instead keeps the five components of one
    // function together in a record.
    std::array<std::array<std::array<complex, kFitFunctions>, kFitRegions>, 5> coefficients{};
    complex grid_epsc;
    std::array<double, 3> rh1{}, zz1{}, zp1{}, drh{}, dzz{}, dzp{}, dvol{};
    std::array<int, 3> nrh{}, nzz{}, nzp{}, npts{};
    std::array<std::vector<complex>, 5> values;
};

// A record of exactly the expected length, or false.
bool read_exact(sequential_file& file, std::vector<std::byte>& record, std::size_t bytes) {
    // A record that is too long is refused like one that is too short. Each call overwrites the
    // buffer, so values must be taken out before the next read.
    return file.read_record(record) == 0 && record.size() == bytes;
}

bool finite(double v) { return std::isfinite(v); }

}  // namespace

// Puts n between stem and extension: "SOMD.QIR" with n = 1 has its dot at position 4 and its end
// at 8, so stem "SOMD" and suffix ".QIR" give "SOMD1.QIR".
std::string generation_name(const std::string& base_in, int n) {
    fixed_text<40> base(base_in);
    if (n <= 0) return base.str();
    const std::string b = base.str();
    const std::size_t dot = b.find('.');
    std::size_t blank = b.find(' ');
    if (blank == std::string::npos) blank = b.size();
    // I5 sets the number to the right of five columns, so once line ends are stripped its digits
    // are the last d characters: 12 has d = 2 and yields "12".
    std::string field = formatted("(I5)", n);
    while (!field.empty() && field.back() == '\n') field.pop_back();
    const int d = n <= 9 ? 1 : n <= 99 ? 2 : 3;
    const std::string digits = field.substr(field.size() - d);
    std::string prefix, suffix;
    // A dot after the first blank does not count as an extension. Without a usable dot, "TAB" and
    // n = 2 give "TAB2.QIR".
    if (dot != std::string::npos && dot < blank) {
        prefix = b.substr(0, dot);
        suffix = b.substr(dot, blank - dot);
    } else {
        prefix = b.substr(0, blank);
        suffix = ".QIR";
    }
    suffix = fixed_text<10>(suffix).str();
    return fixed_text<40>(prefix + digits + suffix).str();
}

// Advances the generation even if the file later fails to open or match. current_name keeps the
// name just made, so gndino writes computed tables under the name it tried to read.
std::string next_table_name() {
    gndfil.current_name = generation_name(gndfil.base_name.str(), gndfil.file_generation);
    gndfil.file_generation += 1;
    return gndfil.current_name.trimmed();
}

// Lengths are in free-space wavelengths, so the upper wave number is 2 pi. For epsc = 4, ck1 is
// about 12.566, crefl = (4 - 1)/(4 + 1) = 0.6 and crefl2 = 0.6/5 = 0.12.
void gn2_wave_numbers(complex epsc) {
    auto& n = gnrzz;
    n.epsc = epsc;
    n.ck1 = kTwoPi * std::sqrt(epsc);
    n.ck1sq = n.ck1 * n.ck1;
    n.ck2 = complex(kTwoPi, 0.0);
    // This is the square of kTwoPi as rounded above, not of a full-precision 2 pi; change both
    // together or ck1sq and ck2sq no longer share one scale.
    n.ck2sq = complex(39.47841761466706, 0.0);
    n.cksum = n.ck1sq + n.ck2sq;
    n.cjeta = complex(0.0, -sp(188.37f));
    n.crefl = (n.ck1sq - n.ck2sq) / n.cksum;
    n.crefl2 = n.ck2sq * n.crefl / n.cksum;
    // The constant equals 2 ck2sq times the imaginary part of cjeta, with 188.37 rounded to single
    // precision, so it must follow any change to either.
    n.cquasi = complex(0.0, -14873.098666618245) / n.cksum;
    n.cjk2 = complex(0.0, kTwoPi);
    // The saddle-point look-up of the fits and the asymptotic form use the same ground.
    gparm.ground_k = n.ck1;
    gparm.ground_k_sq = n.ck1sq;
    gparm.upper_k = n.ck2;
    gparm.upper_k_sq = n.ck2sq;
}

// Needs gndcom, gridy and the region limits in gregon to be current, so it runs after a read or a
// computation. It takes the permittivity from gndcom, which may differ slightly from the one asked
// for.
void gn2_derive() {
    auto& g = gridy;
    // The three grids lie end to end in values: npts of 100 and 50 in the first two give starts 0,
    // 100 and 150.
    g.indx = {0, g.npts[0], g.npts[0] + g.npts[1]};
    for (int i = 0; i < 2; ++i) {
        // Neighbouring grids overlap in zp from zps to zpe, and the rate turns that width into
        // half a period. A grid ending at 1.0 with the next starting at 0.8 gives pi/0.2, about
        // 15.7.
        g.zpe[i] = g.zp1[i] + (g.nzp[i] - 1) * g.dzp[i];
        g.zps[i] = g.zp1[i + 1];
        g.zblend[i] = 3.141592654 / (g.zpe[i] - g.zps[i]);
    }
    gn2_wave_numbers(gndcom.epsc);
    const auto& n = gnrzz;
    cofit.ground_wavelength = std::abs(kTwoPi / n.ck1);
    auto& r = gregon;
    r.grid_rho_max = (g.nrh[0] - 1) * g.drh[0];
    // The last 5 percent of the first grid's rho range is the blending zone: for a maximum of 2 it
    // runs from 1.9, at a rate of pi/0.1.
    r.grid_blend_start = sp(0.95f) * r.grid_rho_max;
    r.grid_blend_rate = 3.141592654 / (r.grid_rho_max - r.grid_blend_start);
    r.efld_rho_lim = 1.0;
    r.efld_zz_lim = 1.0;
    r.efld_zp_lim = r.reg_zp_max[0];
    r.table_rho_max = 2.0;
    r.table_zz_max = 2.0;
    r.shallow_depth_max = sp(1.2f) * r.reg_zp_max[0];
    r.grid_depth_max = g.zp1[2] + g.nzp[2] * g.dzp[2];
}

// Writes from the current global blocks. After the first failed write put does nothing more, and
// the false result reaches replace_file. Record order and lengths must stay in step with gndread.
bool gndout(sequential_file& file) {
    bool ok = true;
    auto put = [&](const record_writer& w) {
        ok = ok && file.write_record(w.bytes().data(), w.bytes().size());
    };
    const auto& h = gndcom;
    // 20 bytes: a 4-byte count and a 16-byte complex.
    put(record_writer().put(h.nreg).put(h.epsc));
    for (int i = 0; i < h.nreg; ++i) {
        record_writer a, b, c, d, e;
        for (int k = 0; k < 3; ++k) {
            a.put(h.hdr_axis_a[k][0]).put(h.hdr_axis_a[k][1]).put(h.hdr_count_a[k]);
            b.put(h.hdr_axis_b[k][0]).put(h.hdr_axis_b[k][1]).put(h.hdr_count_b[k]);
        }
        c.put(gregon.reg_rho_min[i]).put(gregon.reg_rho_max[i]).put(gregon.reg_zz_min[i]);
        c.put(gregon.reg_zz_max[i]).put(gregon.reg_zp_min[i]).put(gregon.reg_zp_max[i]);
        for (double v : h.hdr_param) d.put(v);
        e.put(cofit.nfun1[i]).put(cofit.nfun2[i]);
        put(a);
        put(b);
        put(c);
        put(d);
        put(e);
        for (int j = 0; j < cofit.nfun1[i] + cofit.nfun2[i]; ++j) {
            record_writer f;
            for (int comp = 0; comp < 5; ++comp) f.put(cofit.coefficients[comp][i][j]);
            put(f);
        }
    }
    const auto& g = gridy;
    record_writer w3;
    // 232 bytes: 16 for epsc, 7 x 24 for the reals and 4 x 12 for the integers. The reals come
    // first so that gndread can test the leading 184 bytes for finiteness.
    w3.put(h.epsc);
    for (const auto* v : {&g.rh1, &g.zz1, &g.zp1, &g.drh, &g.dzz, &g.dzp, &g.dvol})
        for (double x : *v) w3.put(x);
    for (const auto* v : {&g.nrh, &g.nzz, &g.nzp, &g.npts})
        for (int x : *v) w3.put(x);
    put(w3);
    const int total = g.npts[0] + g.npts[1] + g.npts[2];
    for (int comp = 0; comp < 5; ++comp) {
        record_writer w;
        w.put_bytes(g.values[comp].data(), sizeof(complex) * total);
        put(w);
    }
    return ok;
}

void gndnew(int /*iunit*/, const std::string& name_in) {
    // Let go of any file still connected before one of the same name is replaced.
    unit21().reset();
    const std::string name = fixed_text<40>(name_in).trimmed();
    if (!replace_file(name, gndout)) {
        write_line(kListing, " GNDNEW: ERROR OPENING FILE FOR OUTPUT: " + name);
        stop();
    }
}

int gndread(sequential_file& file, complex epsc, complex& file_epsc) {
    std::vector<std::byte> rec;
    table_data t;
    if (!read_exact(file, rec, 20)) return 1;
    {
        record_reader r(rec);
        r.get(t.header.nreg);
        r.get(t.header.epsc);
    }
    file_epsc = t.header.epsc;
    if (!std::isfinite(file_epsc.real()) || !std::isfinite(file_epsc.imag())) return 1;
    // Tested before the region count, so a file for another ground is reported as a mismatch, with
    // file_epsc already set for the message.
    if (relative(file_epsc, epsc) > sp(1.0e-3f)) return 2;
    if (t.header.nreg < 1 || t.header.nreg > kFitRegions) return 1;
    for (int i = 0; i < t.header.nreg; ++i) {
        for (auto* target : {&t.header.hdr_axis_a, &t.header.hdr_axis_b}) {
            if (!read_exact(file, rec, 60)) return 1;
            record_reader r(rec);
            // Both axis records share one layout, three times two reals and a count (60 bytes);
            // the pointer decides which counts are filled.
            auto& counts = target == &t.header.hdr_axis_a ? t.header.hdr_count_a : t.header.hdr_count_b;
            for (int k = 0; k < 3; ++k) {
                r.get((*target)[k][0]);
                r.get((*target)[k][1]);
                r.get(counts[k]);
                if (!finite((*target)[k][0]) || !finite((*target)[k][1])) return 1;
            }
        }
        // Every real of the file is checked finite: one Inf in a fit coefficient or a
        // grid value would make every field over the ground NaN.
        if (!read_exact(file, rec, 48) || !finite_reals(rec)) return 1;
        {
            record_reader r(rec);
            for (double& v : t.regions[i]) r.get(v);
        }
        if (!read_exact(file, rec, 80) || !finite_reals(rec)) return 1;
        {
            record_reader r(rec);
            for (double& v : t.header.hdr_param) r.get(v);
        }
        if (!read_exact(file, rec, 8)) return 1;
        {
            record_reader r(rec);
            r.get(t.nfun1[i]);
            r.get(t.nfun2[i]);
        }
        // At most 24 + 8 = 32 functions, which bounds j in the coefficient arrays below.
        if (t.nfun1[i] < 0 || t.nfun1[i] > 24 || t.nfun2[i] < 0 || t.nfun2[i] > 8 ||
            t.nfun1[i] + t.nfun2[i] < 1)
            return 1;
        for (int j = 0; j < t.nfun1[i] + t.nfun2[i]; ++j) {
            if (!read_exact(file, rec, 80) || !finite_reals(rec)) return 1;
            record_reader r(rec);
            for (int comp = 0; comp < 5; ++comp) r.get(t.coefficients[comp][i][j]);
        }
    }
    // Record 3: the permittivity and seven triples of reals before the integers.
    if (!read_exact(file, rec, 232) || !finite_reals(rec.data(), 16 + 7 * 3 * 8)) return 1;
    {
        record_reader r(rec);
        r.get(t.grid_epsc);
        for (auto* v : {&t.rh1, &t.zz1, &t.zp1, &t.drh, &t.dzz, &t.dzp, &t.dvol})
            for (double& x : *v) r.get(x);
        for (auto* v : {&t.nrh, &t.nzz, &t.nzp, &t.npts})
            for (int& x : *v) r.get(x);
    }
    long total = 0;
    for (int k = 0; k < 3; ++k) {
        // Counts that fit the grid arrays, cells of positive size, no NaN geometry.
        if (t.nrh[k] < 2 || t.nzz[k] < 2 || t.nzp[k] < 2 || t.nrh[k] > kGridCapacity ||
            t.nzz[k] > kGridCapacity || t.nzp[k] > kGridCapacity)
            return 1;
        // The product must equal npts because gn2_derive takes the grid starts from npts: 11 x 10
        // x 5 nodes need npts = 550.
        if (static_cast<long>(t.nrh[k]) * t.nzz[k] * t.nzp[k] != t.npts[k]) return 1;
        // Written as a negated comparison so that NaN is refused too; x <= 0.0 would let it pass.
        if (!(t.drh[k] > 0.0) || !(t.dzz[k] > 0.0) || !(t.dzp[k] > 0.0) || !(t.dvol[k] > 0.0)) return 1;
        if (!finite(t.rh1[k]) || !finite(t.zz1[k]) || !finite(t.zp1[k]) || !finite(t.drh[k]) ||
            !finite(t.dzz[k]) || !finite(t.dzp[k]))
            return 1;
        total += t.npts[k];
    }
    // Each grid may fit alone while the three together do not.
    if (total > kGridCapacity) return 1;
    for (int comp = 0; comp < 5; ++comp) {
        if (!read_exact(file, rec, sizeof(complex) * total) || !finite_reals(rec)) return 1;
        t.values[comp].resize(total);
        record_reader r(rec);
        r.get_bytes(t.values[comp].data(), sizeof(complex) * total);
    }
    // The grid record carries its own permittivity. A mismatch here means the file disagrees with
    // its own first record, and gndino stops on it rather than computing.
    if (relative(t.grid_epsc, epsc) > sp(1.0e-3f)) {
        file_epsc = t.grid_epsc;
        return 3;
    }
    // Sound: make it current.
    gndcom = t.header;
    // Up to this point no global block was touched, so a failed read leaves the former data whole.
    // The caller must still run gn2_derive.
    for (int i = 0; i < t.header.nreg; ++i) {
        gregon.reg_rho_min[i] = t.regions[i][0];
        gregon.reg_rho_max[i] = t.regions[i][1];
        gregon.reg_zz_min[i] = t.regions[i][2];
        gregon.reg_zz_max[i] = t.regions[i][3];
        gregon.reg_zp_min[i] = t.regions[i][4];
        gregon.reg_zp_max[i] = t.regions[i][5];
    }
    cofit.nfun1 = t.nfun1;
    cofit.nfun2 = t.nfun2;
    cofit.coefficients = t.coefficients;
    auto& g = gridy;
    g.rh1 = t.rh1;
    g.zz1 = t.zz1;
    g.zp1 = t.zp1;
    g.drh = t.drh;
    g.dzz = t.dzz;
    g.dzp = t.dzp;
    g.dvol = t.dvol;
    g.nrh = t.nrh;
    g.nzz = t.nzz;
    g.nzp = t.nzp;
    g.npts = t.npts;
    for (int comp = 0; comp < 5; ++comp)
        std::copy(t.values[comp].begin(), t.values[comp].end(), g.values[comp].begin());
    return 0;
}

void gndino(complex epsc, int iunit) {
    if (iunit == 21) {
        // The data in memory serve: only the derived values are made again, since the
        // ground set-up rewrote wave numbers since (no file access).
        if (gndcom.nreg > 0 && relative(gndcom.epsc, epsc) < sp(1.0e-4f)) {
            // nreg above zero marks tables as present. No generation is used up on this path.
            gn2_derive();
            return;
        }
        const std::string name = next_table_name();
        unit21() = sequential_file::open(name, file_mode::read);
        bool compute = true;
        if (!unit21()) {
            write_line(kListing, "");
            write_line(kListing, " GNDINO: UNABLE TO OPEN FILE " + gndfil.current_name.str());
            will_compute();
        } else {
            complex file_epsc;
            const int status = gndread(*unit21(), epsc, file_epsc);
            if (status == 0) {
                compute = false;
            } else if (status == 1) {
                write_line(kListing, "");
                write_line(kListing, " GNDINO: File has the wrong format: " + gndfil.current_name.str());
                will_compute();
            } else if (status == 2) {
                epsc_lines(file_epsc, epsc);
                will_compute();
            } else {
                epsc_lines(file_epsc, epsc);
                stop();
            }
        }
        if (compute) {
            unit21().reset();
            somntx(epsc, 0);
            // Set before gndnew, since gndout writes both values and gn2_derive reads the
            // permittivity.
            gndcom.nreg = 3;
            gndcom.epsc = epsc;
            // With the base name NOFILE the tables stay in memory alone.
            if (!(gndfil.base_name == "NOFILE")) gndnew(21, gndfil.current_name.str());
        }
        gn2_derive();
        return;
    }
    // Unit 20: the GN2 section of a numerical Green's function file, read where that file
    // stands. Nothing is computed and no table file is written: a section that does not
    // read, or belongs to another ground, ends the run.
    std::unique_ptr<sequential_file>& ngf = ngf_unit();
    complex file_epsc;
    // Without a connected file the status is 1, as for a damaged section.
    const int status = ngf ? gndread(*ngf, epsc, file_epsc) : 1;
    if (status == 0) {
        gn2_derive();
        return;
    }
    // Status 1 prints the error line, 3 the two permittivities, and 2 prints both.
    if (status != 1) epsc_lines(file_epsc, epsc);
    if (status != 3) write_line(kListing, " GNDINO: ERROR READING SOMNTX FILE");
    stop();
}

}  // namespace qir42
