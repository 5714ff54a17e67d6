#include "tools/numconv_probe/probe.h"

// Not built yet.
int probe_fixed(int, char**) { return 2; }
int probe_exp(int, char**) { return 2; }
int probe_free(int, char**) { return 2; }
