#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

namespace corvex::support {

namespace {

// The folder of the scratch directories: CORVEX_TEST_TMPDIR when set, else
// the system's temporary folder. The first lets a test watch a folder of its
// own without moving what else uses the temporary folder (Wine keeps its
// server there).
std::string temporary_folder() {
  for (const char* name : {"CORVEX_TEST_TMPDIR", "TMPDIR"}) {
    const char* folder = std::getenv(name);
    if (folder != nullptr && *folder != '\0') return folder;
  }
  return "/tmp";
}

// Writable again, so that removing a tree with read-only entries works for any user.
void make_writable(const std::filesystem::path& root) {
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_symlink(ec)) continue;
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ec);
  }
}

// The environment variable that names the n-th directory of the running test.
// A death test's process inherits the environment of its parent, which runs
// the same test and so makes its directories under the same names.
std::string publication_key() {
  static const ::testing::TestInfo* test = nullptr;
  static int count = 0;
  const ::testing::TestInfo* now = ::testing::UnitTest::GetInstance()->current_test_info();
  if (now != test) {
    test = now;
    count = 0;
  }
  const std::string name =
      now == nullptr ? std::string() : std::string(now->test_suite_name()) + "." + now->name();
  return "CORVEX_SCRATCH_" + std::to_string(std::hash<std::string>{}(name)) + "_" +
         std::to_string(count++);
}

void publish(const std::string& key, const std::string& value) {
#ifdef _WIN32
  _putenv((key + "=" + value).c_str());  // "KEY=" removes the variable
#else
  if (value.empty()) {
    unsetenv(key.c_str());
  } else {
    setenv(key.c_str(), value.c_str(), 1);
  }
#endif
}

// The directory that the parent process published under `key`, if it still exists.
std::string published(const std::string& key) {
  const char* value = std::getenv(key.c_str());
  if (value == nullptr || *value == '\0') return {};
  std::error_code ec;
  return std::filesystem::is_directory(value, ec) ? value : std::string();
}

// A fresh directory `prefix` and a random number under `parent`; empty when
// none can be made. Created atomically: parallel test processes never share one.
std::string fresh_directory(const std::string& parent, const std::string& prefix) {
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate =
        parent + "/" + prefix + std::to_string(entropy()) + std::to_string(entropy());
    std::error_code ec;
    if (std::filesystem::create_directory(candidate, ec) && !ec) return candidate;
  }
  return {};
}

void remove_tree(const std::string& path) {
  make_writable(path);
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

// Every scratch directory of a test program lies in one directory of the
// program's own, made before its first test and removed with everything in it
// after its last. A death test's process that ends by a fatal stop never
// removes the directories it made; they go with this one. A death test that
// runs the program again in a new process finds the directory through the
// environment and leaves it to its parent.
class scratch_root : public ::testing::Environment {
 public:
  void SetUp() override { path(); }
  void TearDown() override {
    if (!owned_) return;
    remove_tree(path_);
    publish(key, "");
    path_.clear();
    owned_ = false;
  }

  // The directory, made (or found in the environment) on first use.
  const std::string& path() {
    if (path_.empty()) {
      path_ = published(key);
      if (path_.empty()) {
        path_ = fresh_directory(temporary_folder(), "corvex-test-");
        owned_ = !path_.empty();
        if (owned_) publish(key, path_);
      }
    }
    return path_;
  }

 private:
  static constexpr const char* key = "CORVEX_SCRATCH_ROOT";
  std::string path_;
  bool owned_ = false;
};

// Owned by GoogleTest, which sets it up before the first test and tears it
// down after the last.
scratch_root* const root =
    static_cast<scratch_root*>(::testing::AddGlobalTestEnvironment(new scratch_root));

}  // namespace

scratch_dir::scratch_dir() : key_(publication_key()) {
  path_ = published(key_);
  adopted_ = !path_.empty();
  if (adopted_) return;
  if (!root->path().empty()) path_ = fresh_directory(root->path(), "dir-");
  if (!path_.empty()) publish(key_, path_);
}

scratch_dir::~scratch_dir() {
  if (path_.empty() || adopted_) return;
  publish(key_, "");
  remove_tree(path_);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool path_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace corvex::support
