// Runs of build/bin/qir42 that meet others or are stopped from outside: two runs in one
// working directory, each out of core on the same scratch file names, give the result
// each gives alone (the second waits for the first, and says so before it opens any
// file); SIGTERM or SIGINT in the middle of an out-of-core run removes every scratch file,
// ends the listing with a line saying so, and exits 128 + the signal.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <memory>
#include <string>

#include "background_run.hpp"
#include "qir42/common/working_directory_lock.hpp"

namespace qir42::testing {
namespace {

// A straight wire of `segments` segments, 0.05 m each at 299.8 MHz, fed in its middle,
// whose matrix goes to the scratch files in blocks of `mx` columns.
std::string out_of_core_wire(int segments, int mx) {
    const double half = segments * 0.025;
    return "CM long wire out of core\nCE\nGW 1 " + std::to_string(segments) + " 0 0 " + std::to_string(-half) +
           " 0 0 " + std::to_string(half) + " 0.001\nMX " + std::to_string(mx) + "\nGE\nEX 0 1 " +
           std::to_string(segments / 2) + " 0 1.0 0.0\nFR 0 1 0 0 299.8 0\nXQ 0\nEN\n";
}


int scratch_files_in(const executable_dir& dir) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path("")))
        if (e.path().filename().string().rfind("TAPE", 0) == 0) ++n;
    return n;
}

const std::string kWaiting = "another qir42 run is working in this directory; waiting for it to end";

TEST(ConcurrentRuns, TwoOutOfCoreRunsInOneDirectoryEachGiveTheirResultAlone) {
    executable_dir dir;
    dir.put("wire.deck", out_of_core_wire(600, 200));
    ASSERT_EQ(dir.run("wire.deck\nalone.lst\n").status, 0);
    const std::string alone = first_input_row(dir.get("alone.lst"));
    ASSERT_FALSE(alone.empty()) << dir.get("alone.lst");
    ASSERT_NE(dir.get("alone.lst").find("MATRIX FILE STORAGE"), std::string::npos) << "not out of core";
    ASSERT_EQ(alone.find("NaN"), std::string::npos);

    background_run first(dir, "wire.deck\nfirst.lst\n", "first");
    background_run second(dir, "wire.deck\nsecond.lst\n", "second");
    EXPECT_EQ(first.wait(), 0) << first.err();
    EXPECT_EQ(second.wait(), 0) << second.err();
    EXPECT_EQ(first_input_row(dir.get("first.lst")), alone);
    EXPECT_EQ(first_input_row(dir.get("second.lst")), alone);
    EXPECT_EQ(scratch_files_in(dir), 0);
}

// With the directory held, a run says it waits and opens nothing (not even its listing)
// until the lock is free; then it runs as usual.
TEST(ConcurrentRuns, ARunThatFindsTheDirectoryLockedSaysSoAndOpensNothingWhileItWaits) {
    executable_dir dir;
    dir.put("wire.deck", out_of_core_wire(40, 10));
    auto holder = std::make_unique<working_directory_lock>(dir.path(""));
    ASSERT_TRUE(holder->held());
    background_run waiting(dir, "wire.deck\nwaiting.lst\n", "waiting");
    ASSERT_TRUE(eventually([&] { return waiting.err().find(kWaiting) != std::string::npos; })) << waiting.err();
    EXPECT_TRUE(waiting.running());
    EXPECT_FALSE(dir.exists("waiting.lst"));
    EXPECT_EQ(dir.get("waiting.out"), "");  // not even the first prompt
    holder.reset();
    EXPECT_EQ(waiting.wait(), 0) << waiting.err();
    EXPECT_FALSE(first_input_row(dir.get("waiting.lst")).empty());
}

TEST(ConcurrentRuns, AStopSignalEndsTheRunInOrderAndLeavesNoScratchFile) {
    struct Case {
        const char* name;
        int signal;
        bool while_waiting;  // for the lock, before any file is open
    };
    const Case cases[] = {
        {"SIGTERM", SIGTERM, false},
        {"SIGINT", SIGINT, false},
        {"SIGTERM", SIGTERM, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.while_waiting ? " while waiting" : " during the fill"));
        executable_dir dir;
        // Alone this run takes seconds: the signal comes while its matrix is filled.
        dir.put("wire.deck", out_of_core_wire(2000, 1000));
        std::unique_ptr<working_directory_lock> holder;
        if (c.while_waiting) holder = std::make_unique<working_directory_lock>(dir.path(""));
        background_run run(dir, "wire.deck\nwire.lst\n", "run");
        if (c.while_waiting) {
            ASSERT_TRUE(eventually([&] { return run.err().find(kWaiting) != std::string::npos; }));
        } else {
            ASSERT_TRUE(eventually([&] { return dir.exists("TAPE11.QIR") || !run.running(); }));
            ASSERT_TRUE(run.running()) << "ended before the signal: " << run.err();
        }
        run.signal(c.signal);
        EXPECT_EQ(run.wait(), 128 + c.signal) << run.err();
        EXPECT_NE(run.err().find(std::string("qir42: run stopped by ") + c.name), std::string::npos) << run.err();
        EXPECT_EQ(scratch_files_in(dir), 0);
        if (c.while_waiting) {
            EXPECT_FALSE(dir.exists("wire.lst"));
        } else {
            const std::string listing = dir.get("wire.lst");
            const std::string last = " RUN STOPPED BY " + std::string(c.name) +
                                     " BEFORE ITS END: SCRATCH AND TEMPORARY FILES REMOVED\n";
            ASSERT_GE(listing.size(), last.size());
            EXPECT_EQ(listing.substr(listing.size() - last.size()), last);
            EXPECT_EQ(listing.find("ANTENNA INPUT PARAMETERS"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace qir42::testing
