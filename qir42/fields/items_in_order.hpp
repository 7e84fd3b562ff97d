// A listing's items (directions of a pattern, points of a near-field request) worked out
// over the platform thread pool a block at a time and handed on in their order, so that
// what is printed is the same at any thread count.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "platform/dispatch.hpp"
#include "qir42/common/held_output.hpp"
#include "qir42/ground/ground_point_state.hpp"

namespace qir42 {

// make(i, item) works out item i (0-based); use(i, item) then takes items 0 ... count - 1
// one after another on the calling thread. With share false every item is made on the
// calling thread, each just before it is used. Shared out, whatever the routines of an
// item print is held and written just before the item is used, and an item that ends
// the run (stop_run, or any other exception) ends it there: the items before it are
// used, its own lines up to the stop are written, nothing after. Each share of items a
// thread takes starts from the calling thread's ground evaluation state (ground_point_state).
// per_task: items a pool thread takes at a time (1 for items that cost much each).
template <class Item, class Make, class Use>
void items_in_order(std::int64_t count, bool share, const Make& make, const Use& use,
                    std::int64_t per_task = 16) {
    constexpr std::int64_t kBlock = 1 << 14;
    const std::int64_t each = std::max<std::int64_t>(1, per_task);
    std::vector<Item> items;
    std::vector<held_output> printed;
    std::vector<std::exception_ptr> ended;
    for (std::int64_t first = 0; first < count; first += kBlock) {
        const std::int64_t n = std::min(kBlock, count - first);
        items.assign(static_cast<std::size_t>(n), Item{});
        if (share) {
            printed.clear();
            printed.resize(static_cast<std::size_t>(n));
            ended.assign(static_cast<std::size_t>(n), nullptr);
            // The first item that ended the run: the items after it are never used.
            std::atomic<std::int64_t> first_end{n};
            const std::size_t tasks = static_cast<std::size_t>((n + each - 1) / each);
            const ground_point_state start = ground_point_state::of_this_thread();
            platform::parallel_for(tasks, [&](std::size_t task) {
                start.install();
                const std::int64_t p0 = static_cast<std::int64_t>(task) * each;
                for (std::int64_t p = p0; p < std::min(n, p0 + each); ++p) {
                    if (p > first_end.load(std::memory_order_relaxed)) return;
                    const std::size_t slot = static_cast<std::size_t>(p);
                    const hold_output hold(printed[slot]);
                    try {
                        make(first + p, items[slot]);
                    } catch (...) {
                        ended[slot] = std::current_exception();
                        std::int64_t seen = first_end.load(std::memory_order_relaxed);
                        while (p < seen &&
                               !first_end.compare_exchange_weak(seen, p, std::memory_order_relaxed)) {
                        }
                        return;
                    }
                }
            });
            for (std::int64_t p = 0; p < n; ++p) {
                const std::size_t slot = static_cast<std::size_t>(p);
                printed[slot].write_out();
                if (ended[slot]) std::rethrow_exception(ended[slot]);
                use(first + p, items[slot]);
            }
        } else {
            for (std::int64_t p = 0; p < n; ++p) {
                make(first + p, items[static_cast<std::size_t>(p)]);
                use(first + p, items[static_cast<std::size_t>(p)]);
            }
        }
    }
}

}  // namespace qir42
