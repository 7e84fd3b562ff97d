// The data modules' allocate, grow, trim and release rules and their messages.
#include "qir42/data/data_modules.hpp"

#include <gtest/gtest.h>

#include "tests/qir42/listing_capture.hpp"

namespace qir42 {
namespace {

using testing::allocation_ceiling_guard;
using testing::capture_listing;

// The tables are global and outlive a test, so each test allocates what it uses before checking
// it.
model_data_module& md = model_data;

// Segments 1..n carry 100 + i, patch k (at ld + 1 - k) carries 200 + k.
void fill_structure(int capacity, int n, int m) {
    // Segments fill the arrays from the bottom and patches from the top down. With capacity 10, n
    // = 3 and m = 2, entries 1 to 3 hold 101 to 103, entry 10 holds 201 and entry 9 holds 202. The
    // separate value ranges show which kind an entry came from after a move.
    alloc_model_data(capacity);
    md.n = n;
    md.m = m;
    for (int i = 1; i <= n; ++i) {
        md.x(i) = 100 + i;
        md.t2z(i) = 100 + i;
        md.itag(i) = 100 + i;
    }
    for (int k = 1; k <= m; ++k) {
        md.x(md.ld + 1 - k) = 200 + k;
        md.t2z(md.ld + 1 - k) = 200 + k;
    }
}

TEST(ModelData, GrowingMovesPatchesToTheNewTop) {
    fill_structure(10, 3, 2);
    md.itag(10) = 77;  // integer entries above n are not kept
    // Patch 1 has to move from entry 10 to 20 and patch 2 from 9 to 19, while the segments stay
    // where they are.
    realloc_model_data(20);
    EXPECT_EQ(md.mmxseg, 20);
    EXPECT_EQ(md.ld, 20);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(md.x(i), 100 + i);
        EXPECT_EQ(md.itag(i), 100 + i);
    }
    EXPECT_EQ(md.x(20), 201);
    EXPECT_EQ(md.x(19), 202);
    EXPECT_EQ(md.t2z(20), 201);
    EXPECT_EQ(md.x.size(), 20);
    EXPECT_EQ(md.itag.size(), 20);
}

TEST(ModelData, TrimPutsPatchOneAtTheLastEntry) {
    struct trim_case {
        int n, m;
    };
    // The cases cover both kinds together, segments alone and patches alone.
    for (const trim_case c : {trim_case{3, 2}, trim_case{4, 0}, trim_case{0, 3}}) {
        fill_structure(10, c.n, c.m);
        // The new size is the smallest one allowed and must not stop the program. For n = 3 and m
        // = 2 patch 1 goes from entry 10 to 5 and patch 2 from 9 to 4, directly above segment 3.
        const auto out = capture_listing([&] { realloc_model_data(c.n + c.m); });
        EXPECT_FALSE(out.stopped);
        EXPECT_EQ(md.x.size(), c.n + c.m);
        for (int i = 1; i <= c.n; ++i) EXPECT_EQ(md.x(i), 100 + i);
        for (int k = 1; k <= c.m; ++k) EXPECT_EQ(md.x(c.n + c.m + 1 - k), 200 + k) << "patch " << k;
    }
}

TEST(ModelData, ReallocBelowTheStructureWritesTwoLinesAndStops) {
    fill_structure(10, 3, 2);
    // Three segments and two patches need 5 entries, so 4 is refused. The capture turns the stop
    // into a flag, which lets the test go on to see that the old size still holds.
    const auto out = capture_listing([] { realloc_model_data(4); });
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.listing,
              "REALLOC_MODEL_DATA: Error - reallocated size is too small\n"
              "MAXSEGX,N,M:         4         3         2\n");
    EXPECT_EQ(md.mmxseg, 10);  // nothing changed
}

TEST(ModelData, SizeZeroIsAllocatedAndEmpty) {
    alloc_model_data(0);
    EXPECT_TRUE(md.x.allocated());
    EXPECT_EQ(md.x.size(), 0);
    // Releasing first makes sure that the later allocated() result comes from the request for size
    // 0 and not from an earlier test. Allocated with no entries and released are different states.
    dealloc_model_data2();
    EXPECT_FALSE(model_data2.x2.allocated());
    alloc_model_data2(0);
    EXPECT_TRUE(model_data2.x2.allocated());
}

TEST(ModelData, FailedAllocationWritesItsMessage) {
    // The ceiling applies to each array by itself: 200 integers take 800 bytes and pass, 200 reals
    // take 1600 and fail. At 300 the integers already need 1200, so the message names them
    // instead.
    allocation_ceiling_guard small(1000);
    const auto out = capture_listing([] { alloc_model_data(200); });
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.listing,
              " ALLOC_MODEL_DATA: Error allocating X,Y,...\n");  // the integers fit, the reals not
    const auto ints = capture_listing([] { alloc_model_data(300); });
    EXPECT_EQ(ints.listing, " ALLOC_MODEL_DATA: Error allocating ICON1...\n");
}

