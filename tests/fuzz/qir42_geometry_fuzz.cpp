// Fuzz target: qir42's card reader and geometry section over arbitrary decks.
//
// The input is a deck: datagn reads its geometry section, then the command-card reader
// reads what follows. Every end must be an orderly stop (the stop exception), never a
// crash, an out-of-bounds access (the arrays are bounds-checked) or a hang. One array
// may take at most 80000 bytes, so a structure holds at most 10000 segments and patches
// and the quadratic connection check stays quick; larger requests end with the
// allocation message, as they would on a machine without the memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "qir42/common/array.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/common/units.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/input/card_reader.hpp"
#include "qir42/input/geometry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qir42;
    allocation_ceiling() = 80000;
    units().close_all();
    units().open_input_text(unit_numbers::deck, std::string(reinterpret_cast<const char*>(data), size));
    units().open_output_memory(unit_numbers::listing);
    ninfo.commentcount = 0;
    try {
        datagn();
        command_card card;
        for (int k = 0; k < 64; ++k) {
            readmn(unit_numbers::deck, card);
            if (card.mnemonic == "EN") break;
        }
    } catch (const stop_run&) {
        // An orderly end of the run.
    }
    units().close_all();
    return 0;
}
