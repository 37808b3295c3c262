#include "commands/data_check_command.h"

#include <new>

#include "check/check.h"
#include "io/exit_status.h"
#include "io/failure_lines.h"
#include "run/data_file.h"
#include "run/run.h"
#include "text/text.h"

namespace quorvane {

int runDataCheck(Platform& platform, const std::vector<std::string>& fileNames,
                 const CheckOptions& options, const AttributeTable* attributes,
                 const std::string& attributesFile) {
  bool unreadable = false;
  bool found = false;
  bool outOfMemory = false;
  for (const std::string& name : fileNames) {
    InputFile file;
    std::string failure;
    if (!openDataFile(file, platform, name, failure) && !file.utf16Refused) {
      platform.writeStandardOutput(failure + "\n");
      unreadable = true;
      continue;
    }
    // A file too large for the memory the check may use is told as a run
    // tells it, and the check goes on with the next file.
    try {
      DataCheck check = checkDataFile(file, options);
      if (attributes != nullptr) {
        checkAttributeNames(check, attributesFile, attributes->names, attributes->lines,
                            options.shown);
      }
      closeFile(file);
      platform.writeStandardOutput(escapeControls(dataCheckListing(name, check)));
      unreadable = unreadable || check.readFailed;
      found = found || findingCount(check) > 0;
    } catch (const std::bad_alloc&) {
      closeFile(file);
      platform.writeStandardOutput(notEnoughMemoryLine(name, platform.addressSpaceLimitBytes()) +
                                   "\n");
      outOfMemory = true;
    }
  }
  if (unreadable) return kExitNoData;
  return found || outOfMemory ? kExitIncomplete : kExitSuccess;
}

}  // namespace quorvane
