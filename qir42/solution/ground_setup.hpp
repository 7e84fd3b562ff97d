// Ground and medium set-up per frequency: the wave numbers and impedances of the upper
// medium and the ground in gnd, and the FREQUENCY and ANTENNA ENVIRONMENT blocks of the
// listing. Free space, perfect ground and the reflection-coefficient ground; the
// Sommerfeld grounds (GN 2, GN 3) are not available in this version and stop with a
// clear line, as does a finite ground without permittivity and conductivity.
#pragma once

namespace qir42 {

void setgnd(double fmhz);

}  // namespace qir42
