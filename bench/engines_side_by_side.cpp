// The two engines side by side in one run, printed as one table: whole runs of a long
// wire of 1000, 2000 and 3000 segments through qir2c and qir42 (each its own process,
// wall time), qir42 out of core (MX 500) against in core at 3000 segments, a 181 x 361
// radiation pattern of the 1000-segment wire through both (the run with the pattern
// less the run without), and both LUs against LAPACK zgetrf of OpenBLAS at N = 1000,
// 2000, 3000 on one thread and on all, qir2c on each vector kernel path the processor
// has. Every timing is the least of --repeat runs (default 5), since the machine may be
// busy with other work; the LUs of one size take turns run by run. The kernel paths that
// ran and the load average are printed with the table.
//
// Usage: bench_engines_side_by_side [--repeat N] [--quick] [--lu]
//   --quick: up to 2000 only; --lu: the LU rows only
#define QIR2C_EXTENDED 0

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "lu_entries.hpp"
#include "platform/available_cores.hpp"
#include "platform/dispatch.hpp"
#include "qir42/solution/lu_blocked.hpp"
#include "qir42/solution/lu_kernels.hpp"
#include "solver/lu_update_kernel.hpp"
#include "wall_timing.hpp"

namespace {

namespace fs = std::filesystem;

using bench::least_seconds;
using bench::load_average;
using bench::now_seconds;

std::string cpu_name() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown";
}

int all_threads() { return static_cast<int>(platform::available_cores()); }

struct Row {
    std::string what;
    double figure;
    std::string unit, aim;
};

// --- whole runs, each engine in a process of its own ------------------------------------

