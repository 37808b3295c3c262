// Whole files and scratch folders for tests, on every build: a fresh folder
// per test, removed with everything in it afterwards, and byte-exact reads
// and writes of whole files.
#pragma once

#include <set>
#include <string>

namespace quorvane::testing {

// A fresh, empty folder under the system's temporary folder, or the empty
// text if none could be made.
std::string makeScratchFolder();
// Removes the folder and everything in it; an empty path does nothing.
void removeTree(const std::string& path);

// A scratch folder for one test (or one case of it), made fresh and removed
// with everything in it when it goes; path is empty if none could be made.
struct ScratchFolder {
  std::string path = makeScratchFolder();
  ScratchFolder() = default;
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() { removeTree(path); }
};

// The file's bytes, or the empty text if it cannot be read.
std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);
// The names of the entries of a folder (none if it cannot be read).
std::set<std::string> filesIn(const std::string& folder);

}  // namespace quorvane::testing
