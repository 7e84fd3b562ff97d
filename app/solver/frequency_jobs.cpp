#include "solver/frequency_jobs.hpp"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/dispatch.hpp"
#include "solver/frequency_solution.hpp"
#include "solver/shared/solver_exit.hpp"
#include "solver/sweep_summaries.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

void save_geometry(RunState& state) {
    GeometryStore& g = state.geometry;
    RunSettings& s = state.settings;
    SavedGeometry& sv = state.solution.work.saved;
    if (g.n > 0 && !s.wire_geometry_saved) {
        sv.x = g.x;
        sv.y = g.y;
        sv.z = g.z;
        sv.si = g.si;
        sv.bi = g.bi;
        s.wire_geometry_saved = true;
    }
    if (g.m > 0 && !s.patch_geometry_saved) {
        sv.patch_x = g.patch_x;
        sv.patch_y = g.patch_y;
        sv.patch_z = g.patch_z;
        sv.patch_area = g.patch_area;
        s.patch_geometry_saved = true;
    }
}

void scale_geometry(RunState& state) {
    GeometryStore& g = state.geometry;
    const SavedGeometry& sv = state.solution.work.saved;
    const real fr = state.settings.frequency_mhz / real(299.7925);
    if (sv.x.size() >= static_cast<std::size_t>(g.n)) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(g.n); ++i) {
            g.x[i] = sv.x[i] * fr;
            g.y[i] = sv.y[i] * fr;
            g.z[i] = sv.z[i] * fr;
            g.si[i] = sv.si[i] * fr;
            g.bi[i] = sv.bi[i] * fr;
        }
    }
    if (sv.patch_x.size() >= static_cast<std::size_t>(g.m)) {
        for (std::size_t p = 0; p < static_cast<std::size_t>(g.m); ++p) {
            g.patch_x[p] = sv.patch_x[p] * fr;
            g.patch_y[p] = sv.patch_y[p] * fr;
            g.patch_z[p] = sv.patch_z[p] * fr;
            g.patch_area[p] = sv.patch_area[p] * fr * fr;
        }
    }
}

enum class LoopEnd { kSweepDone, kExecutionEnded };

// Frequencies first..last (1-based positions of a sweep of `count`); the frequency stands at
// position `first` on entry.
LoopEnd frequency_range(RunState& state, int stage, int first, int last, int count,
                        const FrequencyStages& stages) {
    RunSettings& s = state.settings;
    SolutionWork& sol = state.solution.work;
    for (int k = first; k <= last; ++k) {
        state.poll_termination();
        if (stage <= 1) {
            if (k != first) s.frequency_mhz = step_frequency(s, s.frequency_mhz, 1);
            s.wavelength = real(299.7925) / s.frequency_mhz;
            state.print(
                "\n\n\n                               --------- FREQUENCY --------\n                         "
                "       "
                "FREQUENCY= %11.4E MHz\n                                WAVELENGTH=%11.4E Mtr",
                pd(s.frequency_mhz), pd(s.wavelength));
            state.print(
                "\n\n                        APPROXIMATE INTEGRATION EMPLOYED FOR SEGMENTS \n                "
                "        "
                "THAT ARE MORE THAN %.3f WAVELENGTHS APART",
                pd(s.approximate_integration_distance));
            if (s.extended_kernel == 1)
                state.print("\n                        THE EXTENDED THIN WIRE KERNEL WILL BE USED");
            scale_geometry(state);
            s.restart_stage = 2;
        }
        if (stage <= 2) {
            stages.load_structure(state);
            stages.set_up_ground(state);
            stages.fill_and_factor(state);
        }
        if (stage <= 3) {
            sol.receive_point_index = 1;
            sol.receive_theta_index = 1;
            sol.receive_phi_index = 1;
            sol.suppress_port_table = false;
        }
        const int r = frequency_solution(state, stage, k, count);
        if (r == kExecutionEnds) return LoopEnd::kExecutionEnded;
        if (r == kReceivingSweepDone) {
            if (s.print_current_flag >= 2) print_receiving_pattern(state);
            s.excitation_params[1] = s.receive_phi_start;
            if (k == count) s.pattern_mode = -1;
            if (count == 1) {
                state.print("\n\n\n");
                return LoopEnd::kExecutionEnded;
            }
        }
    }
    return LoopEnd::kSweepDone;
}

// A memory stream that a job's listing (or plot file) writes into.
// The stream keeps the addresses of `data` and `size`, so the object never moves.
struct MemoryText {
    char* data = nullptr;
    std::size_t size = 0;
    MemoryText() = default;
    MemoryText(const MemoryText&) = delete;
    MemoryText& operator=(const MemoryText&) = delete;
    ~MemoryText() { std::free(data); }
    std::FILE* open() { return open_memstream(&data, &size); }
    std::string take() const { return data != nullptr ? std::string(data, size) : std::string(); }
};

