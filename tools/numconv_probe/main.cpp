/*
 * Looks up the first argument in a table of probe modes and returns the chosen mode's exit status;
 * a missing or unknown name prints the usage and returns 2.
 */
#include <cstdio>
#include <cstring>

#include "tools/numconv_probe/probe.h"

namespace {

struct probe_mode {
  const char* name;
  int (*run)(int argc, char** argv);
};

constexpr probe_mode modes[] = {
    {"parse", probe_parse},
    {"fixed", probe_fixed},
    {"exp", probe_exp},
    {"free", probe_free},
};

int usage() {
  std::fputs("usage: numconv parse | fixed D | exp D | free  (lines on standard input)\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  for (const probe_mode& mode : modes) {
    // The mode sees only what follows its name, so `fixed 3` arrives there as argc 1.
    if (std::strcmp(argv[1], mode.name) == 0) return mode.run(argc - 2, argv + 2);
  }
  return usage();
}
