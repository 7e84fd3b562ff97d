// The solver's scaling figures side by side in one run, printed as one table: the LU against
// LAPACK zgetrf of OpenBLAS (N = 1000, 2000, 3000 at 1, 4 and all threads), the speed-up of
// the 2000-segment matrix fill at 8 and all threads, the speed-up of an 8-frequency
// 2000-segment sweep with 4 frequency jobs, the extended build against the double build, and
// a 10,000-segment whole run (fill, factor, solve, one pattern) with its wall time and peak
// memory (runs of the qir2c driver beside this program). Every timing is the least of
// --repeat runs (default 3; the whole runs and the extended factorisations once), since the
// machine may be busy with other work.
//
// Usage: bench_solver_scale_table [--repeat N] [--quick]   (--quick: N = 1000 and 2000 only)
#define QIR2C_EXTENDED 0

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lu_entries.hpp"
#include "platform/available_cores.hpp"
#include "platform/dispatch.hpp"
#include "solver/ground_setup.hpp"
#include "solver/lu_factor.hpp"
#include "solver/matrix_fill.hpp"
#include "solver/run_state.hpp"
#include "solver/solver_entry.hpp"
#include "solver_array_deck.hpp"
#include "solver_structure_cards.hpp"
#include "wall_timing.hpp"

