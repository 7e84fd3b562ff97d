// Wire structures for the solution tests: see wire_structure.hpp.
#include "wire_structure.hpp"

#include <cmath>

#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/ground/ground_setup.hpp"
#include "qir42/solution/basis_functions.hpp"
#include "qir42/solution/excitation.hpp"
#include "qir42/solution/factor_solve.hpp"
#include "qir42/solution/junction_charges.hpp"
#include "qir42/solution/matrix_fill.hpp"
#include "qir42/solution/network_solution.hpp"
#include "qir42/solution/storage_plan.hpp"

namespace qir42::testing {

// Lays straight wires out as equal segments in the global model arrays, codes how their ends meet,
// then sets up and solves one frequency with a single voltage feed. build_structure has to run
// first, because everything after it reads model_data. prepare_frequency stops once the frequency
// constants are set, while solve_structure goes on through the matrix to the impedance. Data
// passes between the steps through globals, so each run overwrites the state of the one before.
void build_structure(const std::vector<Wire>& wires, bool ground) {
    int n = 0;
    for (const Wire& w : wires) n += w.segments;
    alloc_model_data(n + 1);
    auto& md = model_data;
    md.n = n;
    md.m = 0;
    md.np = n;
    md.mp = 0;
    md.n1 = md.m1 = 0;
    std::vector<double> ex1, ey1, ez1, ex2, ey2, ez2;
    int i = 0;
    for (const Wire& w : wires) {
        // A wire needs at least one segment and two distinct ends, since both the segment count
        // and len are divisors. From z = -0.25 to 0.25 in 5 segments, dz is 0.1 and the first
        // centre lies at -0.2.
        const double dx = (w.x2 - w.x1) / w.segments, dy = (w.y2 - w.y1) / w.segments,
                     dz = (w.z2 - w.z1) / w.segments;
        const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
        for (int s = 0; s < w.segments; ++s) {
            ++i;
            md.x(i) = w.x1 + (s + 0.5) * dx;
            md.y(i) = w.y1 + (s + 0.5) * dy;
            md.z(i) = w.z1 + (s + 0.5) * dz;
            md.si(i) = len;
            md.bi(i) = w.radius;
            md.cab(i) = dx / len;
            md.sab(i) = dy / len;
            md.salp(i) = dz / len;
            md.itag(i) = w.tag;
            md.iconx(i) = 0;
            // Segment i has its ends at index i - 1 here. End 2 of a segment and end 1 of the next
            // come from the same expression, so joints within a wire match exactly.
            ex1.push_back(w.x1 + s * dx), ey1.push_back(w.y1 + s * dy), ez1.push_back(w.z1 + s * dz);
            ex2.push_back(w.x1 + (s + 1) * dx), ey2.push_back(w.y1 + (s + 1) * dy),
                ez2.push_back(w.z1 + (s + 1) * dz);
        }
    }
    // The tolerance absorbs rounding where two wires reach the same point by different sums.
    auto near = [](double ax, double ay, double az, double bx, double by, double bz) {
        return std::abs(ax - bx) + std::abs(ay - by) + std::abs(az - bz) < 1e-9;
    };
    auto end_point = [&](int seg, int end, double p[3]) {
        p[0] = end == 1 ? ex1[seg - 1] : ex2[seg - 1];
        p[1] = end == 1 ? ey1[seg - 1] : ey2[seg - 1];
        p[2] = end == 1 ? ez1[seg - 1] : ez2[seg - 1];
    };
    // Zero stays as the code of an end that meets nothing.
    for (int a = 1; a <= n; ++a) md.icon1(a) = md.icon2(a) = 0;
    // Every end at a point joins a ring through all ends there: each end's code names
    // the next (+b: the other-numbered end of b, -b: the same-numbered end).
    std::vector<std::vector<bool>> done(n + 1, std::vector<bool>(3, false));
    for (int a = 1; a <= n; ++a) {
        for (int end = 1; end <= 2; ++end) {
            if (done[a][end]) continue;
            double p[3];
            end_point(a, end, p);
            // A grounded end carries its own segment number and skips the ring, so wires that
            // share a foot on the ground are not linked to each other.
            if (ground && std::abs(p[2]) < 1e-9) {
                (end == 1 ? md.icon1(a) : md.icon2(a)) = a;
                done[a][end] = true;
                continue;
            }
            std::vector<std::pair<int, int>> ring;
            for (int b = 1; b <= n; ++b)
                for (int e = 1; e <= 2; ++e) {
                    double q[3];
                    end_point(b, e, q);
                    if (near(p[0], p[1], p[2], q[0], q[1], q[2])) ring.emplace_back(b, e);
                }
            for (auto [b, e] : ring) done[b][e] = true;
            // The search finds the end itself too, so a ring of one is a free end.
            if (ring.size() < 2) continue;
            for (std::size_t k = 0; k < ring.size(); ++k) {
                const auto [b, e] = ring[k];
                // The modulo closes the ring. Segments 1 and 2 in line give icon2(1) = 2 and
                // icon1(2) = 1; three wires all starting at one point give icon1 codes -2, -3 and
                // -1.
                const auto [c, f] = ring[(k + 1) % ring.size()];
                (e == 1 ? md.icon1(b) : md.icon2(b)) = e != f ? c : -c;
            }
        }
    }
}

void prepare_environment(const RunSettings& run) {
    // Type 0 is a ground as well; only negative types mean free space.
    const bool ground = run.ground_type >= 0;
    conset();
    setgn = {};
    setgn.epsr_upper = 1.0;
    setgn.epsr_ground = run.epsr;
    setgn.sigma_ground = run.sigma;
    gnd = {};
    gnd.ground_flag = ground ? 2 : 1;
    gnd.ground_type = ground ? run.ground_type : 0;
    vlcapc.capmodel = 0;
    setjn.junctionopt = run.junction_option;
    // These globals outlive a test, so counts set by an earlier one are cleared here.
    zload_sheath.nload = zload_sheath.nlodf = zload_sheath.nins = zload_sheath.ninsf = 0;
    network_def.nonet = 0;
}

void prepare_frequency(const RunSettings& run) {
    prepare_environment(run);
    alloc_crnt(model_data.n, model_data.n);
    alloc_juncq(model_data.n);
    alloc_segj(100);
    setgnd(run.fmhz);
    xkset();
    jnqset();
}

complex input_impedance(const std::vector<Wire>& wires, const RunSettings& run) {
    build_structure(wires, run.ground_type >= 0);
    auto& md = model_data;
    md.ipsym = run.ipsym;
    if (run.section_wires > 0) {
        md.np = 0;
        // build_structure sets np to n, so the override comes after it. The first section's wires
        // must lead the list: four wires of 11 segments with section_wires 1 give np 11 and n 44.
        for (int w = 0; w < run.section_wires; ++w) md.np += wires[w].segments;
    }
    return solve_structure(run);
}

complex solve_structure(const RunSettings& run) {
    auto& md = model_data;
    prepare_environment(run);
    const int n = md.n;
    const int neq = n + 2 * md.m;
    auto& cma = cmarray;
    cma.neq = neq;
    cma.neq2 = 0;
    cma.neqmat = neq;
    cma.neqmax = neq;
    cma.iresrv = run.limit;
    cma.cm.release();
    // A limit of zero still yields one element.
    cma.cm.allocate(std::max<std::int64_t>(run.limit, 1));
    cma.ip.release();
    cma.ip.allocate(2 * neq);
    alloc_crnt(n, n + 3 * md.m);
    alloc_juncq(n);
    alloc_segj(100);

    // The feed: segment feed_segment of the tag, or the middle one of it.
    int first_of_tag = 0, count_of_tag = 0;
    for (int i = 1; i <= n; ++i)
        if (md.itag(i) == run.feed_tag) {
            if (first_of_tag == 0) first_of_tag = i;
            ++count_of_tag;
        }
    // With 21 segments numbered from 1, feed_segment 0 picks 1 + 10 = 11 and feed_segment 3 picks
    // 3. The tag must exist and its segments must be consecutive.
    const int feed = first_of_tag + (run.feed_segment == 0 ? count_of_tag / 2 : run.feed_segment - 1);
    alloc_source_dat(1);
    source_mod.nsorc = 1;
    source_mod.isortp(1) = 1;
    source_mod.psor1(1) = feed;
    source_mod.psor2(1) = 1.0;
    source_mod.psor3(1) = 0.0;

    setgnd(run.fmhz);
    xkset();
    jnqset();
    matpar = {};
    // Without symmetry q equals neq; with it, q is the order of one section's block.
    const int q = md.np + 2 * md.mp;
    fblock(q, neq, run.limit, 0, md.ipsym);
    cmset(neq, cma.cm.data(), 11);
    factrs(q, neq, cma.cm.data(), cma.ip.data(), 11, 12);
    // The same array holds the excitation from etmns and is then handed to netwk, after which the
    // impedance is read from netcx.
    etmns(crnt_mod.cur);
    netwk(crnt_mod.cur);
    return netcx.zinput;
}

}  // namespace qir42::testing
