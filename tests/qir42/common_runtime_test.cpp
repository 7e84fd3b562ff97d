// The runtime of qir42/common: arrays, field reading, record files, units, the stop frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "qir42/common/array.hpp"
#include "qir42/common/edit_format.hpp"
#include "qir42/common/field_read.hpp"
#include "qir42/common/record_file.hpp"
#include "qir42/common/run_until_stop.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/common/units.hpp"

namespace qir42 {
namespace {

// The process id in the name keeps test processes that run at the same time from using the same
// file.
std::string temp_path(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string("qir42_") + std::to_string(::getpid()) + name))
        .string();
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(Arrays, AbsentDiffersFromZeroEntries) {
    array1<int> a;
    EXPECT_FALSE(a.allocated());
    ASSERT_TRUE(a.allocate(0));
    EXPECT_TRUE(a.allocated());
    EXPECT_EQ(a.size(), 0);
    // Allocating again needs no release first.
    ASSERT_TRUE(a.allocate(-3));  // a size below zero gives no entries
    EXPECT_EQ(a.size(), 0);
    a.release();
    // Absence is told by allocated(), since an array that was allocated with no entries also has
    // size 0.
    EXPECT_FALSE(a.allocated());
}

TEST(Arrays, OneBasedColumnMajor) {
    array2<double> m;
    ASSERT_TRUE(m.allocate(2, 3));
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 2; ++i) m(i, j) = 10 * i + j;
    // Each entry holds its indices, 21 being row 2 of column 1. The order 11, 21, 12 shows the
    // first index running fastest.
    EXPECT_EQ(m.data()[0], 11);
    EXPECT_EQ(m.data()[1], 21);
    EXPECT_EQ(m.data()[2], 12);
    array4<std::int8_t> t;
    ASSERT_TRUE(t.allocate(2, 2, 2, 12));
    t(2, 1, 2, 12) = 5;
    // Each index less one is weighted by the extents before it: 1 + 2 * (0 + 2 * (1 + 2 * 11)) =
    // 93, within the 96 entries.
    EXPECT_EQ(t.data()[1 + 2 * (0 + 2 * (1 + 2 * 11))], 5);
}

TEST(Arrays, UnrepresentableSizesFail) {
    array1<complex> c;
    // The count itself fits in 64 bits, but the count times the size of an entry does not.
    EXPECT_FALSE(c.allocate(std::numeric_limits<std::int64_t>::max()));
    EXPECT_FALSE(c.allocated());
    array2<complex> m;
    // The product is 2^80, whose low 64 bits are zero, so an unchecked multiplication would look
    // like a request for no entries.
    EXPECT_FALSE(m.allocate(std::int64_t(1) << 40, std::int64_t(1) << 40));
}

#ifdef QIR42_CHECKED_ARRAYS
TEST(ArraysDeathTest, AccessOutsideTheBoundsAborts) {
    // In this style the child process runs the test binary anew up to the death statement, so it
    // does not depend on threads that exist at a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    array1<int> a;
    ASSERT_TRUE(a.allocate(3));
    EXPECT_DEATH(a(4) = 1, "index 4 outside 1..3");
    EXPECT_DEATH(a(0) = 1, "index 0 outside 1..3");
    array1<int> absent;
    EXPECT_DEATH(absent(1) = 1, "outside");
}
#endif

