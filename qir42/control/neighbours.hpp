// The routines of the solution, field and ground-table subsystems that the run loop calls.
//
// The run loop reaches every one of them through this interface and never by name, so
// that the loop's order of calls and the arguments it passes can be recorded by a test
// stand-in without running any numerics. real_neighbours() is the executable's set: it
// calls the routine each entry stands for. The matrix cm, the pivots ip and the currents
// cur travel in their modules (cmarray, crnt_mod) as they do between the real routines.
#pragma once

#include <cstdint>
#include <string>

namespace qir42 {

class neighbour_services {
  public:
    virtual ~neighbour_services() = default;

    // Matrix storage plan, once per structure (or the new parts beside a Green's function file).
    virtual void fblock(int cellequations, int neq, std::int64_t iresrv, std::int64_t ngfreserve,
                        int ipsym) = 0;
    virtual void fbngf(int neq, int neq2, std::int64_t iresrv, int& ib11, int& ic11, int& id11,
                       int& offset) = 0;

    // Per frequency.
    virtual void setgnd(double fmhz) = 0;
    virtual void setgndeh() = 0;
    virtual void inset(double omega) = 0;
    virtual void xkset() = 0;
    virtual void load(double fmhz) = 0;
    virtual void jnqset() = 0;
    virtual void cmset(int neq) = 0;                      // into cm, or on unit 11
    virtual void factrs(int cellequations, int neq) = 0;  // cm and ip, units 11 and 12
    virtual void cmngf(int ib11, int ic11, int id11, int neq, int neq2) = 0;
    virtual void facgf(int ib11, int ic11, int id11, int offset, int neq, int neq2) = 0;
    virtual void gfout(const std::string& name) = 0;  // the WG card's 40-character text
    virtual void settlx() = 0;
    virtual void couple(int tag1, int seg1, int tag2, int seg2) = 0;

    // Per excitation: right-hand side and currents in crnt_mod.cur.
    virtual void etmns() = 0;
    virtual void netwk() = 0;
    virtual void nfpat() = 0;
    virtual void nfline() = 0;
    virtual void rdpat(double pinput, double pnetwork, double loss) = 0;

    // At EN and NX.
    virtual void gn3tabwrite() = 0;
    // Closes a scratch unit (11 to 15) with status "DELETE"; false when the close failed.
    virtual bool close_scratch(int unit) = 0;
};

// The routines of the executable.
neighbour_services& real_neighbours();

}  // namespace qir42
