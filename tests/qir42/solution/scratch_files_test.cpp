// Scratch files: the split of logical into physical records, partial records, slots
// never written, reads ahead, a full disk, names that are links or FIFOs, and the
// working-directory lock.
#include "qir42/solution/scratch_files.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "listing_capture.hpp"
#include "qir42/common/run_until_stop.hpp"
#include "qir42/common/stop_request.hpp"
#include "qir42/common/working_directory_lock.hpp"
#include "qir42/solution/record_transfers.hpp"

namespace qir42 {
namespace {

std::string scratch_path(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string("qir42_") + std::to_string(::getpid()) + "_" + name))
        .string();
}

TEST(ScratchFiles, PhysicalRecordSplit) {
    struct Case {
        std::int64_t n;
        int per_logical, full, last;
    };
    const Case cases[] = {
        {1, 1, 1, 1}, {2047, 1, 2047, 2047}, {2048, 2, 2047, 1}, {4094, 2, 2047, 2047}, {5000, 3, 2047, 906}};
    const std::string path = scratch_path("split");
    for (const Case& c : cases) {
        daopen(11, path, "unknown", "", c.n);
        EXPECT_EQ(rstruc.phys_per_logical[11], c.per_logical) << c.n;
        EXPECT_EQ(rstruc.phys_len_full[11], c.full) << c.n;
        EXPECT_EQ(rstruc.phys_len_last[11], c.last) << c.n;
    }
    daclose(11, true);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ScratchFiles, RecordsRoundTripAtTheirSlots) {
    const std::string path = scratch_path("roundtrip");
    const std::int64_t n = 5000;
    daopen(12, path, "unknown", "", n);
    std::vector<complex> a(n);
    for (std::int64_t l = 1; l <= 4; ++l) {
        for (std::int64_t i = 0; i < n; ++i) a[i] = complex(static_cast<double>(l), static_cast<double>(i));
        recot(a.data(), 12, 1, n, l, "test");
    }
    // Logical record 3 begins at physical record 7: byte 6 * 2047 * 16.
    EXPECT_EQ(std::filesystem::file_size(path),
              static_cast<std::uintmax_t>((3 * 4 - 1) * 2047 * 16 + 906 * 16));
    std::vector<complex> b(n);
    recin(b.data(), 12, 1, n, 3, "test");
    EXPECT_EQ(b[0], complex(3.0, 0.0));
    EXPECT_EQ(b[n - 1], complex(3.0, static_cast<double>(n - 1)));
    // A short range: only its physical records are written, and it reads back.
    std::vector<complex> c(100, complex(7.0, 7.0));
    recot(c.data(), 12, 1, 100, 6, "short");
    std::vector<complex> d(100);
    recin(d.data(), 12, 1, 100, 6, "short");
    EXPECT_EQ(d, c);
    daclose(12, true);
}

TEST(ScratchFiles, NeverWrittenSlotIsAnError) {
    testing::ListingCapture listing;
    const std::string path = scratch_path("unwritten");
    daopen(11, path, "unknown", "", 5000);
    std::vector<complex> a(5000, complex(1.0, 2.0));
    recot(a.data(), 11, 1, 100, 2, "Write from CMSET");
    // The rest of record 2 and all of record 1 were never written.
    EXPECT_THROW(recin(a.data(), 11, 1, 5000, 2, "Read in DO 5 loop in FACTRS"), failed_run);
    EXPECT_THROW(recin(a.data(), 11, 1, 10, 1, "First read in LTSOLV"), failed_run);
    const auto lines = listing.lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], " RECIN: ERROR READING FILE  11");
    EXPECT_EQ(lines[1], " PROGRAM RECORD NO.    2 LOGICAL RECORD NO.    5 I1,I2=      1   5000");
    EXPECT_EQ(lines[2], " TRACE - Read in DO 5 loop in FACTRS");
    daclose(11, true);
}

// A record read ahead on the transfers' thread arrives whole; one that fails is reported
// only when the run's thread waits for it, with recin's lines and its trace, and fails
// the run as recin does; the transfers queued after it are not made. Transfers still in
// flight are waited for on the way out.
TEST(ScratchFiles, ReadAheadReportsOnTheRunsThread) {
    testing::ListingCapture listing;
    const std::string path = scratch_path("ahead");
    daopen(11, path, "unknown", "", 5000);
    std::vector<complex> a(5000);
    for (int i = 0; i < 5000; ++i) a[i] = complex(i, -i);
    recot(a.data(), 11, 1, 5000, 1, "Write from CMSET");
    std::vector<complex> b(5000), c(5000);
    {
        record_transfers io;
        io.wait_through(io.read(b.data(), 11, 5000, 1, "First read in FACIOD"));
        EXPECT_EQ(b, a);
        const std::uint64_t bad = io.read(b.data(), 11, 5000, 2, "First read in FACIOD");  // never written
        io.write(a.data(), 11, 5000, 3, "Second write in FACIOD");  // not made after the failure
        EXPECT_TRUE(listing.lines().empty());
        try {
            io.wait_through(bad);
            FAIL() << "a read of a slot never written passed";
        } catch (const failed_run& f) {
            EXPECT_NE(f.exit_status(), 0);
        }
        EXPECT_THROW(io.wait_all(), failed_run);
    }
    EXPECT_THROW(recin(c.data(), 11, 1, 5000, 3, "test"), failed_run);
    {
        record_transfers io;
        io.read(b.data(), 11, 5000, 1, "First read in FACIOD");
    }
    EXPECT_EQ(b, a);
    const auto lines = listing.lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], " RECIN: ERROR READING FILE  11");
    EXPECT_EQ(lines[1], " PROGRAM RECORD NO.    2 LOGICAL RECORD NO.    4 I1,I2=      1   5000");
    EXPECT_EQ(lines[2], " TRACE - First read in FACIOD");
    daclose(11, true);
}