TEST(ZloadSheath, SheathAndLoadDefaultsOnGrowth) {
    alloc_sheath(3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(zload_sheath.brins(i), 0.0);
        EXPECT_EQ(zload_sheath.ceins(i), complex(1.0, 0.0));
    }
    zload_sheath.brins(1) = 0.5;
    zload_sheath.brins(2) = 0.7;
    zload_sheath.ceins(2) = complex(3.0, -1.0);
    // Entry 3 lies above the count of 2 passed below, so its 9.0 must give way to the default.
    zload_sheath.brins(3) = 9.0;
    // The first argument is the new size, the second the number of entries to carry over. Entries
    // 1 and 2 survive; 3 to 5 get the defaults 0 and 1.
    realloc_sheath(5, 2);
    ASSERT_EQ(zload_sheath.brins.size(), 5);
    EXPECT_EQ(zload_sheath.brins(1), 0.5);
    EXPECT_EQ(zload_sheath.brins(2), 0.7);
    EXPECT_EQ(zload_sheath.ceins(2), complex(3.0, -1.0));
    for (int i = 3; i <= 5; ++i) {
        EXPECT_EQ(zload_sheath.brins(i), 0.0);
        EXPECT_EQ(zload_sheath.ceins(i), complex(1.0, 0.0));
    }
    alloc_zarray(3);
    zload_sheath.zarray(1) = complex(1, 2);
    zload_sheath.zarray(2) = complex(3, 4);
    zload_sheath.zarray(3) = complex(5, 6);
    // The same rule holds here with a default of zero: the old third value is dropped although
    // there was room for it.
    realloc_zarray(5, 2);
    EXPECT_EQ(zload_sheath.zarray(2), complex(3, 4));
    for (int i = 3; i <= 5; ++i) EXPECT_EQ(zload_sheath.zarray(i), complex(0, 0));
}

TEST(ZloadSheath, TablesKeepTheirEntriesWhenDoubled) {
    alloc_zload_data(200);
    for (int i = 1; i <= 200; ++i) zload_sheath.ldtag(i) = i;
    // The count is now one above the capacity, so the growth must copy only the 200 entries that
    // exist; going by nload would read past the end.
    zload_sheath.nload = 201;  // the 201st card just counted
    realloc_zload_data(400);
    EXPECT_EQ(zload_sheath.maxload, 400);
    EXPECT_EQ(zload_sheath.ldtag.size(), 400);
    for (int i = 1; i <= 200; ++i) ASSERT_EQ(zload_sheath.ldtag(i), i);
    dealloc_zload_data();
    EXPECT_EQ(zload_sheath.maxload, 0);
    EXPECT_FALSE(zload_sheath.ldtag.allocated());

    alloc_sheath_data(50);
    for (int i = 1; i <= 50; ++i) zload_sheath.radin(i) = i;
    realloc_sheath_data(100);
    EXPECT_EQ(zload_sheath.maxis, 100);
    for (int i = 1; i <= 50; ++i) ASSERT_EQ(zload_sheath.radin(i), i);
}

TEST(SourceAndNetwork, GrowAndShrinkKeepTheEntriesInUse) {
    alloc_source_dat(200);
    for (int i = 1; i <= 200; ++i) source_mod.psor3(i) = i;
    source_mod.nsorc = 200;
    realloc_source_dat(400);
    EXPECT_EQ(source_mod.nsomax, 400);
    for (int i = 1; i <= 200; ++i) ASSERT_EQ(source_mod.psor3(i), i);

    alloc_network_def(400);
    network_def.nonet = 150;
    for (int i = 1; i <= 150; ++i) network_def.yn12(i) = complex(i, -i);
    // This shrinks the table from 400 to 200, which still holds the 150 entries in use.
    realloc_network_def(200);
    EXPECT_EQ(network_def.netmx, 200);
    EXPECT_EQ(network_def.yn12.size(), 200);
    for (int i = 1; i <= 150; ++i) ASSERT_EQ(network_def.yn12(i), complex(i, -i));
}

TEST(SourceAndNetwork, AllocatingAgainReplacesWithoutAMessage) {
    // The second call meets a table that is still allocated and must replace it, leaving size 20
    // and an empty listing.
    const auto out = capture_listing([] {
        alloc_network_def(10);
        alloc_network_def(20);
    });
    EXPECT_FALSE(out.stopped);
    EXPECT_EQ(out.listing, "");
    EXPECT_EQ(network_def.iseg1.size(), 20);
}

TEST(SourceAndNetwork, FailedGrowthNamesTheArray) {
    alloc_source_dat(10);
    source_mod.nsorc = 10;
    // The ceiling is set after the first allocation, so only the growth meets it.
    allocation_ceiling_guard small(1000);
    // 200 integers take 800 bytes and fit; 200 reals take 1600 and do not.
    const auto out = capture_listing([] { realloc_source_dat(200); });
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.listing, " REALLOC_SOURCE_DAT: Error allocating PSOR1\n");
}

}  // namespace
}  // namespace qir42
