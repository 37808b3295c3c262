/*
 * Gives tests their scratch folders and whole-file access, with many file system errors turned
 * into empty or false results instead of exceptions.
 */
#include "support/test_files.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace quorvane::testing {

std::string makeScratchFolder() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device entropy;
  // A name already taken costs one attempt and the next draws a new number. The bound ends the
  // search when no folder can be created at all.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    // create_directory fails on an existing folder, so two tests never share
    // one, whoever picks the same name first.
    std::filesystem::path folder = base / ("quorvane-test-" + std::to_string(entropy()));
    std::error_code error;
    if (std::filesystem::create_directory(folder, error)) return folder.string();
  }
  return std::string();
}

void removeTree(const std::string& path) {
  std::error_code ignored;
  // The empty text is what makeScratchFolder returns on failure.
  if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

std::string readFileBytes(const std::string& path) {
  // Without binary mode, Windows would turn CR LF into LF on reading.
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

std::set<std::string> filesIn(const std::string& folder) {
  std::set<std::string> names;
  std::error_code unreadable;
  // On an error this constructor gives the end iterator, so the loop body does not run.
  for (const auto& entry : std::filesystem::directory_iterator(folder, unreadable)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

}  // namespace quorvane::testing
