// Running a program as a console dialogue: each answer is handed over only
// once the program has shown what it waits on, so a prompt that stays in a
// buffer while the program waits for input makes the dialogue time out.
#pragma once

#include <string>
#include <vector>

#include "tests/support/process.h"

namespace corvex::support {

struct dialogue_step {
  std::string wait_for;  // text that standard output must have shown so far, cumulatively
  std::string reply;     // then handed to standard input
};

// Runs `program` in the working directory `directory` and plays `steps` in
// order: for each, waits until everything written to standard output so far
// contains the step's `wait_for` (after the text matched by earlier steps),
// then writes its `reply`. After the last step standard input ends and the
// program is waited for. Everything takes at most `timeout_seconds`; on a
// time-out the program is killed and `abnormal` names the text never shown.
run_result run_dialogue(const std::string& program, const std::string& directory,
                        const std::vector<dialogue_step>& steps, int timeout_seconds = 60);

}  // namespace corvex::support
