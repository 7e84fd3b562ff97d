// Output held back while one item of a shared-out loop is worked out.
//
// A loop whose items are worked out on several threads prints them in their order on one
// thread. The routines an item calls may still print (a quadrature's step-limit warning,
// an error message before a stop): while a hold_output lives, every text-unit write of
// its thread goes into the item's held_output instead of the unit, and the thread that
// prints the items writes it out where the serial loop would have printed it.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "qir42/common/units.hpp"

namespace qir42 {

class held_output {
  public:
    held_output() = default;
    held_output(held_output&&) noexcept = default;
    held_output& operator=(held_output&&) noexcept = default;
    held_output(const held_output&) = delete;
    held_output& operator=(const held_output&) = delete;
    ~held_output() = default;

    // Whether nothing has been written into the hold.
    bool empty() const { return units_.empty(); }
    // The memory unit that stands for unit `number` while the output is held.
    text_output& unit(int number);
    // Writes every held line onto the registry's units (each unit's lines in the order
    // they were written, a line a $ left open continued by the next write) and empties
    // the hold.
    void write_out();

  private:
    std::vector<std::pair<int, std::unique_ptr<text_output>>> units_;  // in order of first write
};

// Sends the calling thread's text-unit writes to `held` while it lives.
class hold_output {
  public:
    explicit hold_output(held_output& held);
    ~hold_output();
    hold_output(const hold_output&) = delete;
    hold_output& operator=(const hold_output&) = delete;

  private:
    held_output* previous_;
};

// Where the calling thread's writes are held; null when they go to the units.
held_output* output_held_on_this_thread();

}  // namespace qir42
