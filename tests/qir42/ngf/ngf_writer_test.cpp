// The NGF writer and reader in process: records too long for their 4-byte length are
// refused before anything is written, a failed write leaves an earlier file as it was,
// and a file whose counts ask for huge arrays is refused before any of them is claimed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../listing_capture.hpp"
#include "../solution/scratch_directory.hpp"
#include "qir42/common/ngf_unit.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/solution/ngf_file.hpp"

namespace qir42 {
namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void plan_structure(int n, int np, int icase, int cols, int sect_cols) {
    model_data.n = n;
    model_data.np = np;
    model_data.m = model_data.mp = 0;
    matpar = {};
    matpar.ICASE = icase;
    matpar.cols_per_block = cols;
    matpar.sect_cols_per_block = sect_cols;
    gnd.ground_type = 0;
}

TEST(NgfWriter, ARecordTooLongForItsLengthIsRefusedBeforeAnythingIsWritten) {
    struct too_long {
        const char* name;
        int n, np, icase, cols, sect_cols;
        long long bytes;
    };
    const too_long cases[] = {
        {"in_core", 12000, 12000, 1, 12000, 12000, 16LL * 12000 * 12000},
        {"sections_in_core", 24000, 12000, 2, 12000, 12000, 16LL * 12000 * 24000},
        {"column_blocks", 40000, 40000, 3, 4000, 4000, 16LL * 40000 * 4000},
        {"sections_factored_in_core", 36000, 12000, 4, 12000, 12000, 16LL * 12000 * 12000},
    };
    for (const too_long& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ScratchDirectory dir;
        plan_structure(c.n, c.np, c.icase, c.cols, c.sect_cols);
        EXPECT_EQ(ngf_largest_record(), c.bytes);
        const auto out = testing::capture_listing([] { gfout("BIG.QIR"); });
        EXPECT_TRUE(out.stopped);
        char field[16];
        std::snprintf(field, sizeof field, "%14lld", c.bytes);
        EXPECT_EQ(out.listing,
                  std::string(" GFOUT: ERROR - A RECORD OF") + field +
                      " BYTES EXCEEDS THE N.G.F. RECORD LIMIT OF 2147483647 BYTES; NO FILE WRITTEN\n");
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
    // The largest in-core structure whose matrix still fits one record.
    plan_structure(11585, 11585, 1, 11585, 11585);
    EXPECT_LE(ngf_largest_record(), 2147483647LL);
}

TEST(NgfWriter, AFailedWriteLeavesTheEarlierFileAsItWas) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime opens files of its own while the stop unwinds (to check an
    // object's type, to symbolize); with no descriptor left it reports faults that are not.
    GTEST_SKIP() << "needs every descriptor taken, which the sanitizer runtime cannot run with";
#endif
    testing::ScratchDirectory dir;
    std::ofstream("NGF.QIR") << "an earlier file";
    // The temporary file cannot be made: the process has no descriptor left (which holds
    // for root too, unlike a directory without write permission).
    plan_structure(1, 1, 1, 1, 1);
    const int lowest_free = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(lowest_free, 0);
    ::close(lowest_free);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    rlimit none = limit;
    none.rlim_cur = static_cast<rlim_t>(lowest_free);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    const auto out = testing::capture_listing([] { gfout("NGF.QIR"); });
    ::setrlimit(RLIMIT_NOFILE, &limit);
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.listing, " GFOUT: ERROR WRITING N.G.F. FILE NGF.QIR\n");
    EXPECT_EQ(contents("NGF.QIR"), "an earlier file");
    EXPECT_FALSE(ngf_unit());
}

TEST(NgfReader, CountsThatAskForHugeArraysAreRefusedBeforeAnyIsClaimed) {
    testing::ScratchDirectory dir;
    alloc_model_data(10);
    alloc_model_data2(model_data.mmxseg);
    struct header {
        std::int32_t n, np, m, mp;
        double f;
        std::int32_t words[4];
        double reals[6];
        std::int32_t counts[3];
    } __attribute__((packed));
    // Sound counts throughout, but far more segments than the file holds.
    header h{50000000, 50000000, 0, 0, 299.8, {0, 1, 0, 0}, {1, 0, 1, 0, 0, 0}, {0, 0, 0}};
    const std::uint32_t len = sizeof h;
    std::ofstream f("HUGE.QIR", std::ios::binary);
    f.write(reinterpret_cast<const char*>(&len), 4).write(reinterpret_cast<const char*>(&h), sizeof h);
    f.write(reinterpret_cast<const char*>(&len), 4);
    const std::uint32_t claimed = 24u * 50000000u;  // a segment record that is not there
    f.write(reinterpret_cast<const char*>(&claimed), 4);
    f.close();
    testing::allocation_ceiling_guard small(1 << 20);
    const auto out = testing::capture_listing([] { gfil(0, "HUGE.QIR"); });
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.listing, " Error reading NGF file\n");
    EXPECT_EQ(model_data.mmxseg, 10);
    ngf_unit().reset();
}

}  // namespace
}  // namespace qir42
