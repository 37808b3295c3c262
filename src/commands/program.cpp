#include "commands/program.h"

#include <algorithm>

#include "commands/after_groups.h"
#include "commands/batch_run.h"
#include "commands/command_line.h"
#include "commands/version.h"
#include "io/exit_status.h"
#include "io/failure_lines.h"
#include "run/run.h"

namespace quorvane {
namespace {

// What a command that prints to standard output returns: lost output (a
// full disk, a closed pipe) is a failure, told on standard error.
int afterStandardOutput(Platform& platform, int status) {
  const std::string loss = platform.standardOutputLoss();
  if (loss.empty()) return status;
  platform.writeStandardError(programErrorText("cannot write standard output (" + loss + ")"));
  return std::max(status, static_cast<int>(kExitIncomplete));
}

}  // namespace

int runProgram(Platform& platform, const std::vector<std::string>& arguments) {
  if (arguments.empty()) return runQuorvane(platform);
  const CommandLine command = parseCommandLine(arguments);
  switch (command.kind) {
    case CommandKind::Dialogue:
      return runQuorvane(platform);
    case CommandKind::Help:
      platform.writeStandardOutput(usageText());
      return afterStandardOutput(platform, kExitSuccess);
    case CommandKind::Version:
      platform.writeStandardOutput("quorvane " + std::string(programVersion()) + "\n");
      return afterStandardOutput(platform, kExitSuccess);
    case CommandKind::Batch:
      return runBatch(platform, command.options);
    case CommandKind::Check:
      return afterStandardOutput(platform, runDataChecks(platform, command.options));
    case CommandKind::Compare:
      return runCompare(platform, command.options);
    case CommandKind::UsageError:
      break;
  }
  return usageError(platform, command.message);
}

}  // namespace quorvane
