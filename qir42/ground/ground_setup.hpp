// Ground and medium set-up per frequency: the wave numbers and impedances of the upper
// medium and the ground in gnd, and the FREQUENCY and ANTENNA ENVIRONMENT blocks of the
// listing. Free space, perfect ground, the reflection-coefficient ground, the GN 2
// Sommerfeld ground (its tables through gn2_setgnd) and the GN 3 two half-spaces (their
// table file through gndino3); a finite ground without permittivity and conductivity
// stops with a clear line.
#pragma once

namespace qir42 {

void setgnd(double fmhz);

}  // namespace qir42
