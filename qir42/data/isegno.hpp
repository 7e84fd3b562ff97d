// isegno: the segment numbers of the structure by tag, for the geometry section, the
// command cards and the coupling calculation alike.
#pragma once

namespace qir42 {

// The number of the ipos-th segment with tag itag (itag 0: ipos itself, within 1..n).
int isegno(int itag, int ipos);

}  // namespace qir42
