// qir42's main program: see run.hpp.
#include "qir42/control/run.hpp"

#include <exception>
#include <string>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/run_until_stop.hpp"
#include "qir42/common/stop_request.hpp"
#include "qir42/common/working_directory_lock.hpp"
#include "qir42/control/getiof.hpp"
#include "qir42/control/run_loop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/solution/scratch_files.hpp"

namespace qir42 {
namespace {

constexpr int kFirstScratch = 11;
constexpr int kLastScratch = 15;

// Deletes the matrix scratch files on every way out of a run (the Green's function,
// ground-table and plot files stay).
class scratch_cleanup {
  public:
    explicit scratch_cleanup(neighbour_services& services) : svc_(services) {}
    ~scratch_cleanup() {
        for (int u = kFirstScratch; u <= kLastScratch; ++u) svc_.close_scratch(u);
    }
    scratch_cleanup(const scratch_cleanup&) = delete;
    scratch_cleanup& operator=(const scratch_cleanup&) = delete;

  private:
    neighbour_services& svc_;
};

[[noreturn]] void run_structures(neighbour_services& services, double run_start) {
    scratch_cleanup cleanup(services);
    try {
        conset();
        source_mod.nsomax = 0;
        command_loop loop(services);
        loop.state().run_start = run_start;
        loop.run_structures();
    } catch (const stop_run&) {
        throw;
    } catch (const std::exception& e) {
        // Anything else (memory exhausted outside the checked allocations) still ends
        // the run in order, with the units closed, but never as a success.
        throw failed_run(std::string("qir42: ") + e.what());
    }
}

}  // namespace

int run_deck(neighbour_services& services) {
    return run_until_stop([&] { run_structures(services, cpu_seconds()); });
}

int run(std::FILE* in, std::FILE* out, neighbour_services& services) {
    return run_until_stop([&] {
        conset();
        const file_names names = getiof(in, out);
        const std::string progress =
            formatted("(//,' QIR-4.2 RUN IN PROGRESS',//,'  INPUT FILE: ',A60)", names.input.substr(0, 60)) +
            formatted("('  OUTPUT FILE: ',A60)", names.output.substr(0, 60));
        std::fputs(progress.c_str(), out);
        std::fflush(out);
        run_structures(services, cpu_seconds());
    });
}

int run() {
    install_stop_signals();
    // Held from before the first file of the directory is opened until the process ends:
    // every scratch, table, plot and NGF file of the directory is then this run's alone.
    working_directory_lock lock;
    const int waited = run_until_stop([&] {
        const bool held = lock.acquire(".", [] {
            std::fputs("qir42: another qir42 run is working in this directory; waiting for it to end\n", stderr);
        });
        if (!held)
            std::fputs("qir42: cannot lock the working directory; a second run here would share its files\n",
                       stderr);
    });
    if (waited != 0) return waited;
    return run(stdin, stdout, real_neighbours());
}

}  // namespace qir42
