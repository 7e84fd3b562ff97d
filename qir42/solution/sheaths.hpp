// Insulating sheaths of the IS table: per frequency every entry sets the outer radius
// (brins) and complex relative permittivity (ceins) of the segments it covers, which
// the segment wave numbers, the matrix fill and the EX type 5 source read; prints the
// WIRE SHEATH PARAMETERS table and warns when entries overlap.
#pragma once

namespace qir42 {

// omega: angular frequency in rad/s.
void inset(double omega);

}  // namespace qir42
