#include "support/reference_scripts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "support/test_files.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace quorvane::testing {

std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  // A single quote cannot be escaped between single quotes, so it ends the quoted text, adds an
  // escaped quote and starts again.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

int runShellCommand(const std::string& command, std::string& output) {
#ifndef _WIN32
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  // pclose waits for the command and gives a wait status, from which the exit code must be
  // extracted.
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#else
  (void)command;
  (void)output;
  return -1;
#endif
}

int shellStatus(const std::string& command) {
#ifndef _WIN32
  const int status = std::system(command.c_str());
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
#else
  (void)command;
  return -1;
#endif
}

int writeGeneratedSample(const std::string& arguments, const std::string& path,
                         std::string* output) {
  const std::string generator = std::string(QUORVANE_SOURCE_DIR) + "/bench/generate_sample.py";
  std::string printed;
  const int status = runShellCommand("/usr/bin/python3 " + shellQuoted(generator) + " " +
                                         arguments + " " + shellQuoted(path) + " 2>&1",
                                     printed);
  if (output != nullptr) *output += printed;
  return status;
}

std::string generatedSample(const std::string& arguments, const std::string& path) {
  if (writeGeneratedSample(arguments, path) != 0) return std::string();
  std::string data = readFileBytes(path);
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return data;
}

std::map<std::string, double> pythonReference(const std::string& script, const std::string& folder,
                                              const std::string& command, const std::string& input,
                                              std::string& skipped) {
  std::map<std::string, double> values;
  const std::string file = folder + "/" + command + ".txt";
  writeFileBytes(file, input);
  std::string output;
  const int status = runShellCommand(
      "/usr/bin/python3 " + shellQuoted(script) + " " + command + " " + shellQuoted(file) + " 2>&1",
      output);
  if (status == 3) {
    skipped = output;
    return values;
  }
  EXPECT_EQ(status, 0) << output;
  std::istringstream lines(output);
  std::string key;
  double value;
  while (lines >> key >> value) values[key] = value;
  return values;
}

}  // namespace quorvane::testing