// Records written behind reach the file in the order queued, a read queued after a
// write of the same memory sees what was written; a write that fails (a full disk) is
// reported at the wait with recot's lines and the write's trace.
TEST(ScratchFiles, WriteBehindKeepsOrderAndReportsAFullDisk) {
    const std::string path = scratch_path("behind");
    daopen(11, path, "unknown", "", 300);
    std::vector<complex> a(300), b(300);
    {
        record_transfers io;
        for (int l = 1; l <= 4; ++l) {
            io.wait_all();  // a's numbers are the write's until it is done
            std::fill(a.begin(), a.end(), complex(l, 0.5));
            io.write(a.data(), 11, 300, l, "Write from CMSET");
        }
        io.wait_through(io.read(b.data(), 11, 300, 2, "test"));
        EXPECT_EQ(b, std::vector<complex>(300, complex(2, 0.5)));
    }
    recin(b.data(), 11, 1, 300, 4, "test");
    EXPECT_EQ(b, std::vector<complex>(300, complex(4, 0.5)));
    daclose(11, true);
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    testing::ListingCapture listing;
    daopen(13, "/dev/full", "unknown", "", 100);
    {
        record_transfers io;
        io.write(a.data(), 13, 100, 1, "Second write in FACIOD");
        EXPECT_THROW(io.wait_all(), failed_run);
    }
    daclose(13, false);
    const auto lines = listing.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], " RECOT: ERROR WRITING FILE  13");
    EXPECT_EQ(lines[2], " TRACE - Second write in FACIOD");
}

TEST(ScratchFiles, FullDiskFailsTheRun) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    testing::ListingCapture listing;
    daopen(13, "/dev/full", "unknown", "", 100);
    std::vector<complex> a(100, complex(1.0, 0.0));
    try {
        recot(a.data(), 13, 1, 100, 1, "Write from CMSET");
        FAIL() << "a write to a full disk passed";
    } catch (const failed_run& f) {
        EXPECT_NE(f.exit_status(), 0);
    }
    daclose(13, false);
    ASSERT_FALSE(listing.lines().empty());
    EXPECT_EQ(listing.lines()[0], " RECOT: ERROR WRITING FILE  13");
    // The process frame turns it into a failure status, an ordinary stop into 0.
    EXPECT_EQ(run_until_stop([] { throw failed_run("scratch"); }), 1);
    EXPECT_EQ(run_until_stop([] { stop(); }), 0);
}

TEST(WorkingDirectoryLock, SecondRunWaits) {
    const std::filesystem::path dir = scratch_path("lockdir");
    std::filesystem::create_directories(dir);
    {
        working_directory_lock first(dir.string());
        ASSERT_TRUE(first.held());
        working_directory_lock second(dir.string(), false);
        EXPECT_FALSE(second.held());
    }
    working_directory_lock again(dir.string(), false);
    EXPECT_TRUE(again.held());
    EXPECT_TRUE(std::filesystem::is_empty(dir));  // no lock file
    std::filesystem::remove_all(dir);
}

// acquire tells once that it waits, takes the lock when it is freed, and a stop signal
// during the wait ends it with the run's stop.
TEST(WorkingDirectoryLock, AcquireSaysItWaitsAndAStopSignalEndsTheWait) {
    const std::filesystem::path dir = scratch_path("lockwait");
    std::filesystem::create_directories(dir);
    install_stop_signals();
    {
        auto first = std::make_unique<working_directory_lock>(dir.string());
        int told = 0;
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            first.reset();
        });
        working_directory_lock second;
        EXPECT_TRUE(second.acquire(dir.string(), [&] { ++told; }));
        release.join();
        EXPECT_TRUE(second.held());
        EXPECT_EQ(told, 1);
    }
    {
        working_directory_lock first(dir.string());
        std::thread stopper([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ::kill(::getpid(), SIGTERM);
        });
        working_directory_lock second;
        try {
            second.acquire(dir.string(), nullptr);
            ADD_FAILURE() << "the wait did not end";
        } catch (const run_stopped& s) {
            EXPECT_EQ(s.exit_status(), 128 + SIGTERM);
        }
        stopper.join();
        EXPECT_FALSE(second.held());
        poll_stop_request();  // delivered once: no second stop
    }
    std::filesystem::remove_all(dir);
}

// A link or a FIFO under a scratch name is refused and left as it was.
TEST(ScratchFiles, LinksAndFifosUnderTheNameAreRefused) {
    const std::string victim = scratch_path("victim"), link = scratch_path("link"), fifo = scratch_path("fifo");
    std::ofstream(victim) << "victim";
    std::filesystem::create_symlink(victim, link);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    testing::ListingCapture listing;
    for (const std::string& name : {link, fifo}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(daopen(11, name, "unknown", "", 100), failed_run);
        EXPECT_NE(units().memory_text(unit_numbers::listing).find(" DAOPEN: ERROR - SCRATCH FILE " + name),
                  std::string::npos);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(std::filesystem::file_size(victim), 6u);
    for (const std::string& name : {victim, link, fifo}) std::filesystem::remove(name);
}

}  // namespace
}  // namespace qir42
