// Scratch directories and whole-file access for tests.
#pragma once

#include <string>

namespace corvex::support {

// A fresh, empty directory, removed with everything in it when the record goes
// out of scope. It lies in a directory of the test program's own under the
// system's temporary folder, which goes when the program's tests end, with
// whatever a death test's process left there. A death test that runs the test
// again in a new process (always so on Windows) gets the directory its parent
// made, and leaves it to the parent.
class scratch_dir {
 public:
  scratch_dir();
  ~scratch_dir();
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` inside the directory.
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  std::string key_;       // the environment variable that publishes path_
  bool adopted_ = false;  // made by the parent process of a death test
};

// The bytes of a file, exactly; empty when it cannot be read.
std::string read_file(const std::string& path);

// Replaces the file's contents with `bytes`; false on failure.
bool write_file(const std::string& path, const std::string& bytes);

// True when something (file, directory, link) exists at `path`.
bool path_exists(const std::string& path);

}  // namespace corvex::support
