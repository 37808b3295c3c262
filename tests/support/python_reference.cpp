/*
 * Passes an input text to a Python script through a file in the caller's folder and parses what
 * the script prints into a map of numbers. On success skipped is left as it was, so the caller
 * should pass it in empty.
 */
#include "support/python_reference.h"

#include <sstream>

#include "support/reference_scripts.h"
#include "support/test_files.h"

namespace quorvane::testing {

bool havePython() {
#ifndef _WIN32
  return fileExists("/usr/bin/python3");
#else
  return false;
#endif
}

std::map<std::string, double> runPythonReference(const std::string& folder,
                                                 const std::string& script,
                                                 const std::string& command,
                                                 const std::string& input, std::string& skipped) {
  std::map<std::string, double> values;
#ifndef _WIN32
  const std::string file = folder + "/" + command + ".txt";
  writeFileBytes(file, input);
  const std::string path = std::string(QUORVANE_SOURCE_DIR) + "/tests/python/" + script;
  std::string output;
  // command also names the input file and reaches the shell unquoted, so it must be one plain
  // word. The error stream is folded into output so that Python's own messages reach skipped.
  const int code = runShellCommand(
      "/usr/bin/python3 " + shellQuoted(path) + " " + command + " " + shellQuoted(file) + " 2>&1",
      output);
  if (code == 3) {
    skipped = output;
    return values;
  }
  if (code != 0) {
    skipped = code == -1 && output.empty() ? "cannot start /usr/bin/python3" : "failed: " + output;
    return values;
  }
  std::istringstream lines(output);
  std::string key;
  // Reading stops at the first pair whose second word is not a number.
  double value;
  while (lines >> key >> value) values[key] = value;
#else
  (void)folder;
  (void)script;
  (void)command;
  (void)input;
  skipped = "the Windows build has no /usr/bin/python3";
#endif
  return values;
}

}  // namespace quorvane::testing