std::string sibling(const char* name) {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return name;
    const std::string path(self, static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/') + 1) + name;
}

// A straight wire of `segments` segments, a little under half a wavelength per 20
// segments, fed at its middle; `extra` goes before GE (MX) and `execution` after FR.
std::string wire_deck(int segments, const std::string& extra, const std::string& execution) {
    char card[160];
    const double half = 0.0125 * segments;
    std::snprintf(card, sizeof card, "GW 1 %d 0 0 %.4f 0 0 %.4f 0.001\n", segments, -half, half);
    return "CM long wire\nCE\n" + std::string(card) + extra + "GE 0\nEX 0 1 " + std::to_string(segments / 2 + 1) +
           " 0 1. 0.\nFR 0 1 0 0 299.8 0\n" + execution + "EN\n";
}

// Wall time of one run of `program` in a fresh directory holding the deck; qir42 reads
// the deck and listing names from standard input.
double run_engine(bool external, const std::string& deck_text) {
    const fs::path dir = fs::temp_directory_path() / ("kalvor_engines_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "run.deck") << deck_text;
    const std::string program = sibling(external ? "qir42" : "qir2c");
    std::string deck = (dir / "run.deck").string(), listing = (dir / "run.lst").string();
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    if (!external) {
        argv.push_back(deck.data());
        argv.push_back(listing.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string names = (dir / "names").string();
    std::ofstream(names) << "run.deck\nrun.lst\n";
    posix_spawn_file_actions_addopen(&actions, 0, names.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    const double t0 = now_seconds();
    pid_t pid = 0;
    double seconds = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            seconds = now_seconds() - t0;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return seconds;
}

double least_run(int repeat, bool external, const std::string& deck) {
    double best = 1e300;
    for (int r = 0; r < repeat; ++r) {
        const double s = run_engine(external, deck);
        if (s < 0) return -1;  // the run failed: shown as a negative figure
        best = std::min(best, s);
    }
    return best;
}

// --- LU ----------------------------------------------------------------------------------

std::vector<std::complex<double>> random_matrix(int n) {
    std::mt19937 gen(42);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<std::complex<double>> a(static_cast<std::size_t>(n) * n);
    for (auto& v : a) v = {u(gen), u(gen)};
    return a;
}

struct QirPath {
    qir2c::dbl::LuKernels kernels;
    const char* name;
};

// qir2c's vector kernel paths the processor has, widest first: each one is timed.
std::vector<QirPath> qir2c_vector_paths() {
    std::vector<QirPath> paths;
    for (const QirPath p :
         {QirPath{qir2c::dbl::LuKernels::Avx512, "avx512"}, QirPath{qir2c::dbl::LuKernels::Avx2, "avx2"}})
        if (qir2c::dbl::lu_use_kernels(p.kernels)) paths.push_back(p);
    qir2c::dbl::lu_use_kernels(qir2c::dbl::LuKernels::Best);
    if (paths.empty()) paths.push_back({qir2c::dbl::LuKernels::Scalar, "scalar"});
    return paths;
}

// Least times of the LUs of one order and thread count. They take turns, one run of each
// per round, so that a spell of other work on the machine falls on all of them alike
// rather than on whichever was being timed just then.
struct LuTimes {
    std::vector<double> qir2c;  // one per path of qir2c_vector_paths()
    double qir42 = 1e300, zgetrf = 1e300;
};

LuTimes lu_times(int n, int threads, int repeat, const std::vector<QirPath>& paths) {
    const auto original = random_matrix(n);
    std::vector<std::complex<double>> a;
    std::vector<int> piv(static_cast<std::size_t>(n));
    const auto timed = [&](double& best, const std::function<void()>& factor) {
        a = original;
        const double t0 = now_seconds();
        factor();
        best = std::min(best, now_seconds() - t0);
    };
    platform::set_thread_count(static_cast<std::size_t>(threads));
#if KALVOR_HAVE_OPENBLAS
    openblas_set_num_threads(threads);
#endif
    LuTimes best;
    best.qir2c.assign(paths.size(), 1e300);
    for (int r = 0; r < repeat; ++r) {
        for (std::size_t p = 0; p < paths.size(); ++p) {
            qir2c::dbl::lu_use_kernels(paths[p].kernels);
            timed(best.qir2c[p], [&] { qir2c::dbl::lu_factor(n, a.data(), piv.data(), n, nullptr); });
        }
        qir2c::dbl::lu_use_kernels(qir2c::dbl::LuKernels::Best);
        timed(best.qir42, [&] { qir42::factr(n, a.data(), reinterpret_cast<std::int32_t*>(piv.data()), n); });
#if KALVOR_HAVE_OPENBLAS
        timed(best.zgetrf, [&] {
            int info = 0;
            zgetrf_(&n, &n, a.data(), &n, piv.data(), &info);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let OpenBLAS's threads sleep
#else
        best.zgetrf = 0;
#endif
    }
    return best;
}

char* text(const char* format, int a, int b = 0) {
    static char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 5;
    bool quick = false, lu_only = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
        if (std::strcmp(argv[i], "--quick") == 0) quick = true;
        if (std::strcmp(argv[i], "--lu") == 0) lu_only = true;
    }
    const int all = all_threads();
    const std::string load_before = load_average();
    const std::vector<int> sizes = quick ? std::vector<int>{1000, 2000} : std::vector<int>{1000, 2000, 3000};
    std::vector<Row> rows;
    std::fprintf(stderr, "measuring (threads: %d, least of %d runs)...\n", all, repeat);

    for (const int n : lu_only ? std::vector<int>{} : sizes) {
        const std::string deck = wire_deck(n, "", "XQ\n");
        const double ours = least_run(repeat, false, deck), theirs = least_run(repeat, true, deck);
        rows.push_back({text("whole run, wire of %d segments: qir2c", n), ours, "s", ""});
        rows.push_back({text("whole run, wire of %d segments: qir42", n), theirs, "s", ""});
        rows.push_back({text("whole run, wire of %d segments: qir42 / qir2c", n), theirs / ours, "ratio",
                        n >= 2000 ? "<= 1.5" : ""});
    }
    if (!lu_only) {
        const int n = sizes.back();
        const double in_core = least_run(repeat, true, wire_deck(n, "", "XQ\n"));
        const double on_file = least_run(repeat, true, wire_deck(n, "MX 500\n", "XQ\n"));
        rows.push_back({text("qir42 wire of %d segments, out of core (MX 500)", n), on_file, "s", ""});
        rows.push_back({text("qir42 wire of %d segments: out of core / in core", n), on_file / in_core, "ratio",
                        "<= 1.5"});
    }
    if (!lu_only) {
        const std::string plain = wire_deck(1000, "", "XQ\n");
        const std::string pattern = wire_deck(1000, "", "XQ\nRP 0 181 361 1000 0. 0. 1. 1.\n");
        const double ours = least_run(repeat, false, pattern) - least_run(repeat, false, plain);
        const double theirs = least_run(repeat, true, pattern) - least_run(repeat, true, plain);
        rows.push_back({"pattern 181 x 361, wire of 1000 segments: qir2c", ours, "s", ""});
        rows.push_back({"pattern 181 x 361, wire of 1000 segments: qir42", theirs, "s", ""});
        rows.push_back({"pattern 181 x 361: qir42 / qir2c", theirs / ours, "ratio", "<= 1.5"});
    }
    const std::vector<QirPath> paths = qir2c_vector_paths();
    for (const int n : sizes) {
        for (const int threads : {1, all}) {
            const LuTimes t = lu_times(n, threads, repeat, paths);
            const double b = t.qir42, z = t.zgetrf;
            const char* aim2c = n >= 2000 ? "<= 1.1" : "<= 1.5";
            rows.push_back({text("LU N=%d threads=%d: zgetrf", n, threads), z, "s", ""});
            for (std::size_t p = 0; p < paths.size(); ++p)
                rows.push_back({std::string(text("LU N=%d threads=%d: qir2c ", n, threads)) + paths[p].name +
                                    " / zgetrf",
                                t.qir2c[p] / z, "ratio", aim2c});
            rows.push_back({text("LU N=%d threads=%d: qir42 / zgetrf", n, threads), b / z, "ratio", "<= 1.5"});
        }
    }
    platform::set_thread_count(static_cast<std::size_t>(all));

    std::string qir2c_paths;
    for (const QirPath& p : paths) qir2c_paths += (qir2c_paths.empty() ? "" : " and ") + std::string(p.name);
    std::printf("\nmachine: %s, %d threads; LU kernel paths: qir2c %s, qir42 %s\n", cpu_name().c_str(), all,
                qir2c_paths.c_str(), qir42::lu_kernels::path_name());
    std::printf("\n%-58s %12s  %-6s %s\n", "figure", "value", "unit", "aim");
    std::printf("%s\n", std::string(88, '-').c_str());
    for (const Row& r : rows)
        std::printf("%-58s %12.3f  %-6s %s\n", r.what.c_str(), r.figure, r.unit.c_str(), r.aim.c_str());
    std::printf("load average before: %s, after: %s (other work on the machine slows the figures)\n",
                load_before.c_str(), load_average().c_str());
    return 0;
}
