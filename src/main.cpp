// The quorvane program: without arguments one dialogue on the system's
// console; with arguments what the command line asks for (a batch run, the
// data check, --help or --version).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "commands/after_groups.h"
#include "commands/batch_run.h"
#include "commands/command_line.h"
#include "run/exit_status.h"
#include "run/run.h"
#include "run/version.h"
#include "text/text.h"

namespace {

// What a command that prints to standard output returns: lost output (a
// full disk, a closed pipe) is a failure, told on standard error.
int afterStandardOutput(quorvane::Platform& platform, int status) {
  const std::string loss = platform.standardOutputLoss();
  if (loss.empty()) return status;
  platform.writeStandardError("quorvane: cannot write standard output (" + loss + ")\n");
  return std::max(status, static_cast<int>(quorvane::kExitIncomplete));
}

}  // namespace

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
      return afterStandardOutput(*platform, quorvane::kExitSuccess);
    case quorvane::CommandKind::Version:
      platform->writeStandardOutput("quorvane " + std::string(quorvane::programVersion()) + "\n");
      return afterStandardOutput(*platform, quorvane::kExitSuccess);
    case quorvane::CommandKind::Batch:
      return quorvane::runBatch(*platform, command.options);
    case quorvane::CommandKind::Check:
      return afterStandardOutput(*platform, quorvane::runDataChecks(*platform, command.options));
    case quorvane::CommandKind::Compare:
      return quorvane::runCompare(*platform, command.options);
    case quorvane::CommandKind::UsageError:
      break;
  }
  platform->writeStandardError("quorvane: " + quorvane::escapeControls(command.message) + "\n");
  return quorvane::kExitUsage;
}
