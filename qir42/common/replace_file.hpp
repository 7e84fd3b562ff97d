// Writing a whole record file so that no reader ever meets half of it: the records go to
// a new file of a unique name in the target's directory (created exclusively, never
// through a link), which is renamed over the final name only when every record was
// written and flushed and the name still holds the file this run made. A failed or
// interrupted write leaves whatever stood under the final name as it was and removes
// the temporary file.
//
// A file that exists under the final name is replaced only when this user may write it,
// and never when it is the run's deck or listing: a rename would get round the
// protection a read-only file has.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "qir42/common/record_file.hpp"

namespace qir42 {

// Runs write on a new temporary file beside path and renames it over path when write
// returns true. Returns the file, still open and positioned after its last record, or
// null when the target may not be replaced (the reason goes to standard error), the file
// could not be made, write failed or the rename failed. An exception from write removes
// the temporary file and passes on.
std::unique_ptr<sequential_file> replace_file(const std::string& path,
                                              const std::function<bool(sequential_file&)>& write);

}  // namespace qir42