TEST(FieldRead, IntegerAndRealEditing) {
    struct int_case {
        const char* field;
        bool ok;
        int value;
    };
    // An empty field reads as zero and blanks between digits are skipped, so "1 2" is 12. A sign
    // needs a digit after it, and values outside the 32-bit range are refused, not wrapped.
    const int_case ints[] = {{"21", true, 21},
                             {" -7 ", true, -7},
                             {"", true, 0},
                             {"+", false, 0},
                             {"1.5", false, 0},
                             {"2147483647", true, 2147483647},
                             {"2147483648", false, 0},
                             {"-2147483648", true, INT32_MIN},
                             {"1 2", true, 12}};
    for (const int_case& c : ints) {
        int v = -1;
        EXPECT_EQ(read_integer_field(c.field, 15, v), c.ok) << c.field;
        // A refused field makes no promise about v, so the value is compared only after success.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.field;
        }
    }
    struct real_case {
        const char* field;
        bool ok;
        double value;
    };
    // The 5 passed below gives the number of decimals for a field without a point: 12345 becomes
    // 0.12345. An exponent may use D or just a sign, as in 2.5+3 = 2500, but needs digits after it
    // and a number before it. Exponents out of range are accepted and give infinity or zero.
    const real_case reals[] = {
        {"25.", true, 25.0},      {"1.E3", true, 1000.0},
        {"-.5E-2", true, -0.005}, {"1.5D2", true, 150.0},
        {"2.5+3", true, 2500.0},  {"12345", true, 0.12345},
        {"1.E", false, 0},        {"E5", false, 0},
        {"1.0.", false, 0},       {"1.E999", true, std::numeric_limits<double>::infinity()},
        {"1.E-999", true, 0.0}};
    for (const real_case& c : reals) {
        double v = -1;
        EXPECT_EQ(read_real_field(c.field, 20, 5, v), c.ok) << c.field;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.field;
        }
    }
}

TEST(RecordFiles, SequentialRecordsAreFramedByTheirLength) {
    const std::string path = temp_path("seq.bin");
    {
        // The inner scope destroys this writer before the file is read back, so its output has
        // reached the file by then.
        auto f = sequential_file::open(path, file_mode::write);
        ASSERT_TRUE(f);
        const std::int32_t n = 7;
        const double x = 2.5;
        record_writer r;
        r.put(n).put(x);
        ASSERT_TRUE(f->write_record(r.bytes().data(), r.bytes().size()));
        ASSERT_TRUE(f->write_record(nullptr, 0));
    }
    const std::string bytes = read_bytes(path);
    // The first record is a 4-byte length, 4 + 8 bytes of data and the length again. The empty one
    // is just its two lengths, 8 bytes, which makes 28 in all.
    ASSERT_EQ(bytes.size(), 4u + 12u + 4u + 8u);
    // The length 12 is stored low byte first. The explicit 4 is needed because the literal
    // contains zero bytes.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x0c\x00\x00\x00", 4));
    EXPECT_EQ(bytes.substr(16, 4), std::string("\x0c\x00\x00\x00", 4));
    auto f = sequential_file::open(path, file_mode::read);
    std::vector<std::byte> rec;
    ASSERT_EQ(f->read_record(rec), 0);
    record_reader rr(rec);
    std::int32_t n = 0;
    double x = 0;
    ASSERT_TRUE(rr.get(n));
    ASSERT_TRUE(rr.get(x));
    EXPECT_EQ(n, 7);
    EXPECT_EQ(x, 2.5);
    // The 12 bytes are used up, so a further get fails and does not run on into the next record.
    EXPECT_FALSE(rr.get(n));
    ASSERT_EQ(f->read_record(rec), 0);
    EXPECT_TRUE(rec.empty());
    // The end of the file is -1 on every further read until a rewind, while the empty record
    // before it was a success with no bytes.
    EXPECT_EQ(f->read_record(rec), -1);
    EXPECT_EQ(f->read_record(rec), -1);
    f->rewind();
    EXPECT_EQ(f->read_record(rec), 0);
    std::remove(path.c_str());
}

TEST(RecordFiles, DamagedRecordsReturnAStatus) {
    const std::string path = temp_path("bad.bin");
    struct damaged {
        std::string bytes;
        // Damage gives 1, unlike the -1 of a file that ends between records, and this holds even
        // where the file ends inside a 4-byte header.
        int status;
    };
    // The literals are split after the escapes, because "\x00" directly followed by "a" would be
    // read as one longer hex escape.
    const damaged cases[] = {
        {std::string("\x08\x00\x00\x00"
                     "abcd",
                     8),
         1},  // truncated data
        {std::string("\x04\x00\x00\x00"
                     "abcd"
                     "\x05\x00\x00\x00",
                     12),
         1},                                      // trailer differs
        {std::string("\xff\xff\xff\x7f", 4), 1},  // length past the end
        {std::string("\x04\x00", 2), 1},          // a broken header
    };
    for (const damaged& d : cases) {
        std::ofstream(path, std::ios::binary) << d.bytes;
        auto f = sequential_file::open(path, file_mode::read);
        std::vector<std::byte> rec;
        EXPECT_EQ(f->read_record(rec), d.status);
    }
    std::remove(path.c_str());
}

