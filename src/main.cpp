// The quorvane program: answers --help and --version, refuses any other
// argument, and otherwise runs one dialogue on the system's console.
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "run/exit_status.h"
#include "run/run.h"
#include "run/version.h"
#include "text/platform.h"

namespace {

constexpr std::string_view kUsage =
    "usage: quorvane [--help | --version]\n"
    "\n"
    "quorvane reads a social-cognitive-map data file (one group of classmates\n"
    "per line), counts nominations and co-occurrences, tests every pair of\n"
    "persons for a significant association and writes its result files next to\n"
    "the data file.\n"
    "\n"
    "It takes no arguments: it asks its questions on the console (data file,\n"
    "statistics yes or no, criterion E or Z, level 1, 2 or 5, co-occurrence\n"
    "matrices yes or no) and ends on a screen that waits for the key q.\n"
    "To script it, pipe the answers, one per line, for example:\n"
    "  printf 'class4b.dat\\ny\\ne\\n5\\ny\\nq\\n' | quorvane\n"
    "\n"
    "Exit status: 0 every output file was written; 1 some output file could\n"
    "not be written, the data file could not be read to its end, or it names\n"
    "too many persons; 2 no data file could be opened before the input ended,\n"
    "or a wrong argument.\n";

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<quorvane::Platform> platform = quorvane::makeSystemPlatform();
  if (argc > 1) {
    std::string_view argument = argv[1];
    if (argc == 2 && argument == "--help") {
      platform->writeStandardOutput(kUsage);
      return quorvane::kExitSuccess;
    }
    if (argc == 2 && argument == "--version") {
      platform->writeStandardOutput("quorvane " + std::string(quorvane::programVersion()) + "\n");
      return quorvane::kExitSuccess;
    }
    std::string message = "quorvane: unknown argument '" + std::string(argument) +
                          "' (the program asks its questions on the console; try --help)\n";
    platform->writeStandardError(message);
    return quorvane::kExitUsage;
  }
  return quorvane::runQuorvane(*platform);
}
