// The quorvane program: without arguments one dialogue on the system's
// console; with arguments what the command line asks for (a batch run, the
// data check, --help or --version).
#include <memory>
#include <string>
#include <vector>

#include "run/batch_run.h"
#include "run/command_line.h"
#include "run/exit_status.h"
#include "run/run.h"
#include "run/version.h"

int main(int argc, char** argv) {
  std::unique_ptr<quorvane::Platform> platform = quorvane::makeSystemPlatform();
  if (argc <= 1) return quorvane::runQuorvane(*platform);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const quorvane::CommandLine command = quorvane::parseCommandLine(arguments);
  switch (command.kind) {
    case quorvane::CommandKind::Dialogue:
      return quorvane::runQuorvane(*platform);
    case quorvane::CommandKind::Help:
      platform->writeStandardOutput(quorvane::usageText());
      return quorvane::kExitSuccess;
    case quorvane::CommandKind::Version:
      platform->writeStandardOutput("quorvane " + std::string(quorvane::programVersion()) + "\n");
      return quorvane::kExitSuccess;
    case quorvane::CommandKind::Batch:
      return quorvane::runBatch(*platform, command.options);
    case quorvane::CommandKind::Check:
      return quorvane::runDataChecks(*platform, command.options);
    case quorvane::CommandKind::UsageError:
      break;
  }
  platform->writeStandardError("quorvane: " + command.message + "\n");
  return quorvane::kExitUsage;
}