namespace {

using bench::least_seconds;
using bench::load_average;
using bench::now_seconds;

// The same count goes to our pool through set_thread_count and to openblas_set_num_threads, so
// both factorisations are asked for equal width.
int all_threads() { return static_cast<int>(platform::available_cores()); }

// The aim is plain text printed beside the figure; nothing compares the two. It stays empty for
// rows without an aim.
struct Row {
    std::string what;
    double figure;
    std::string unit, target;
};

// The columns before the aim take 82 characters and the rule is 92 long. A label over 58
// characters is not cut but pushes its row's columns to the right.
void print_table(const std::vector<Row>& rows) {
    std::printf("\n%-58s %12s  %-8s %s\n", "figure", "value", "unit", "aim");
    std::printf("%s\n", std::string(92, '-').c_str());
    for (const Row& r : rows) {
        std::printf("%-58s %12.3f  %-8s %s\n", r.what.c_str(), r.figure, r.unit.c_str(), r.target.c_str());
    }
}

// --- decks -------------------------------------------------------------------------------

std::string write_deck(const std::string& text, const char* tag) {
    // The process id keeps two simultaneous runs of this program apart and the tag keeps the decks
    // of one run apart. The caller removes the file.
    const std::string path =
        std::string("/tmp/kalvor_scale_") + tag + "_" + std::to_string(getpid()) + ".deck";
    // The temporary stream closes at the end of this statement, so the text is on file before a
    // solver opens the path.
    std::ofstream(path) << text;
    return path;
}

// --- whole runs of the qir2c driver beside this program: wall time and peak memory -----

struct ChildRun {
    // A run that could not be started keeps these defaults: zero time, zero memory and status -1,
    // which main treats as a failure.
    double seconds = 0;
    double peak_mb = 0;
    int status = -1;
};

// Takes the directory of the running executable and puts the driver's name after its last slash:
// /a/b/bench gives /a/b/qir2c. If the link cannot be read, the bare name is returned, which
// posix_spawn looks for in the current directory, not along PATH.
std::string qir2c_path() {
    char self[4096];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return "qir2c";
    std::string path(self, static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/') + 1) + "qir2c";
}

ChildRun run_qir2c(const std::string& deck, bool extended) {
    const std::string listing = deck + ".listing";
    const std::string program = qir2c_path();
    std::vector<std::string> args = {program};
    if (extended) args.emplace_back("--extended");
    args.push_back(deck);
    args.push_back(listing);
    std::vector<char*> argv;
    // These pointers refer to the strings inside args, so args must not grow or change until the
    // spawn is done.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ChildRun run;
    // The clock starts before the spawn, so the figure includes starting the process and loading
    // the program.
    const double t0 = now_seconds();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return run;
    int wstatus = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, so an earlier, larger run cannot raise the peak
    // of a later one.
    if (wait4(pid, &wstatus, 0, &usage) == pid) {
        run.seconds = now_seconds() - t0;
        // Linux gives ru_maxrss in kilobytes: 2048000 becomes 2000 MB.
        run.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
        // A child ended by a signal has no exit code and counts as -1.
        run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    }
    std::remove(listing.c_str());
    return run;
}

// --- LU ----------------------------------------------------------------------------------

template <class T>
std::vector<std::complex<T>> random_matrix(int n) {
    // The fixed seed yields the same matrix for a given n on each call, so our LU and zgetrf
    // factor identical numbers.
    std::mt19937 gen(42);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<std::complex<T>> a(static_cast<std::size_t>(n) * n);
    for (auto& v : a) v = std::complex<T>(static_cast<T>(u(gen)), static_cast<T>(u(gen)));
    // Raises the diagonal well above the other entries: for n = 1000 it gains 250, while the
    // random parts lie between -1 and 1.
    for (int i = 0; i < n; ++i)
        a[i + static_cast<std::size_t>(i) * n] += std::complex<T>(static_cast<T>(n) / 4, 0);
    return a;
}

// The factorisation overwrites its input, so the untimed prepare step restores the matrix before
// each repeat. Without it, later repeats would factor the previous result.
template <class T, class Factor>
double lu_seconds(int n, int repeat, Factor factor) {
    const auto original = random_matrix<T>(n);
    std::vector<std::complex<T>> a;
    std::vector<int> piv(static_cast<std::size_t>(n));
    return least_seconds(
        repeat, [&] { a = original; }, [&] { factor(a, piv); });
}

// The thread count stays in force after the return, so a measurement that depends on it has to set
// its own first.
double our_lu_seconds(int n, int threads, int repeat) {
    platform::set_thread_count(static_cast<std::size_t>(threads));
    return lu_seconds<double>(
        n, repeat, [n](auto& a, auto& piv) { qir2c::dbl::lu_factor(n, a.data(), piv.data(), n, nullptr); });
}

double extended_lu_seconds(int n, int threads, int repeat) {
    platform::set_thread_count(static_cast<std::size_t>(threads));
    return lu_seconds<long double>(
        n, repeat, [n](auto& a, auto& piv) { qir2c::ext::lu_factor(n, a.data(), piv.data(), n, nullptr); });
}

#if KALVOR_HAVE_OPENBLAS
// Fortran calling convention: each argument goes by address, and n serves as row count, column
// count and leading dimension.
double zgetrf_seconds(int n, int threads, int repeat) {
    openblas_set_num_threads(threads);
    const double seconds = lu_seconds<double>(n, repeat, [n](auto& a, auto& piv) {
        int info = 0;
        zgetrf_(&n, &n, a.data(), &n, piv.data(), &info);
    });
    // OpenBLAS's threads spin for a while after a call: let them go to sleep before the
    // next measurement.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return seconds;
}
#endif

// --- fill --------------------------------------------------------------------------------

double fill_seconds(int threads, int repeat) {
    platform::set_thread_count(static_cast<std::size_t>(threads));
    std::string cards;
    char line[160];
    // Twenty wires of 100 segments make the 2000, standing on a 5 by 4 grid with 0.15 spacing.
    // Wire w = 7 has column 2 and row 1, hence x = 0.30 and y = 0.15.
    for (int w = 0; w < 20; ++w) {
        const double x = 0.15 * (w % 5), y = 0.15 * (w / 5);
        std::snprintf(line, sizeof line, "GW %d 100 %.3f %.3f -1.0 %.3f %.3f 1.0 0.001\n", w + 1, x, y, x, y);
        cards += line;
    }
    cards += "GE 0\n";
    auto state = solver_bench::state_from_geometry_cards(cards);
    // The cards hold geometry only, so the wavelength is set by hand before the setup calls.
    state->settings.wavelength = 1;
    qir2c::dbl::matrix_setup(*state);
    qir2c::dbl::antenna_environment(*state);
    // Reading the cards and the setup happen once, outside the clock; the repeats time fill_matrix
    // alone on the same state.
    return least_seconds(
        repeat, [] {}, [&] { qir2c::dbl::fill_matrix(*state); });
}

// Times complete solver runs inside this process, including the writing of the listing, which each
// repeat sends to the same path.
double sweep_seconds(const std::string& deck, long jobs, int repeat) {
    const std::string listing = deck + ".listing";
    double best = least_seconds(
        repeat, [] {}, [&] { qir2c::dbl::solver_run(deck.c_str(), listing.c_str(), jobs); });
    std::remove(listing.c_str());
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 3;
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        // The value is consumed with the option. Text that is not a number reads as 0 and is
        // raised to 1, because least_seconds without a single call would return its 1e300 starting
        // value.
        if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
        if (std::strcmp(argv[i], "--quick") == 0) quick = true;
    }
    const int all = all_threads();
    // Read before any measurement, so this figure does not yet contain the load this program
    // creates; the one printed at the end does.
    const std::string load_before = load_average();
    std::vector<Row> rows;
    // Progress goes to stderr, leaving only the table and the load line on stdout.
    std::fprintf(stderr, "measuring (threads: %d, least of %d runs)...\n", all, repeat);

    // The whole runs in a process of their own, so that the peak memory is the run's.
    const std::string big =
        write_deck(solver_bench::dipole_array_deck(10000, 1, "RP 0 19 36 1000 0. 0. 5. 10.\n"), "10000");
    const ChildRun whole = run_qir2c(big, false);
    std::remove(big.c_str());
    rows.push_back({"10,000 segments, whole run (fill, factor, solve, pattern)", whole.seconds, "s", ""});
    rows.push_back({"10,000 segments, whole run, peak resident memory", whole.peak_mb, "MB", ""});
    // Marks the two rows above as meaningless; the 1 merely fills the figure column.
    if (whole.status != 0) rows.push_back({"10,000 segments, whole run FAILED", 1, "", ""});

    // The single-thread time is the numerator of both speed-ups: 2 s here and 0.25 s at 8 threads
    // would print 8.
    const double fill1 = fill_seconds(1, repeat);
    rows.push_back({"fill 2000 segments, 1 thread", fill1, "s", ""});
    for (const int threads : {8, all}) {
        char what[96], aim[32];
        std::snprintf(what, sizeof what, "fill 2000 segments, speed-up at %d threads", threads);
        // The aim is three quarters of perfect scaling, so 8 threads give ">= 6.00".
        std::snprintf(aim, sizeof aim, ">= %.2f", 0.75 * threads);
        rows.push_back({what, fill1 / fill_seconds(threads, repeat), "x", aim});
    }

    // sweep_seconds takes jobs, not threads. With the width fixed here for both sweeps, their
    // ratio shows the effect of the jobs alone.
    platform::set_thread_count(static_cast<std::size_t>(all));
    const std::string sweep = write_deck(solver_bench::dipole_array_deck(2000, 8, "XQ\n"), "sweep");
    const double one_job = sweep_seconds(sweep, 1, repeat);
    const double four_jobs = sweep_seconds(sweep, 4, repeat);
    std::remove(sweep.c_str());
    rows.push_back({"sweep 8 frequencies x 2000 segments, 1 job", one_job, "s", ""});
    rows.push_back({"sweep 8 frequencies x 2000 segments, 4 jobs", four_jobs, "s", ""});
    rows.push_back(
        {"sweep 8 frequencies x 2000 segments, 4 jobs speed-up", one_job / four_jobs, "x", ">= 3"});

    // Matches the largest order of the zgetrf comparison below in either mode.
    const int ext_order = quick ? 2000 : 3000;
    const double dbl_lu = our_lu_seconds(ext_order, all, repeat);
    const double ext_lu = extended_lu_seconds(ext_order, all, 1);
    char what[96];
    std::snprintf(what, sizeof what, "LU N=%d all threads: extended / double", ext_order);
    rows.push_back({what, ext_lu / dbl_lu, "ratio", "<= 25"});
    // The buffer can be reused because each row holds its own std::string copy of the label.
    std::snprintf(what, sizeof what, "LU N=%d all threads: double", ext_order);
    rows.push_back({what, dbl_lu, "s", ""});
    std::snprintf(what, sizeof what, "LU N=%d all threads: extended", ext_order);
    rows.push_back({what, ext_lu, "s", ""});

    const std::string single = write_deck(solver_bench::dipole_array_deck(2000, 1, "XQ\n"), "single");
    // Both builds run the same deck in child processes, which the thread count set in this process
    // does not reach.
    const ChildRun ext_run = run_qir2c(single, true);
    const ChildRun dbl_run = run_qir2c(single, false);
    std::remove(single.c_str());
    rows.push_back(
        {"whole run 2000 segments: extended / double", ext_run.seconds / dbl_run.seconds, "ratio", ""});

    // OpenBLAS last: its threads spin for a while after each call and would slow what
    // is measured after them.
    const std::vector<int> orders = quick ? std::vector<int>{1000, 2000} : std::vector<int>{1000, 2000, 3000};
    for (const int n : orders) {
        for (const int threads : {1, 4, all}) {
            // Ours is timed first in each pass; the pause at the end of zgetrf_seconds then
            // shields the next pass from OpenBLAS's spinning threads.
            const double ours = our_lu_seconds(n, threads, repeat);
            char what[96];
#if KALVOR_HAVE_OPENBLAS
            const double theirs = zgetrf_seconds(n, threads, repeat);
            std::snprintf(what, sizeof what, "LU N=%d threads=%d: ours / zgetrf", n, threads);
            // Below 1 our LU is the faster: 0.8 s against 1.0 s prints 0.800.
            rows.push_back({what, ours / theirs, "ratio", ""});
#else
            // With nothing to divide by, the row carries our time in seconds instead of a ratio.
            std::snprintf(what, sizeof what, "LU N=%d threads=%d (OpenBLAS not found)", n, threads);
            rows.push_back({what, ours, "s", ""});
#endif
        }
    }

    print_table(rows);
    std::printf("load average before: %s, after: %s (other work on the machine slows the figures)\n",
                load_before.c_str(), load_average().c_str());
    return 0;
}
