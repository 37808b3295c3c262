// Fuzz target: one whole run in process, on arbitrary data and arbitrary
// answers, with the in-memory platform standing in for the files, the
// console and the clock.
//
// The input is split at its first NUL byte: the bytes before it are the data
// file, the bytes after it the answers that follow the data-file answer
// (which is always the data file's name, so that every input reaches the
// intake). Without a NUL byte the whole input is data and the answers are
// empty. A run must end with a documented exit status, never write to its
// data file, claim success only when it succeeded, and make only the files
// its answers ask for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "io/exit_status.h"
#include "run/run.h"
#include "support/fake_platform.h"

namespace {

using quorvane::testing::FakePlatform;

// A run with statistics costs time in the square of the persons named; the
// words in the data bound that number, so inputs with more than 300 words
// are skipped: they would trip the per-input timeout without showing more.
constexpr std::size_t kMaxWords = 300;
constexpr std::size_t kMaxInputSize = 1 << 16;

void require(bool condition) {
  if (!condition) std::abort();
}

std::size_t wordCount(const std::string& data) {
  std::size_t words = 0;
  bool inWord = false;
  for (char c : data) {
    bool separator = static_cast<unsigned char>(c) <= 32;
    if (!separator && !inWord) ++words;
    inWord = !separator;
  }
  return words;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size > kMaxInputSize) return 0;
  const std::string input(reinterpret_cast<const char*>(bytes), size);
  const std::size_t nul = input.find('\0');
  const std::string data = input.substr(0, nul);
  const std::string answers = nul == std::string::npos ? std::string() : input.substr(nul + 1);
  if (wordCount(data) > kMaxWords) return 0;

  FakePlatform platform;
  platform.files["f.dat"] = data;
  platform.input = "f.dat\n" + answers;
  int status = -1;
  { status = quorvane::runQuorvane(platform); }
  const std::string& out = platform.output;
  require(platform.files["f.dat"] == data);
  // UTF-16 data is refused at every answer; the input ends there.
  if (data.rfind("\xFF\xFE", 0) == 0 || data.rfind("\xFE\xFF", 0) == 0) {
    require(status == quorvane::kExitNoData && platform.files.size() == 1);
    require(contains(
        out, "CANNOT OPEN DATA FILE: f.dat (UTF-16 text: save it as UTF-8 or ANSI text)\n"));
    return 0;
  }
  require(status == quorvane::kExitSuccess || status == quorvane::kExitIncomplete);
  const bool success = contains(out, "\n                       OUTPUT FILES HAVE BEEN CREATED\n");
  const bool failure =
      contains(out, "\n                       NOT ALL OUTPUT FILES COULD BE WRITTEN - SEE ABOVE\n");
  // Nothing fails on this platform, so every run that reaches its end screen
  // succeeds; only the roster's capacity can stop it early.
  require(!failure);
  if (status == quorvane::kExitSuccess) {
    require(success);
  } else {
    require(contains(out, "TOO MANY PERSONS: f.dat NAMES MORE THAN 20000\n"));
  }
  // The data file, the main report, and at most the six other result files.
  require(platform.files.size() >= 2 && platform.files.size() <= 8);
  for (const auto& [name, content] : platform.files) {
    require(name == "f.dat" || name.rfind("f_", 0) == 0);
  }
  return 0;
}
