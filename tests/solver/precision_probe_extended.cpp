// The extended build's probe.
#define QIR2C_EXTENDED 1
#define PROBE_ENTRY run_extended
#include "precision_probe_impl.inc"
