// A stand-in for the numerical routines of the run loop: it records every call with its
// arguments, in order, and leaves just enough in the shared blocks (wave numbers, a
// matrix layout, currents and an input impedance) for the printers to have something
// to print.
#pragma once

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "qir42/control/neighbours.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"

namespace qir42::testing {

// Turns each overridden service into one text entry appended to `calls`, a name followed by any
// chosen arguments, so that a test can compare a run's sequence as plain strings. No equations are
// solved: setgnd, xkset, fblock and netwk fill shared blocks with simple values, and the rest only
// record. xkset copies the wave number that setgnd stored, so setgnd has to come first. Entries
// accumulate for the object's lifetime.
class recording_neighbours : public neighbour_services {
  public:
    std::vector<std::string> calls;
    std::set<int> failing_closes;  // units whose close reports an error

    void fblock(int cellequations, int neq, std::int64_t iresrv, std::int64_t ngfreserve,
                int ipsym) override {
        note("fblock " + str(cellequations) + " " + str(neq) + " " + str(iresrv) + " " + str(ngfreserve) +
             " " + str(ipsym));
        // The cast comes before the product, so a large neq does not overflow int. With neq 0 the
        // size is still 1.
        matpar.IMAT = std::max<std::int64_t>(1, static_cast<std::int64_t>(neq) * neq);
    }
    // The four reference arguments are left untouched, so the caller keeps the values it passed
    // in.
    void fbngf(int neq, int neq2, std::int64_t, int&, int&, int&, int&) override {
        note("fbngf " + str(neq) + " " + str(neq2));
    }
    void setgnd(double fmhz) override {
        note("setgnd " + real(fmhz));
        // 299.8 / fmhz is the wavelength in metres: at 299.8 MHz k is 2 pi. Both media get this
        // same real value.
        const double k = 6.2831853071796 * fmhz / 299.8;
        gnd.k_upper = k;
        gnd.k_ground = k;
        gnd.omega = 6.2831853071796 * fmhz * 1e6;
    }
    void setgndeh() override { note("setgndeh"); }
    void inset(double) override { note("inset"); }
    void xkset() override {
        note("xkset");
        for (int i = 1; i <= model_data.n; ++i) crnt_mod.xks(i) = gnd.k_upper;
    }
    void load(double fmhz) override { note("load " + real(fmhz)); }
    void jnqset() override { note("jnqset"); }
    void cmset(int neq) override { note("cmset " + str(neq)); }
    void factrs(int cellequations, int neq) override {
        note("factrs " + str(cellequations) + " " + str(neq));
    }
    void cmngf(int, int, int, int neq, int neq2) override { note("cmngf " + str(neq) + " " + str(neq2)); }
    void facgf(int, int, int, int, int neq, int neq2) override {
        note("facgf " + str(neq) + " " + str(neq2));
    }
    void gfout(const std::string& name) override {
        // Trailing blanks are dropped. For an all-blank name npos + 1 wraps to 0, which gives
        // "gfout []".
        note("gfout [" + name.substr(0, name.find_last_not_of(' ') + 1) + "]");
    }
    void settlx() override { note("settlx"); }
    void couple(int t1, int s1, int t2, int s2) override {
        note("couple " + str(t1) + " " + str(s1) + " " + str(t2) + " " + str(s2));
    }
    void etmns() override {
        std::string angles;
        const auto& sm = source_mod;
        // The range test guards the 1-based source arrays. Angles are added only for a source of
        // type 2.
        if (sm.nscinc >= 1 && sm.nscinc <= sm.nsorc && sm.isortp(sm.nscinc) == 2)
            angles = " " + real(sm.psor1(sm.nscinc)) + " " + real(sm.psor2(sm.nscinc));
        note("etmns" + angles);
    }
    void netwk() override {
        note("netwk");
        // Values grow with the segment number, so a misplaced row shows: segment 3 gets 3e-3 -
        // 3e-4j.
        for (int i = 1; i <= model_data.n; ++i) crnt_mod.cur(i) = complex(1e-3 * i, -1e-4 * i);
        // The reactance follows frequency, so steps of a sweep differ: 149.9 MHz gives 50 + 5j.
        netcx.zinput = complex(50.0, 10.0 * frqdat.freqmhz / 299.8);
        netcx.zinseg = 1;
        netcx.pinput = 1e-2;
        netcx.pnetwork = 0.0;
    }
    void nfpat() override { note("nfpat"); }
    void nfline() override { note("nfline"); }
    void rdpat(double, double, double) override { note("rdpat"); }
    void gn3tabwrite() override { note("gn3tabwrite"); }
    bool close_scratch(int unit) override {
        // Noted before the result is decided, so a failing close is recorded too.
        note("close " + str(unit));
        return failing_closes.count(unit) == 0;
    }

  private:
    void note(std::string s) { calls.push_back(std::move(s)); }
    static std::string str(long long v) { return std::to_string(v); }
    static std::string real(double v) {
        char b[32];
        // %g keeps six significant digits and drops trailing zeros: 150.0 becomes "150".
        std::snprintf(b, sizeof b, "%g", v);
        return b;
    }
};

}  // namespace qir42::testing
