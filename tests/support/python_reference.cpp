#include "support/python_reference.h"

#include <cstdio>
#include <sstream>

#include "support/test_files.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace quorvane::testing {
#ifndef _WIN32
namespace {

std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace
#endif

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
  const std::string line =
      "/usr/bin/python3 " + shellQuoted(path) + " " + command + " " + shellQuoted(file) + " 2>&1";
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) {
    skipped = "cannot start /usr/bin/python3";
    return values;
  }
  std::string output;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  const int status = pclose(pipe);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == 3) {
    skipped = output;
    return values;
  }
  if (code != 0) {
    skipped = "failed: " + output;
    return values;
  }
  std::istringstream lines(output);
  std::string key;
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
