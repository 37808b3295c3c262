#include "io/failure_lines.h"

#include "io/exit_status.h"
#include "text/text.h"

namespace quorvane {

std::string cannotOpenDataFileLine(const std::string& name, const std::string& reason) {
  return escapeControls("CANNOT OPEN DATA FILE: " + name + " (" + reason + ")");
}

std::string cannotReadDataFileLine(const std::string& name, const std::string& reason) {
  return escapeControls("CANNOT READ DATA FILE: " + name + " (" + reason + ")");
}

std::string tooManyPersonsLine(const std::string& name, std::int64_t most) {
  return escapeControls("TOO MANY PERSONS: " + name + " NAMES MORE THAN " + std::to_string(most));
}

std::string notEnoughMemoryLine(const std::string& dataFileName, std::uint64_t addressSpaceLimit) {
  if (addressSpaceLimit == 0) {
    return escapeControls("NOT ENOUGH MEMORY: " + dataFileName +
                          " NEEDS MORE MEMORY THAN THIS MACHINE HAS");
  }
  // ulimit -v counts in units of 1024 bytes; its figure over 1000 is what a
  // user who typed it calls megabytes.
  const std::uint64_t kilobytes = addressSpaceLimit / 1024;
  return escapeControls("NOT ENOUGH MEMORY: " + dataFileName +
                        " NEEDS MORE MEMORY THAN THE ADDRESS-SPACE LIMIT OF " +
                        std::to_string(kilobytes / 1000) + " MB ALLOWS (ulimit -v " +
                        std::to_string(kilobytes) + ")");
}

std::string programErrorText(const std::string& message) {
  return "quorvane: " + escapeControls(message) + "\n";
}

int usageError(Platform& platform, const std::string& message) {
  platform.writeStandardError(programErrorText(message));
  return kExitUsage;
}

}  // namespace quorvane
