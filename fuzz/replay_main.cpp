// Replays fuzz inputs outside the fuzzer: each file named on the command line,
// or each file in a directory named there, is handed to the fuzz target in a
// process of its own, since a fatal stop of the program ends that process.
// An input passes when its process ends with status 0 or 2 (a fatal stop);
// any other status or a signal is a failure.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<std::string> input_files(int argc, char** argv) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (fs::is_directory(argv[i])) {
      for (const fs::directory_entry& entry : fs::directory_iterator(argv[i]))
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    } else {
      files.emplace_back(argv[i]);
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

[[noreturn]] void replay_in_child(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  std::fflush(nullptr);
  _exit(0);
}

// True when the input's process ended as the program may end.
bool replay(const std::string& path) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) replay_in_child(path);
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  if (WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 2)) return true;
  if (WIFEXITED(status)) {
    std::printf("FAILED %s: exit status %d\n", path.c_str(), WEXITSTATUS(status));
  } else {
    std::printf("FAILED %s: signal %d\n", path.c_str(), WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> files = input_files(argc, argv);
  if (files.empty()) {
    std::printf("no inputs to replay\n");
    return 1;
  }
  // The children's scratch directories go into one directory removed at the end.
  std::string scratch = (fs::temp_directory_path() / "corvex_replay_XXXXXX").string();
  if (mkdtemp(scratch.data()) == nullptr) return 1;
  setenv("TMPDIR", scratch.c_str(), 1);
  int failed = 0;
  for (const std::string& file : files)
    if (!replay(file)) ++failed;
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  std::printf("%zu inputs replayed, %d failed\n", files.size(), failed);
  return failed == 0 ? 0 : 1;
}
