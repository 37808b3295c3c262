// The parts of the binary runner that do not start the Linux binary, for the
// Windows build: scratch folders and whole-file reads and writes, so that
// in-process tests which use them run on Windows too. Starting quorvane.exe
// is windows_end_to_end_test.cpp's; the clock of a child cannot be frozen
// there. Built only for Windows.
#ifdef _WIN32

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <windows.h>

#include "support/binary_runner.h"

namespace quorvane::testing {

bool canFreezeClock() { return false; }

std::string makeScratchFolder() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    std::filesystem::path folder =
        base / ("quorvane-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(GetTickCount64()) + "-" + std::to_string(attempt));
    std::error_code error;
    if (std::filesystem::create_directory(folder, error)) return folder.string();
  }
  return std::string();
}

void removeTree(const std::string& path) {
  std::error_code ignored;
  if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

std::string readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool fileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

}  // namespace quorvane::testing

#endif  // _WIN32
