// The allocate and grow steps shared by every module operation.
//
// allocate_or_stop gives an array its entries or writes the array's message on the
// listing and stops the run. keep_leading grows or shrinks one array keeping its first
// k entries through a work copy of the same element type, which the caller allocates
// (with its own message) before the first array that needs it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "qir42/common/array.hpp"

namespace qir42 {

// One listing line with the message, then the stop.
[[noreturn]] void allocation_failed(std::string_view message);

template <class A, class... N>
void allocate_or_stop(A& array, std::string_view message, N... sizes) {
    if (!array.allocate(static_cast<std::int64_t>(sizes)...)) allocation_failed(message);
}

template <class T>
void work_copy_or_stop(array1<T>& work, std::int64_t k, std::string_view message) {
    if (!work.allocated() || work.size() < k) {
        if (!work.allocate(k)) allocation_failed(message);
    }
}

// Entries 1..k of array pass through work into the array allocated anew with size entries.
template <class T>
void keep_leading(array1<T>& array, std::int64_t size, std::int64_t k, array1<T>& work,
                  std::string_view message) {
    k = std::max<std::int64_t>(0, std::min({k, array.allocated() ? array.size() : 0, size}));
    for (std::int64_t i = 1; i <= k; ++i) work(i) = array(i);
    array.release();
    allocate_or_stop(array, message, size);
    for (std::int64_t i = 1; i <= k; ++i) array(i) = work(i);
}

}  // namespace qir42
