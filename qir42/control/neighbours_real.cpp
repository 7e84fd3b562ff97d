// The executable's neighbour routines: each one calls the routine of the solution, field
// or ground-table subsystem that it stands for.
#include <string>

#include "qir42/common/edit_format.hpp"
#include "qir42/control/neighbours.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/gn3_blocks.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/fields/near_fields.hpp"
#include "qir42/fields/radiation_pattern.hpp"
#include "qir42/ground/gn3_table_file.hpp"
#include "qir42/ground/ground_setup.hpp"
#include "qir42/solution/basis_functions.hpp"
#include "qir42/solution/coupling.hpp"
#include "qir42/solution/excitation.hpp"
#include "qir42/solution/factor_solve.hpp"
#include "qir42/solution/junction_charges.hpp"
#include "qir42/solution/loads.hpp"
#include "qir42/solution/matrix_fill.hpp"
#include "qir42/solution/network_solution.hpp"
#include "qir42/solution/ngf_file.hpp"
#include "qir42/solution/ngf_partition.hpp"
#include "qir42/solution/scratch_files.hpp"
#include "qir42/solution/sheaths.hpp"
#include "qir42/solution/storage_plan.hpp"

namespace qir42 {
namespace {

// Forwards each call of the run loop to the free function of the same name and adds the arguments
// that the interface leaves out: the matrix, the pivots, the currents and the scratch units. It
// holds no data of its own. Results pass from one routine to the next through the shared modules,
// so the matrix storage that cmset is given is the same that factrs gets, and the order of calls
// is left to the caller.
class executable_neighbours final : public neighbour_services {
  public:
    void fblock(int cellequations, int neq, std::int64_t iresrv, std::int64_t ngfreserve,
                int ipsym) override {
        // The qualifier is needed here and in the other wrappers: inside the class the bare name
        // finds the member first, and the call would recurse without end.
        qir42::fblock(cellequations, neq, iresrv, ngfreserve, ipsym);
    }
    // The last four arguments are references so that the partition reaches the caller, which hands
    // the same values to cmngf and facgf.
    void fbngf(int neq, int neq2, std::int64_t iresrv, int& ib11, int& ic11, int& id11,
               int& offset) override {
        qir42::fbngf(neq, neq2, iresrv, ib11, ic11, id11, offset);
    }
    void setgnd(double fmhz) override { qir42::setgnd(fmhz); }
    void setgndeh() override { qir42::setgndeh(); }
    void inset(double omega) override { qir42::inset(omega); }
    void xkset() override { qir42::xkset(); }
    void load(double fmhz) override { qir42::load(fmhz); }
    void jnqset() override { qir42::jnqset(); }
    // The pointer is fetched at each call and not kept, because cm is released between structures
    // and its storage can move.
    void cmset(int neq) override { qir42::cmset(neq, cmarray.cm.data(), unit_numbers::matrix_scratch); }
    void factrs(int cellequations, int neq) override {
        // Unit 11 has to stay the unit that cmset writes, which is given above as
        // unit_numbers::matrix_scratch.
        qir42::factrs(cellequations, neq, cmarray.cm.data(), cmarray.ip.data(), 11, 12);
    }
    void cmngf(int ib11, int ic11, int id11, int neq, int neq2) override {
        qir42::cmngf(ib11, ic11, id11, neq, neq2);
    }
    void facgf(int ib11, int ic11, int id11, int offset, int neq, int neq2) override {
        qir42::facgf(ib11, ic11, id11, offset, neq, neq2);
    }
    void gfout(const std::string& name) override { qir42::gfout(name); }
    void settlx() override { qir42::settlx(); }
    void couple(int tag1, int seg1, int tag2, int seg2) override { qir42::couple(tag1, seg1, tag2, seg2); }
    // etmns and netwk work in place on the same array, which holds the right-hand side first and
    // the currents afterwards, so their order matters.
    void etmns() override { qir42::etmns(crnt_mod.cur); }
    void netwk() override { qir42::netwk(crnt_mod.cur); }
    void nfpat() override { qir42::nfpat(); }
    void nfline() override { qir42::nfline(); }
    void rdpat(double pinput, double pnetwork, double loss) override { qir42::rdpat(pinput, pnetwork, loss); }
    void gn3tabwrite() override { qir42::gn3tabwrite(); }
    bool close_scratch(int unit) override {
        daclose(unit, true);
        // Success is reported whenever daclose returns, so with this set next_structure goes on to
        // release the arrays.
        return true;
    }
};

}  // namespace

neighbour_services& real_neighbours() {
    // Built on the first call and kept until the program ends; callers share this one object and
    // must not delete it.
    static executable_neighbours services;
    return services;
}

}  // namespace qir42
