// Ground and medium set-up per frequency: the wave numbers and impedances of the upper
// medium and the ground in gnd, and the FREQUENCY and ANTENNA ENVIRONMENT blocks of the
// listing. Free space, perfect ground, the reflection-coefficient ground and the GN2
// Sommerfeld ground (its tables through gn2_setgnd of qir42/fields); GN 3 is not
// available in this version and stops with a clear line, as does a finite ground without
// permittivity and conductivity.
#pragma once

namespace qir42 {

void setgnd(double fmhz);

}  // namespace qir42