struct Job {
    int first = 0, last = 0;
    std::unique_ptr<RunState> state;
    MemoryText listing, plot;
    int status = 0;  // 0 normal, otherwise the status the job stopped the run with
    bool stopped = false;
    bool out_of_memory = false;  // the job ran short of memory (it is run again alone)
    real start_frequency = 0;
    std::exception_ptr failure;
};

std::unique_ptr<RunState> job_copy(const RunState& from) {
    auto st = std::make_unique<RunState>();
    st->deck_path = from.deck_path;
    st->listing_path = from.listing_path;
    st->geometry = from.geometry;
    st->settings = from.settings;
    st->basis = from.basis;
    st->section = from.section;
    st->limits = from.limits;
    st->start_time = from.start_time;
    st->termination_epoch = from.termination_epoch;
    st->stop_flag = from.stop_flag;
    // Immutable grids and the ground correction over them are shared; the interpolation
    // cursor is the job's own (it starts empty).
    st->ground_grid_layout = from.ground_grid_layout;
    st->ground_grid = from.ground_grid;
    st->sommerfeld_interaction = from.sommerfeld_interaction;
    // The matrix storage is the job's own (set up in its thread); the rest is copied.
    st->solution.environment = from.solution.environment;
    st->solution.ground_epsc = from.solution.ground_epsc;
    st->solution.gw_u = from.solution.gw_u;
    st->solution.gw_u2 = from.solution.gw_u2;
    st->solution.segment_load_impedance = from.solution.segment_load_impedance;
    st->solution.work = from.solution.work;
    return st;
}

void run_job(Job& job, int stage, int count, const FrequencyStages& stages) {
    RunState& st = *job.state;
    try {
        stages.set_up_matrix(st);
        frequency_range(st, stage, job.first, job.last, count, stages);
    } catch (const RunUnwind& end) {
        job.stopped = true;
        job.status = end.status;
    } catch (const std::bad_alloc&) {
        job.out_of_memory = true;
        job.failure = std::current_exception();
    } catch (...) {
        job.failure = std::current_exception();
    }
    st.listing.reset();
    st.plot_file.reset();
}

// A job for frequencies first..last of the sweep, starting at frequency f, with its own
// copy of the state (and matrix_bytes of matrix memory) and its texts in memory; throws
// std::bad_alloc when they cannot be had.
std::unique_ptr<Job> make_job(const RunState& state, int first, int last, real f, std::int64_t matrix_bytes) {
    auto job = std::make_unique<Job>();
    job->first = first;
    job->last = last;
    job->start_frequency = f;
    job->state = job_copy(state);
    job->state->limits.max_matrix_bytes = matrix_bytes;
    job->state->settings.frequency_mhz = f;
    job->state->listing.reset(job->listing.open());
    if (state.plot_file) job->state->plot_file.reset(job->plot.open());
    if (!job->state->listing || (state.plot_file && !job->state->plot_file)) throw std::bad_alloc();
    return job;
}

// More jobs than this only cost memory (a copy of the run state each) and threads.
constexpr int kMaxFrequencyJobs = 64;

