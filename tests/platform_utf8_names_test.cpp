// UTF-8 names and arguments, as corvex_export asks for them: a folder and
// files whose names lie outside any ANSI code page are made, written, read,
// queried, renamed and deleted through the platform calls, and the names on
// disk, read back through the C++ library's own path conversion, are exactly
// the ones given; the program's arguments come back as UTF-8; on Windows a
// name that is not UTF-8 is refused, and UTF-8 text written to a console
// shows there as its characters.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/platform.h"
#include "tests/support/files.h"
#include "tests/support/process.h"

#ifdef _WIN32
#include "tests/support/start_windows.h"
#endif

namespace corvex {
namespace {

const std::string folder = "\xE6\xB0\xB4\xE8\xB4\xA8_\xCE\xA9";  // water quality, omega
const std::string file_name = "run_\xCE\xA9.opt";
// A character outside the Basic Multilingual Plane: two UTF-16 units.
const std::string renamed = "r\xC3\xA4ume \xF0\x9F\x8C\x8A.opt";

std::filesystem::path utf8_path(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The names in a directory, as UTF-8, by the C++ library's own conversion.
std::vector<std::string> entries(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(utf8_path(directory))) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  return names;
}

std::string read_all(const std::string& path) {
  const os_handle h = os_open(path.c_str(), OS_ACCESS_READ, OS_OPEN_EXISTING);
  EXPECT_NE(h, invalid_os_handle) << path;
  if (h == invalid_os_handle) return "";
  std::string text;
  char buffer[256];
  for (std::int64_t n; (n = os_read(h, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  os_close(h);
  return text;
}

TEST(Utf8Names, FolderAndFilesOfAnyName) {
  os_use_utf8();
  support::scratch_dir dir;
  const std::string inside = dir.file(folder);
  ASSERT_TRUE(os_make_directory(inside.c_str()));
  EXPECT_TRUE(os_make_directory(inside.c_str()));  // already a directory
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{folder});

  const std::string path = inside + "/" + file_name;
  const os_handle h = os_open(path.c_str(), OS_ACCESS_WRITE, OS_CREATE_NEW);
  ASSERT_NE(h, invalid_os_handle);
  EXPECT_EQ(os_write(h, "365.0\n", 6), 6);
  EXPECT_TRUE(os_close(h));
  EXPECT_EQ(entries(inside), std::vector<std::string>{file_name});
  EXPECT_EQ(os_read_only(path.c_str()), 0);
  EXPECT_EQ(read_all(path), "365.0\n");

  const std::string moved = inside + "/" + renamed;
  EXPECT_TRUE(os_rename(path.c_str(), moved.c_str()));
  EXPECT_EQ(entries(inside), std::vector<std::string>{renamed});
  EXPECT_EQ(read_all(moved), "365.0\n");
  EXPECT_TRUE(os_delete(moved.c_str()));
  EXPECT_TRUE(entries(inside).empty());
  EXPECT_EQ(os_read_only(moved.c_str()), -1);
  EXPECT_EQ(os_open(moved.c_str(), OS_ACCESS_READ, OS_OPEN_EXISTING), invalid_os_handle);
}

#ifdef _WIN32
TEST(Utf8Names, NameThatIsNotUtf8IsRefused) {
  os_use_utf8();
  support::scratch_dir dir;
  const std::string bad = dir.file("caf\xE9.opt");
  EXPECT_EQ(os_open(bad.c_str(), OS_ACCESS_WRITE, OS_CREATE_ALWAYS), invalid_os_handle);
  EXPECT_EQ(os_last_error(), ERROR_NO_UNICODE_TRANSLATION);
  EXPECT_FALSE(os_make_directory(bad.c_str()));
  EXPECT_TRUE(entries(dir.path()).empty());
  char text[256];
  os_error_text(ERROR_FILE_NOT_FOUND, text, sizeof text);
  EXPECT_GT(std::strlen(text), 0u);
}

// Text written in pieces that cut its characters, and a byte that is not
// UTF-8, shows on the console as its characters; read back from the
// console's screen. Needs a console: tests/support/on-terminal gives one.
TEST(Utf8Console, TextShowsAsItsCharacters) {
  const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO start{};
  if (!GetConsoleScreenBufferInfo(console, &start)) {
    if (std::getenv("CORVEX_EXPECT_CONSOLE") != nullptr) FAIL() << "standard output is no console";
    GTEST_SKIP() << "standard output is no console";
  }
  os_use_utf8();
  const os_handle out = os_std_handle(OS_STDOUT);
  const char* pieces[] = {"[\xE6\xB0", "\xB4\xE8\xB4\xA8_\xCE", "\xA9\xFF]"};
  for (const char* piece : pieces) {
    EXPECT_EQ(os_write(out, piece, std::strlen(piece)),
              static_cast<std::int64_t>(std::strlen(piece)));
  }
  const std::wstring expected = L"[\u6C34\u8D28_\u03A9\uFFFD]";
  std::wstring shown(expected.size(), L' ');
  DWORD read = 0;
  ASSERT_TRUE(ReadConsoleOutputCharacterW(console, shown.data(), static_cast<DWORD>(shown.size()),
                                          start.dwCursorPosition, &read));
  EXPECT_EQ(shown, expected);
  os_write_stderr("\n", 1);
}
#endif

// The arguments a child run of this program is given, as it reports them.
const std::vector<std::string> child_arguments = {folder, "a b", "quote\"d", renamed};

std::string hex(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
    text += digits;
  }
  return text;
}

// Run as a child (CORVEX_REPORT_ARGUMENTS set): prints each argument as
// "argument:HEX" on standard output.
TEST(Utf8Arguments, Child) {
  if (std::getenv("CORVEX_REPORT_ARGUMENTS") == nullptr) GTEST_SKIP() << "run as a child only";
  const std::vector<std::string> given = ::testing::internal::GetArgvs();
  std::vector<char*> argv;
  for (const std::string& a : given) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int argc = static_cast<int>(given.size());
  os_use_utf8();
  char** arguments = os_utf8_arguments(&argc, argv.data());
  for (int i = 0; i < argc; ++i) std::printf("argument:%s\n", hex(arguments[i]).c_str());
  std::fflush(stdout);
}

#ifdef _WIN32
// Runs this program with `args` through the system's wide call, so that
// they reach it as UTF-16; returns its standard output.
std::string run_self(const std::vector<std::string>& args) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring line = L"\"" + std::wstring(self) + L"\"";
  for (const std::string& a : args) {
    std::wstring wide(a.size() + 1, L'\0');
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, a.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(n - 1));
    std::wstring quoted;
    for (wchar_t c : wide) quoted += c == L'"' ? std::wstring(L"\\\"") : std::wstring(1, c);
    line += L" \"" + quoted + L"\"";
  }
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return "";
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process{};
  SetEnvironmentVariableW(L"CORVEX_REPORT_ARGUMENTS", L"1");
  const bool started = CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process) != 0;
  SetEnvironmentVariableW(L"CORVEX_REPORT_ARGUMENTS", nullptr);
  CloseHandle(write_end);
  std::string out;
  char chunk[4096];
  DWORD n = 0;
  while (started && ReadFile(read_end, chunk, sizeof chunk, &n, nullptr) && n > 0)
    out.append(chunk, n);
  CloseHandle(read_end);
  if (started) {
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  return out;
}
#else
std::string run_self(const std::vector<std::string>& args) {
  support::scratch_dir dir;
  setenv("CORVEX_REPORT_ARGUMENTS", "1", 1);
  const support::run_result run = support::run_program(
      std::filesystem::read_symlink("/proc/self/exe").string(), args, dir.path(), "");
  unsetenv("CORVEX_REPORT_ARGUMENTS");
  return run.out;
}
#endif

TEST(Utf8Arguments, ComeBackAsUtf8) {
  std::vector<std::string> args = {"--gtest_filter=Utf8Arguments.Child"};
  args.insert(args.end(), child_arguments.begin(), child_arguments.end());
  std::string out = run_self(args);
  std::erase(out, '\r');  // a Windows program's text output ends its lines with CR LF
  std::string expected;
  for (const std::string& a : args) expected += "argument:" + hex(a) + "\n";
  EXPECT_NE(out.find(expected), std::string::npos) << out;
}

}  // namespace
}  // namespace corvex
