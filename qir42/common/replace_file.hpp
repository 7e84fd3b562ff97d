// Writing a whole record file so that no reader ever meets half of it: the records go to
// a temporary name in the same directory, which is renamed over the final name only when
// every record was written and flushed. A failed or interrupted write leaves whatever
// stood under the final name as it was and removes the temporary file.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "qir42/common/record_file.hpp"

namespace qir42 {

// Runs write on a new file under a temporary name beside path and renames that file over
// path when write returns true. Returns the file, still open and positioned after its
// last record, or null when the file could not be made, write failed or the rename
// failed. An exception from write removes the temporary file and passes on.
std::unique_ptr<sequential_file> replace_file(const std::string& path,
                                              const std::function<bool(sequential_file&)>& write);

}  // namespace qir42
