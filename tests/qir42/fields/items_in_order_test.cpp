// The in-order item runner shared out over the pool prints what the serial loop prints:
// the lines the routines of an item write while it is worked out (on the listing and on
// standard output, a line that $ keeps open continued) come just before the item's own
// line, and an item that stops ends the run after the lines of the items before it and
// its own lines up to the stop, at every thread count and across blocks.
#include "qir42/fields/items_in_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "platform/available_cores.hpp"
#include "platform/dispatch.hpp"
#include "qir42/common/edit_format.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/common/units.hpp"

namespace qir42::testing {
namespace {

constexpr int kListing = unit_numbers::listing;
constexpr int kOutput = unit_numbers::standard_output;

struct Case {
    const char* name;
    std::int64_t count;
    std::set<std::int64_t> stops;  // items that end the run
    std::int64_t per_task;
};
const Case kCases[] = {
    {"items that print, no stop", 200, {}, 1},
    {"several items a task", 200, {}, 16},
    {"a stop", 200, {57}, 1},
    {"two stops: the first ends the run", 200, {131, 57}, 3},
    {"a stop at the first item", 50, {0}, 1},
    {"a stop at the last item", 50, {49}, 4},
    {"a stop in the second block", 20000, {17000}, 16},
};

struct Printed {
    std::string listing, output, stop_text;
    bool stopped = false;
};

Printed run_items(const Case& c, bool share) {
    units().open_output_memory(kListing);
    units().open_output_memory(kOutput);
    Printed r;
    try {
        items_in_order<std::int64_t>(
            c.count, share,
            [&](std::int64_t i, std::int64_t& item) {
                if (i % 7 == 3)
                    write(kListing, "(' ITEM',I6,' WARNS AT',1PE12.5)", i, 0.5 * static_cast<double>(i));
                if (i % 11 == 5) {
                    write(kListing, "(' ITEM',I6,' OPENS A LINE',$)", i);
                    write(kListing, "(' AND ENDS IT')");
                    write_line(kOutput, " ON STANDARD OUTPUT " + std::to_string(i));
                }
                if (c.stops.count(i) != 0) {
                    write_line(kListing, " ITEM " + std::to_string(i) + ": ERROR");
                    stop("item " + std::to_string(i) + " stops");
                }
                item = 3 * i;
            },
            [&](std::int64_t i, std::int64_t item) { write(kListing, "(' LINE',I6,I8)", i, item); },
            c.per_task);
    } catch (const stop_run& s) {
        r.stopped = true;
        r.stop_text = s.text();
    }
    r.listing = units().memory_text(kListing);
    r.output = units().memory_text(kOutput);
    units().close(kListing);
    units().close(kOutput);
    return r;
}

class ItemsInOrder : public ::testing::Test {
  protected:
    void TearDown() override { platform::set_thread_count(platform::available_cores()); }
};

TEST_F(ItemsInOrder, SharedOutItemsPrintAndStopAsTheSerialLoop) {
    const std::size_t all = platform::available_cores();
    for (const Case& c : kCases) {
        const Printed serial = run_items(c, false);
        ASSERT_EQ(serial.stopped, !c.stops.empty()) << c.name;
        if (!c.stops.empty()) {
            const std::int64_t first = *c.stops.begin();
            EXPECT_EQ(serial.stop_text, "item " + std::to_string(first) + " stops") << c.name;
            const std::string last = " ITEM " + std::to_string(first) + ": ERROR\n";
            ASSERT_GE(serial.listing.size(), last.size()) << c.name;
            EXPECT_EQ(serial.listing.substr(serial.listing.size() - last.size()), last) << c.name;
        }
        for (std::size_t threads : {std::size_t{1}, std::size_t{3}, all}) {
            platform::set_thread_count(threads);
            const Printed shared = run_items(c, true);
            EXPECT_EQ(shared.stopped, serial.stopped) << c.name << ", " << threads << " threads";
            EXPECT_EQ(shared.stop_text, serial.stop_text) << c.name << ", " << threads << " threads";
            EXPECT_TRUE(shared.listing == serial.listing) << c.name << ", " << threads << " threads";
            EXPECT_TRUE(shared.output == serial.output) << c.name << ", " << threads << " threads";
        }
    }
}

// A line left open before the loop is continued by the first item's held text, as the
// serial loop continues it.
TEST_F(ItemsInOrder, HeldTextContinuesALineLeftOpen) {
    for (const bool share : {false, true}) {
        units().open_output_memory(kListing);
        write(kListing, "(' BEFORE',$)");
        items_in_order<int>(
            3, share, [](std::int64_t i, int&) { write(kListing, "(' ITEM',I2)", i); },
            [](std::int64_t, int) {}, 1);
        EXPECT_EQ(units().memory_text(kListing), " BEFORE ITEM 0\n ITEM 1\n ITEM 2\n") << share;
        units().close(kListing);
    }
}

}  // namespace
}  // namespace qir42::testing
