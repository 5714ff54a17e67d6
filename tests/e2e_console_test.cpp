// The console dialogue as a person at a console meets it: each prompt is on
// the screen before the program waits for its answer. Every answer is typed
// only once the text before it has been shown; a prompt kept back in a buffer
// while the program waits makes the dialogue time out.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/dialogue.h"
#include "tests/support/files.h"

namespace corvex::support {
namespace {

TEST(console_dialogue, each_prompt_is_shown_before_its_answer_is_awaited) {
  scratch_dir dir;
  const std::string example = read_file(CORVEX_SOURCE_DIR "/examples/kpr_snp.opt");
  ASSERT_FALSE(example.empty());
  ASSERT_TRUE(write_file(dir.file("kpr_snp.opt"), example));
  const run_result run =
      run_dialogue(CORVEX_SERIES_BIN, dir.path(),
                   {{" what variable?\r\n", "7\n"},
                    {" variable 7 requested\r\n what sediment variable?\r\n", "3\n"}});
  EXPECT_EQ(run.abnormal, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            " what variable?\r\n variable 7 requested\r\n what sediment variable?\r\n"
            " sediment variable 3 requested\r\n 365.\r\n 366.\r\n 367.\r\n");
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace corvex::support