TEST(RecordFiles, DirectAccessByRecordNumber) {
    const std::string path = temp_path("direct.bin");
    auto f = direct_file::open(path, 16, file_mode::write);
    ASSERT_TRUE(f);
    const double a[2] = {1.0, 2.0};
    const double b = 3.0;
    // Records have a fixed length of 16 and may be written in any order; number 3 starts at byte
    // (3 - 1) * 16 = 32.
    ASSERT_TRUE(f->write_record(3, a, sizeof a));
    ASSERT_TRUE(f->write_record(1, &b, sizeof b));  // padded to the record length
    EXPECT_FALSE(f->write_record(0, &b, sizeof b));
    // 17 bytes are one more than a record holds, and the write is refused, not cut.
    EXPECT_FALSE(f->write_record(2, a, 17));
    double back[2] = {0, 0};
    ASSERT_EQ(f->read_record(3, back, sizeof back), 0);
    EXPECT_EQ(back[1], 2.0);
    ASSERT_EQ(f->read_record(1, back, sizeof back), 0);
    EXPECT_EQ(back[0], 3.0);
    // back[1] still held 2.0 from record 3, so the zero comes from the padding of the 8-byte
    // write.
    EXPECT_EQ(back[1], 0.0);
    EXPECT_EQ(f->read_record(4, back, sizeof back), -1);
    f.reset();
    // The file reaches to the end of record 3, 3 * 16 = 48 bytes, although record 2 was never
    // written.
    EXPECT_EQ(read_bytes(path).size(), 48u);
    std::remove(path.c_str());
}

TEST(Units, ListingFileKeepsWhatWasWrittenBeforeAStop) {
    const std::string path = temp_path("listing.txt");
    ASSERT_TRUE(units().open_output_file(unit_numbers::listing, path));
    const int status = run_until_stop([] {
        write(unit_numbers::listing, "(' LINE',I3)", 1);
        write(unit_numbers::listing, "(' OPEN',$)");
        stop("INPUT ERROR");
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(units().is_open(unit_numbers::listing));
    // The $ leaves " OPEN" without a line end, and the stop both finishes that line and closes the
    // listing. I3 sets the 1 at the right of three columns, hence two blanks before it.
    EXPECT_EQ(read_bytes(path), " LINE  1\n OPEN\n");
    std::remove(path.c_str());
    EXPECT_FALSE(units().open_output_file(unit_numbers::listing, "/nonexistent/dir/x"));
    EXPECT_FALSE(units().open_input_file(unit_numbers::deck, "/nonexistent/deck"));
}

TEST(Units, FreeFormatLinesAndLocaleIndependence) {
    units().open_output_memory(unit_numbers::listing);
    write_line(unit_numbers::listing, " ALLOC_CM: Error allocating CM");
    EXPECT_EQ(units().memory_text(unit_numbers::listing), " ALLOC_CM: Error allocating CM\n");
    units().close(unit_numbers::listing);
    // A decimal comma in the environment does not reach the listing.
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because a later setlocale call may overwrite the string behind the
    // pointer.
    const std::string keep = saved ? saved : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
        // Width 6 puts two blanks before 1.50, and width 11 puts two before 2.500E+00.
        EXPECT_EQ(formatted("(F6.2,1PE11.3)", 1.5, 2.5), "  1.50  2.500E+00\n");
        double v = 0;
        EXPECT_TRUE(read_real_field("1.5", 20, 5, v));
        EXPECT_EQ(v, 1.5);
    }
    std::setlocale(LC_NUMERIC, keep.c_str());
    // sp keeps the single-precision value when it widens it: 0.1f becomes about 0.1000000015, not
    // the double nearest to 0.1.
    EXPECT_EQ(sp(0.1f), static_cast<double>(0.1f));
    EXPECT_NE(sp(0.1f), 0.1);
}

}  // namespace
}  // namespace qir42
