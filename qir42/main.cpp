// The qir42 executable: the external solver, one run per process.
#include "qir42/control/run.hpp"

int main() { return qir42::run(); }
