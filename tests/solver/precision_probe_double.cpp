// The double build's probe.
#define QIR2C_EXTENDED 0
#define PROBE_ENTRY run_double
#include "precision_probe_impl.inc"
