// Unit 20: the numerical Green's function file. It is connected when the file has been
// written (WG) or read (GF) and stays connected until the run ends, so that the ground
// reader can take the file's ground section from where the NGF reader stands.
#pragma once

#include <memory>

#include "qir42/common/record_file.hpp"

namespace qir42 {

inline std::unique_ptr<sequential_file>& ngf_unit() {
    static std::unique_ptr<sequential_file> file;
    return file;
}

}  // namespace qir42
