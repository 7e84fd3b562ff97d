// The reference structure solved by the double build.
#define QIR2C_EXTENDED 0
#include "solve_in_build.inc"
