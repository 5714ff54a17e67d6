#include "tools/numconv_probe/probe.h"

int probe_parse(int, char**) { return 2; }  // not built yet