// The sweep over `jobs` threads. Returns true with the caller holding the state of the
// sweep's last frequency; a job that stopped stops the run after the text up to it. False,
// with nothing changed, when there is no memory for the jobs' copies of the state: the
// unsplit loop then runs the sweep.
bool split_sweep(RunState& state, int stage, int job_count, const FrequencyStages& stages) {
    RunSettings& s = state.settings;
    const int count = s.frequency_count;
    const int share = (job_count + count - 1) / job_count;
    std::vector<std::unique_ptr<Job>> jobs;
    real f = s.frequency_mhz;
    // Each job holds its matrices at the same time as the others: each has its share of
    // the matrix memory.
    const std::int64_t matrix_share = state.limits.max_matrix_bytes / job_count;
    try {
        for (int d = 0; d < job_count; ++d) {
            const int first = d * share + 1;
            if (first > count) break;
            jobs.push_back(make_job(state, first, std::min(count, first + share - 1), f, matrix_share));
            f = step_frequency(s, f, share);
        }
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    if (state.listing) std::fflush(state.listing.get());
    if (state.plot_file) std::fflush(state.plot_file.get());
    // The caller's matrix is replaced by the last job's: free it for the jobs' own.
    state.solution.matrix_storage.reset();
    state.solution.matrix_entries = 0;
    // The jobs' fills and factorisations share the pool: the job threads take the place
    // of as many pool threads.
    const platform::CallerThreads pool_share(jobs.size());
    // When the system cannot give another thread (a thread limit, or address space for
    // its stack), the jobs without one run here, one after another: each job has its own
    // state and text, so the listing is the same however many threads took part.
    std::vector<std::thread> threads;
    threads.reserve(jobs.size());
    std::size_t started = 0;
    try {
        for (; started < jobs.size(); ++started) {
            Job& job = *jobs[started];
            threads.emplace_back([&job, stage, count, &stages] { run_job(job, stage, count, stages); });
        }
    } catch (const std::system_error&) {
    }
    for (std::size_t d = started; d < jobs.size(); ++d) run_job(*jobs[d], stage, count, stages);
    for (std::thread& t : threads) t.join();
    // Jobs side by side may together need more memory than there is (each thread has its
    // stack and allocator arena): a job that ran short runs again here, alone, from the
    // unchanged state of the sweep's start.
    for (auto& job : jobs) {
        if (!job->out_of_memory) continue;
        job = make_job(state, job->first, job->last, job->start_frequency, matrix_share);
        run_job(*job, stage, count, stages);
    }

    for (const auto& owned : jobs) {
        Job& job = *owned;
        const std::string text = job.listing.take();
        if (state.listing && std::fwrite(text.data(), 1, text.size(), state.listing.get()) != text.size())
            state.write_failed(false);
        const std::string plot = job.plot.take();
        if (state.plot_file && std::fwrite(plot.data(), 1, plot.size(), state.plot_file.get()) != plot.size())
            state.write_failed(true);
        if (job.failure) std::rethrow_exception(job.failure);
        if (job.stopped) state.stop(job.status);
    }
    // The sweep's end state is the last job's; the impedance entries and their running
    // maximum come from every job.
    RunState& last = *jobs.back()->state;
    std::vector<real> buffer = last.settings.normalisation_buffer;
    real norm = last.settings.impedance_normalisation;
    for (const auto& owned : jobs) {
        const Job& job = *owned;
        const RunSettings& js = job.state->settings;
        norm = std::max(norm, js.impedance_normalisation);
        for (int k = job.first; k <= job.last; ++k) {
            const std::size_t at = 4 * static_cast<std::size_t>(k - 1);
            for (std::size_t e = at; e < at + 4 && e < buffer.size() && e < js.normalisation_buffer.size();
                 ++e)
                buffer[e] = js.normalisation_buffer[e];
        }
    }
    const long lowered_jobs = s.job_count;
    state.geometry = std::move(last.geometry);
    state.settings = std::move(last.settings);
    state.basis = std::move(last.basis);
    state.solution = std::move(last.solution);
    // The adopted environment points at the last job's ground correction: keep it alive.
    state.ground_grid = std::move(last.ground_grid);
    state.sommerfeld_interaction = std::move(last.sommerfeld_interaction);
    state.settings.normalisation_buffer = std::move(buffer);
    if (state.settings.impedance_print != 2) state.settings.impedance_normalisation = norm;
    state.settings.job_count = lowered_jobs;
    return true;
}

}  // namespace

real step_frequency(const RunSettings& s, real frequency_mhz, int steps) {
    real f = frequency_mhz;
    for (int i = 0; i < steps; ++i)
        f = s.frequency_step_kind == 1 ? f * s.frequency_step : f + s.frequency_step;
    return f;
}

void run_sweep(RunState& state, int stage, const FrequencyStages& stages) {
    RunSettings& s = state.settings;
    int start = s.frequency_index < 1 ? 1 : s.frequency_index;
    if (stage <= 1) {
        stages.set_up_matrix(state);
        save_geometry(state);
        start = 1;
    }
    if (s.frequency_count < s.job_count) s.job_count = s.frequency_count;
    // Splitting needs frequencies that do not depend on each other: a coupling request
    // gathers its ports over successive solutions, and a receiving sweep shares the
    // per-frequency buffer with the impedance table, so those sweeps stay in one job.
    const bool chained = s.coupling_count() > 0 || (s.impedance_print != 0 && s.print_current_flag >= 2);
    // Every job holds a matrix of its own: no more jobs than the matrix memory holds.
    const std::int64_t matrix_bytes =
        state.solution.matrix_entries * static_cast<std::int64_t>(sizeof(complex));
    const std::int64_t fitting = matrix_bytes > 0
                                     ? std::max<std::int64_t>(1, state.limits.max_matrix_bytes / matrix_bytes)
                                     : s.job_count;
    const long jobs = static_cast<long>(std::min<std::int64_t>({s.job_count, fitting, kMaxFrequencyJobs}));
    const bool split = stage <= 1 && s.frequency_count >= 2 && jobs >= 2 && !chained &&
                       split_sweep(state, stage, static_cast<int>(jobs), stages);
    if (!split && frequency_range(state, stage, start, s.frequency_count, s.frequency_count, stages) ==
                      LoopEnd::kExecutionEnded)
        return;
    if (s.impedance_print != 0) print_impedance_table(state);
    s.frequency_count = 1;
    s.frequency_index = 1;
}

}  // namespace qir2c::QIR2C_BUILD
