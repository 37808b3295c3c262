// exit_status: the program's exit statuses, named once.
#pragma once

namespace quorvane {

enum ExitStatus : int {
  kExitSuccess = 0,     // every output file was written
  kExitIncomplete = 1,  // an output file could not be written, or intake stopped
  kExitNoData = 2,      // no data file could be opened before the input ended
  kExitUsage = 2,       // an unknown command-line argument
};

}  // namespace quorvane
