// The reference structure solved by the extended build.
#define QIR2C_EXTENDED 1
#include "solve_in_build.inc"
