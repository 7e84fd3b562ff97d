#pragma once
// CPU time of the process, shared by both solver builds.

namespace qir2c {

// CPU time used by the process so far (user plus system), in milliseconds.
double cpu_msec();

}  // namespace qir2c
