// The allocation failure of the module operations: message on the listing, then stop.
#include "qir42/data/module_storage.hpp"

#include "qir42/common/edit_format.hpp"
#include "qir42/common/stop.hpp"

namespace qir42 {

void allocation_failed(std::string_view message) {
    write_line(unit_numbers::listing, message);
    stop();
}

}  // namespace qir42
