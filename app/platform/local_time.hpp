#pragma once
// The local wall-clock time, for the dates printed in summaries and page footers. The
// printers take the time as an argument, so tests fix it; only the callers ask this.

#include <ctime>

namespace platform {

std::tm localTimeNow();

}  // namespace platform
