#include "run/failure_lines.h"

#include "intake/population.h"
#include "run/exit_status.h"

namespace quorvane {

std::string cannotOpenDataFileLine(const std::string& name, const std::string& reason) {
  return "CANNOT OPEN DATA FILE: " + name + " (" + reason + ")";
}

std::string cannotReadDataFileLine(const std::string& name, const std::string& reason) {
  return "CANNOT READ DATA FILE: " + name + " (" + reason + ")";
}

std::string tooManyPersonsLine(const std::string& name) {
  return "TOO MANY PERSONS: " + name + " NAMES MORE THAN " + std::to_string(kMaxPersons);
}

std::string notEnoughMemoryLine(const std::string& dataFileName) {
  return "NOT ENOUGH MEMORY: " + dataFileName + " NEEDS MORE MEMORY THAN THIS MACHINE HAS";
}

std::string programErrorText(const std::string& message) {
  return "quorvane: " + message + "\n";
}

int usageError(Platform& platform, const std::string& message) {
  platform.writeStandardError(programErrorText(message));
  return kExitUsage;
}

}  // namespace quorvane
