// The bundled example: the generator still writes it from the options the
// README gives, and a run with the answers 1 and 1 gives the committed tables,
// which the oracle renders from the values the generator wrote.
#include <gtest/gtest.h>

#include "tests/support/corvex_run.h"

namespace corvex::support {
namespace {

const std::string example_dir = std::string(CORVEX_SOURCE_DIR) + "/examples/";

// snapgen -o examples/kpr_snp.opt --blocks 3 --seed 2026 --first-day-tenths 3650
//         --day-step-tenths 10
snapgen::options example_options() {
  snapgen::options opts;
  opts.blocks = 3;
  opts.seed = 2026;
  opts.first_day_tenths = 3650;
  opts.day_step_tenths = 10;
  return opts;
}

TEST(Example, GeneratorReproducesTheSnapshotFile) {
  EXPECT_EQ(snapgen::generate(example_options()), read_file(example_dir + snapshot_name));
}

TEST(Example, RunGivesTheCommittedTables) {
  const generated_case c = generated(example_options(), 1, 1);
  EXPECT_EQ(read_file(example_dir + water_name), c.expected.water);
  EXPECT_EQ(read_file(example_dir + sediment_name), c.expected.sediment);
  scratch_dir dir;
  expect_run(run_corvex(dir, read_file(example_dir + snapshot_name), "1\n1\n"), c.expected, "", 0);
}

}  // namespace
}  // namespace corvex::support
