// The GN3 table file: its header and group order, rereading with identical values, the
// memory path, generation names, NOFILE, the upper medium, and the truncated, half-pair
// and foreign files that must cost a recomputation and never a crash or a lost table.
// Also the GN3 section of an NGF file, written and read through a record file.
#include "qir42/ground/gn3_table_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../solution/listing_capture.hpp"
#include "../solution/scratch_directory.hpp"
#include "gn3_table_fixture.hpp"
#include "qir42/common/stop.hpp"

namespace qir42 {
namespace {

// Ground used by the tests unless a test scales it. The factors show the tolerance at work: a
// relative change of 5e-5 keeps the tables in memory, 5e-4 still accepts those of the file, and
// 1e-2 rejects them.
const complex kEps(13.0, -6.9);
const char* kName = "SOMGN3D.QIR";

// Reads until the first nonzero status, so a damaged last record is dropped without notice, and a
// file that cannot be opened gives an empty vector. Tests that index the result therefore assert
// the record count first where the layout matters.
std::vector<std::vector<std::byte>> records_of(const std::string& path) {
    std::vector<std::vector<std::byte>> out;
    auto file = sequential_file::open(path, file_mode::read);
    if (!file) return out;
    std::vector<std::byte> rec;
    while (file->read_record(rec) == 0) out.push_back(rec);
    return out;
}

// Copies the bytes instead of casting the pointer, because a field such as the complex value at
// offset 8 need not be aligned for its type. The offset counts from the record's data, without the
// length words, and is not checked against the record size.
template <class T>
T at(const std::vector<std::byte>& rec, std::size_t offset) {
    T v{};
    std::memcpy(&v, rec.data() + offset, sizeof(T));
    return v;
}

// Matches a substring of one line. A list such as "11 12 13 14 15" is also found in a line that
// goes on with 21 and 23, so a test that must exclude extra tables also checks the flags.
bool contains(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

std::string join(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

class Gn3TableFile : public ::testing::Test {
  protected:
    void SetUp() override {
        gn3_file_reset();
        gndfil.base_name = kName;
        gndfil.file_generation = 0;
        // Vacuum above the ground is the condition for using the table file; the test of another
        // upper medium changes this value.
        gnd.eps_upper = complex(1.0, 0.0);
        gndceh.eps2 = kEps;
        ehground_tables.zztabmax(2, 1) = 0.7;
        // Differs from zero so that the header test can find it again at offset 8 of the third
        // record.
        ehground_tables.itabtypeb = 3;
    }
    // What the builders do: a family or half-family filled, each table handed to the
    // writer in build order, then the flag.
    static void build_family_a(int seed = 0) {
        // Table 11 gets type 1 and tables 12 to 15 type 2, the pattern the reader accepts for this
        // family. None is type 3, so each group has 13 records.
        for (int j = 1; j <= 5; ++j) {
            testing::fake_gn3_table(1, j, j == 1 ? 1 : 2, seed);
            sehwritetable(1, j);
        }
        // Set only after all five tables have gone to the writer: the flag stands for the complete
        // family, and the tests read 0 as "build it again".
        ehground_tables.ialoca = 1;
    }
    // Table 21 is of type 3 and so carries the index record, table 23 is not. The pair thus covers
    // both group lengths, 14 and 13 records, and one flag stands for both tables.
    static void build_b1(int seed = 0) {
        testing::fake_gn3_table(2, 1, 3, seed);
        sehwritetable(2, 1);
        testing::fake_gn3_table(2, 3, 2, seed);
        sehwritetable(2, 3);
        ehground_tables.ialocb1 = 1;
    }
    // A later run: nothing in memory, the generation counter from the start.
    static std::vector<std::string> new_run_reads(complex eps = kEps) {
        gn3_file_reset();
        // Without this the next new ground would go to a numbered name such as SOMGN3D1.QIR, and
        // the file just written would not be opened.
        gndfil.file_generation = 0;
        testing::ListingCapture listing;
        gndino3(eps, 21);
        return listing.lines();
    }
    // Returns a copy, so values taken before a reset can be compared with those read back after
    // it.
    static std::vector<complex> values(int i, int j) {
        const array1<complex>& v = gn3_table_values(i, j);
        return std::vector<complex>(v.data(), v.data() + v.size());
    }
    testing::ScratchDirectory dir_;
};

TEST_F(Gn3TableFile, HeaderThenGroupsInBuildOrderWithIndexOnlyForBranchCutTables) {
    {
        testing::ListingCapture listing;
        gndino3(kEps, 21);
        const auto lines = listing.lines();
        EXPECT_TRUE(contains(lines, " GNDINO3: Unable to open file SOMGN3D.QIR")) << join(lines);
        EXPECT_TRUE(contains(lines, " Will compute Sommerfeld-ground tables"));
        build_family_a();
        build_b1();
    }
    const auto recs = records_of(kName);
    // The sum is 3 + 65 + 14 + 13 = 95 records.
    ASSERT_EQ(recs.size(), 3u + 5 * 13 + 14 + 13);  // header, family a, 21 with TI, 23
    ASSERT_EQ(recs[0].size(), 24u);
    EXPECT_EQ(at<int>(recs[0], 0), 12121);
    EXPECT_EQ(at<int>(recs[0], 4), 12345);
    EXPECT_EQ(at<complex>(recs[0], 8), kEps);
    EXPECT_EQ(recs[1].size(), 704u);
    EXPECT_EQ(recs[2].size(), 20u);
    EXPECT_EQ(at<int>(recs[2], 8), 3);  // itabtypeb
    // r stands on the T1 record of the current group and moves by 14 for type 3 and by 13
    // otherwise. A wrong type would put every later check on the wrong record.
    std::size_t r = 3;
    for (int code : {11, 12, 13, 14, 15, 21, 23}) {
        const auto& t1 = recs[r];
        ASSERT_EQ(t1.size(), 24u);
        EXPECT_EQ(at<int>(t1, 0) * 10 + at<int>(t1, 4), code);
        const int type = at<int>(t1, 20);
        EXPECT_EQ(type, code == 11 ? 1 : code == 21 ? 3 : 2);
        EXPECT_EQ(recs[r + 1], recs[r + 2]) << "T2 and T3 of " << code;
        EXPECT_EQ(at<int>(recs[r + 5], 12), type) << "T6 type of " << code;
        // The default grid of the synthetic tables, 120 points. A table without an index holds 12
        // complex values of 16 bytes per point, 23040 bytes. A type 3 table holds 12 index bytes
        // per point, 1440 in all, and then 36 complex values per point, 69120 bytes.
        const std::size_t points = 5 * 4 * 6;
        if (type == 3) {
            EXPECT_EQ(recs[r + 12].size(), 12 * points);
            EXPECT_EQ(recs[r + 13].size(), 16 * 36 * points);
            r += 14;
        } else {
            EXPECT_EQ(recs[r + 12].size(), 16 * 12 * points);
            r += 13;
        }
    }
    EXPECT_EQ(r, recs.size()) << "no end record in a table file";
}

TEST_F(Gn3TableFile, ASecondRunReadsEveryTableWithIdenticalValues) {
    gndino3(kEps, 21);
    build_family_a(7);
    build_b1(7);
    // Taken before the new run, which clears the tables. The seed 7 enters the imaginary part of
    // each value, so these differ from the values of a default build.
    const auto v15 = values(1, 5), v21 = values(2, 1);
    const array4<std::int8_t>& built = *gn3_table_index(2, 1);
    const std::vector<std::int8_t> index_copy(built.data(), built.data() + built.size());
    const auto lines = new_run_reads();
    EXPECT_TRUE(contains(lines, "GN3 tables read: 11 12 13 14 15 21 23")) << join(lines);
    EXPECT_FALSE(contains(lines, "Will compute"));
    EXPECT_EQ(values(1, 5), v15);
    EXPECT_EQ(values(2, 1), v21);
    const array4<std::int8_t>& index = *gn3_table_index(2, 1);
    ASSERT_EQ(index.size(), static_cast<std::int64_t>(index_copy.size()));
    EXPECT_TRUE(std::equal(index.data(), index.data() + index.size(), index_copy.data()));
    const auto& e = ehground_tables;
    // The flags are 0 or 1, so a sum of 2 means that both are set; the next line shows that no
    // other half-family was marked as present.
    EXPECT_EQ(e.ialoca + e.ialocb1, 2);
    EXPECT_EQ(e.ialocb2 + e.ialocc1 + e.ialocc2 + e.ialocd1 + e.ialocd2, 0);
    EXPECT_EQ(e.itabtype(2, 1), 3);
    EXPECT_EQ(e.nzpa(2, 3), 6);
    EXPECT_EQ(e.zz2a(1, 4), 0.9);
    EXPECT_EQ(gn3com.table_eps, kEps);
    // Tables built later go on the same file, after the groups read.
    testing::fake_gn3_table(2, 2, 2);
    sehwritetable(2, 2);
    testing::fake_gn3_table(2, 4, 2);
    sehwritetable(2, 4);
    ehground_tables.ialocb2 = 1;
    // The list follows the order in the file, which is the build order: 22 and 24 come after 23
    // and are not sorted by code.
    EXPECT_TRUE(contains(new_run_reads(), "GN3 tables read: 11 12 13 14 15 21 23 22 24"));
}

TEST_F(Gn3TableFile, SameGroundKeepsTablesWithoutFileActivity) {
    gndino3(kEps, 21);
    build_family_a();
    // With the file gone, an attempt to read it would print the "Unable to open file" message, so
    // the empty listing below shows that the tables in memory were used.
    std::filesystem::remove(kName);
    testing::ListingCapture listing;
    gndino3(kEps * (1.0 + 5e-5), 21);
    EXPECT_TRUE(listing.lines().empty());
    EXPECT_EQ(ehground_tables.ialoca, 1);
    EXPECT_EQ(gndfil.file_generation, 1);
}

TEST_F(Gn3TableFile, TablesReadForANearbyPermittivityServeLaterFrequencies) {
    gndino3(kEps, 21);
    build_family_a();
    const complex nearby = kEps * (1.0 + 5e-4);
    EXPECT_TRUE(contains(new_run_reads(nearby), "GN3 tables read: 11 12 13 14 15"));
    testing::ListingCapture listing;
    // The tables carry the permittivity of the file, not the one asked for. A repeated call with
    // the same nearby value must still find them fitting, or each later frequency would start a
    // new generation and read again.
    gndino3(nearby, 21);
    EXPECT_TRUE(listing.lines().empty()) << join(listing.lines());
    EXPECT_EQ(ehground_tables.ialoca, 1);
    EXPECT_EQ(gndfil.file_generation, 1);
}

TEST_F(Gn3TableFile, EachNewGroundNamesTheNextGenerationOnce) {
    for (int n = 0; n < 3; ++n) {
        testing::ListingCapture listing;
        gndino3(kEps * (1.0 + 0.1 * n), 21);
        // Kept in step with the argument, so that the tables built next belong to the ground just
        // announced.
        gndceh.eps2 = kEps * (1.0 + 0.1 * n);
        build_family_a();
    }
    // The first ground uses the plain base name and the next two the suffixes 1 and 2. The counter
    // has then reached 3, but no file of that number exists until another ground asks for it.
    EXPECT_EQ(gndfil.file_generation, 3);
    for (const char* name : {"SOMGN3D.QIR", "SOMGN3D1.QIR", "SOMGN3D2.QIR"})
        EXPECT_TRUE(std::filesystem::exists(name)) << name;
    EXPECT_FALSE(std::filesystem::exists("SOMGN3D3.QIR"));
}

TEST_F(Gn3TableFile, NofileWritesInNoGenerationAndKeepsItsTables) {
    gndfil.base_name = "NOFILE";
    for (int n = 0; n < 2; ++n) {
        testing::ListingCapture listing;
        gndino3(kEps * (1.0 + 0.1 * n), 21);
        build_family_a();
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) ADD_FAILURE() << entry.path();
    // Tables built without a file are kept for the next frequency over the same ground.
    testing::ListingCapture listing;
    // 1.1 is the factor of the last pass of the loop, so this is the ground whose tables are still
    // in memory.
    gndino3(kEps * 1.1, 21);
    EXPECT_TRUE(listing.lines().empty());
    EXPECT_EQ(ehground_tables.ialoca, 1);
}

TEST_F(Gn3TableFile, NonVacuumUpperMediumReadsAndWritesNoFile) {
    gndino3(kEps, 21);
    build_family_a();
    const auto before = records_of(kName);
    gn3_file_reset();
    gndfil.file_generation = 0;
    gnd.eps_upper = complex(2.0, 0.0);
    {
        testing::ListingCapture listing;
        gndino3(kEps, 21);
        EXPECT_TRUE(listing.lines().empty());
    }
    EXPECT_EQ(ehground_tables.ialoca, 0) << "a file made for vacuum above must not be read";
    // Built with another seed, so that any group written to the old file would change its records
    // and fail the comparison below.
    build_family_a(3);
    EXPECT_EQ(records_of(kName), before);
    EXPECT_EQ(gndfil.file_generation, 0);
    // Same ground, other upper medium: the tables in memory do not fit either.
    gnd.eps_upper = complex(3.0, 0.0);
    gndino3(kEps, 21);
    // The ground permittivity has not changed, so the flag is cleared because of the upper medium
    // alone.
    EXPECT_EQ(ehground_tables.ialoca, 0);
}

// Cuts the file after the first n bytes.
void cut(const std::string& name, std::uintmax_t n) { std::filesystem::resize_file(name, n); }

// Walks the records and adds 8 bytes to each for its two length words. For groups = 0 it returns
// the header size, 32 + 712 + 28 = 772 bytes. If the file has fewer groups than asked for, it
// returns the offset after the last readable record.
std::uintmax_t size_after_group(const std::string& name, int groups) {
    // Byte offset after the header and the first `groups` groups.
    auto file = sequential_file::open(name, file_mode::read);
    std::vector<std::byte> rec;
    std::uintmax_t offset = 0;
    // Counts the three header records up to zero, after which it counts complete groups.
    int seen = -3;
    int left_in_group = 0;
    while (file->read_record(rec) == 0) {
        offset += rec.size() + 8;
        if (seen < 0) {
            ++seen;
        } else {
            // The first record of a group tells its length through the type at offset 20. The
            // decrement below already counts this record, so a group of 13 ends when its
            // thirteenth record is read.
            if (left_in_group == 0) left_in_group = at<int>(rec, 20) == 3 ? 14 : 13;
            if (--left_in_group == 0) ++seen;
        }
        if (seen == groups && left_in_group == 0) return offset;
    }
    return offset;
}

TEST_F(Gn3TableFile, FileEndingInsideAPairBuildsAndAppendsThePairAgain) {
    gndino3(kEps, 21);
    build_family_a();
    build_b1();
    cut(kName, size_after_group(kName, 6));  // ends after table 21
    auto lines = new_run_reads();
    EXPECT_TRUE(contains(lines, "GN3 tables read: 11 12 13 14 15 21")) << join(lines);
    EXPECT_EQ(ehground_tables.ialoca, 1);
    // Table 21 was read, yet the flag stays 0, because it may only be set when both tables of the
    // pair are present.
    EXPECT_EQ(ehground_tables.ialocb1, 0) << "table 23 was never read";
    build_b1(5);
    lines = new_run_reads();
    EXPECT_TRUE(contains(lines, "GN3 tables read: 11 12 13 14 15 21 23")) << join(lines);
    EXPECT_FALSE(contains(lines, "21 21"));
    EXPECT_EQ(ehground_tables.ialocb1, 1);
    // The first value has the imaginary part seed - 0.5, so 4.5 comes from the pair built with
    // seed 5 and not from the first build, which would give -0.5.
    EXPECT_EQ(gn3_table_values(2, 3)(1).imag(), 4.5);
}

TEST_F(Gn3TableFile, TruncatedGroupIsReportedComputedAndTheFileMadeSoundAgain) {
    gndino3(kEps, 21);
    build_family_a();
    build_b1();
    const std::uintmax_t whole = size_after_group(kName, 7);
    // The first cut falls inside the T1 record of table 23. The second takes one byte from the
    // closing length word of the last record. The third leaves 30 of the 32 bytes of the T1 record
    // of table 13, so family a is incomplete as well.
    for (std::uintmax_t n : {size_after_group(kName, 6) + 10, whole - 1, size_after_group(kName, 2) + 30}) {
        SCOPED_TRACE(n);
        new_run_reads();  // rewrites the whole file for the next case
        build_b1();
        cut(kName, n);
        auto lines = new_run_reads();
        EXPECT_TRUE(contains(lines, " GNDINO3: Unexpected EOF reading file")) << join(lines);
        EXPECT_TRUE(contains(lines, " Will compute Sommerfeld-ground tables"));
        // The next run finds a sound file: the complete families, then what was built since.
        if (ehground_tables.ialoca == 0) build_family_a();
        // Needed after each of the three cuts, since all of them lose table 23. Only the third
        // also loses part of family a.
        build_b1();
        lines = new_run_reads();
        EXPECT_FALSE(contains(lines, "EOF")) << join(lines);
        EXPECT_TRUE(contains(lines, "GN3 tables read: 11 12 13 14 15 21 23")) << join(lines);
    }
}

TEST_F(Gn3TableFile, ForeignAndDamagedFilesAreNeverTrusted) {
    struct Case {
        const char* what;
        std::size_t record;  // record to damage (0-based), or the header
        // Damage is placed by record number: 3 is T1 of table 11, 3 + 5 its T6, 3 + 12 its values,
        // and 3 + 13 = 16 is T1 of table 12.
        std::size_t offset;  // byte inside the record's data
        int value;
        const char* message;
    };
    const Case cases[] = {
        {"first mark", 0, 0, 4711, " GNDINO3: EPSC from file ="},
        {"rho count above the point arrays", 3, 8, 40, " GNDINO3: Error reading file"},
        {"count below four", 3, 12, 3, " GNDINO3: Error reading file"},
        {"family out of range", 3, 0, 7, " GNDINO3: Error reading file"},
        {"table out of range", 3, 4, 5, " GNDINO3: Error reading file"},
        {"type of a regular family-a table", 3 + 13, 20, 3, " GNDINO3: Error reading file"},
        {"T6 type disagreeing with T1", 3 + 5, 12, 2, " GNDINO3: Error reading file"},
        // The high word of the first value of table 11 (after T1 .. T12): an exponent of
        // all ones, so Inf or NaN.
        {"a value that is not finite", 3 + 12, 4, 0x7FF00000, " GNDINO3: Error reading file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gn3_file_reset();
        gndfil.file_generation = 0;
        // Each case starts from a newly written file, so damage from the case before cannot cause
        // the message.
        std::filesystem::remove(kName);
        gndino3(kEps, 21);
        build_family_a();
        // Damage one 4-byte word of one record (4 bytes of length lie before its data).
        std::fstream f(kName, std::ios::in | std::ios::out | std::ios::binary);
        std::uintmax_t pos = 0;
        {
            const auto recs = records_of(kName);
            for (std::size_t k = 0; k < c.record; ++k) pos += recs[k].size() + 8;
        }
        // Skips the records before the damaged one and its own leading length word. For the rho
        // count this gives 772 + 4 + 8 = 784.
        f.seekp(static_cast<std::streamoff>(pos + 4 + c.offset));
        // Replaces four bytes in place, so lengths and framing stay intact and only a check of the
        // contents can notice the change.
        f.write(reinterpret_cast<const char*>(&c.value), 4);
        f.close();
        const auto lines = new_run_reads();
        EXPECT_TRUE(contains(lines, c.message)) << join(lines);
        EXPECT_TRUE(contains(lines, " Will compute Sommerfeld-ground tables"));
        // Holds also for the damage in table 12, where table 11 before it was intact: one bad
        // table leaves the whole family unmarked.
        EXPECT_EQ(ehground_tables.ialoca, 0);
        build_family_a();
        EXPECT_TRUE(contains(new_run_reads(), "GN3 tables read: 11 12 13 14 15"));
    }
    // Not a table file at all, and a file of another ground.
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the read begins.
        std::ofstream(kName) << "not a table file\n";
        const auto lines = new_run_reads();
        EXPECT_TRUE(contains(lines, " GNDINO3: File has the wrong format")) << join(lines);
    }
    {
        build_family_a();
        const auto lines = new_run_reads(kEps * 1.01);
        EXPECT_TRUE(contains(lines, " GNDINO3: EPSC from file = 1.30000E+01-6.90000E+00")) << join(lines);
        EXPECT_TRUE(contains(lines, "should be  1.31300E+01-6.96900E+00")) << join(lines);
    }
}

TEST_F(Gn3TableFile, NgfSectionRoundTripInFamilyOrderWithEndRecord) {
    gndfil.base_name = "NOFILE";
    gndino3(kEps, 21);
    // The half-family is built before family a, so the section can only come out in family order
    // if the writer does not follow the build order.
    testing::fake_gn3_table(2, 2, 2, 1);
    testing::fake_gn3_table(2, 4, 3, 1);
    ehground_tables.ialocb2 = 1;
    build_family_a(2);
    const auto v24 = values(2, 4);
    // The section carries the current ground's permittivity, whatever gn3com last held.
    gn3com.table_eps = complex(0.0, 0.0);
    {
        auto file = sequential_file::open("NGF.QIR", file_mode::write);
        // The file closes at the end of this block, before the records are read back by name.
        ASSERT_TRUE(gn3out(*file));
    }
    const auto recs = records_of("NGF.QIR");
    ASSERT_EQ(recs.size(), 3u + 5 * 13 + 13 + 14 + 1);
    EXPECT_EQ(at<complex>(recs[0], 8), kEps);
    EXPECT_EQ(at<int>(recs[3 + 5 * 13], 4), 2) << "family a first, then table 22";
    EXPECT_EQ(recs.back().size(), 24u);
    // The end record has the size of a T1 record and stands where the next T1 would, so its six
    // marks tell the reader that no group follows.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(at<int>(recs.back(), 4 * k), 9999);
    gn3_file_reset();
    {
        testing::ListingCapture listing;
        auto file = sequential_file::open("NGF.QIR", file_mode::read);
        gndino3(*file, kEps);
        EXPECT_FALSE(contains(listing.lines(), "GN3 tables read"));
    }
    EXPECT_EQ(values(2, 4), v24);
    EXPECT_EQ(ehground_tables.ialoca + ehground_tables.ialocb2, 2);
    EXPECT_EQ(gn3com.table_eps, kEps);
    // Tables built after an NGF read go to no file (the reader names none).
    gndfil.base_name = kName;
    gndfil.current_name = "NOFILE";
    build_b1();
    // NOFILE is a marker and must not be taken as the name of a file to create.
    EXPECT_FALSE(std::filesystem::exists("NOFILE"));
    EXPECT_FALSE(std::filesystem::exists(kName));
    // A section of another ground, and one cut short, end the run with their messages.
    struct Case {
        complex eps;
        std::uintmax_t size;
        const char* message;
    };
    const std::uintmax_t whole = std::filesystem::file_size("NGF.QIR");
    // The end record takes 32 bytes on disk. Cutting 30 leaves two bytes of its leading length
    // word; cutting 32 ends the file at a clean record boundary. Both must be reported, because a
    // section needs its end record, whereas a table file has none.
    for (const Case& c : {Case{kEps * 2.0, whole, " GNDINO3: Error reading file"},
                          Case{kEps, whole - 30, " GNDINO3: Unexpected EOF reading file"},
                          Case{kEps, whole - 32, " GNDINO3: Unexpected EOF reading file"}}) {
        std::filesystem::copy_file("NGF.QIR", "CUT.QIR", std::filesystem::copy_options::overwrite_existing);
        cut("CUT.QIR", c.size);
        testing::ListingCapture listing;
        auto file = sequential_file::open("CUT.QIR", file_mode::read);
        // In an NGF file a section that does not fit ends the run, whereas a table file that does
        // not fit is only recomputed.
        EXPECT_THROW(gndino3(*file, c.eps), stop_run);
        EXPECT_TRUE(contains(listing.lines(), c.message)) << join(listing.lines());
    }
}

TEST_F(Gn3TableFile, WrittenTableListIsPrintedOnceAndCleared) {
    gn3com.written_count = 7;
    gn3com.written_codes = {11, 12, 13, 14, 15, 21, 23};
    testing::ListingCapture listing;
    gn3tabwrite();
    gn3tabwrite();
    const auto lines = listing.lines();
    // Both lines come from the first call. It sets the count to zero, so the second call prints
    // nothing.
    ASSERT_EQ(lines.size(), 2u) << join(lines);
    EXPECT_EQ(lines[1], " GN3 tables written in previous run: 11 12 13 14 15 21 23");
    EXPECT_EQ(gn3com.written_count, 0);
}

}  // namespace
}  // namespace qir42
