#include "commands/data_check_command.h"

#include "check/check.h"
#include "run/data_file.h"
#include "run/exit_status.h"

namespace quorvane {

int runDataCheck(Platform& platform, const std::vector<std::string>& fileNames,
                 const CheckOptions& options, const AttributeTable* attributes,
                 const std::string& attributesFile) {
  bool unreadable = false;
  bool found = false;
  for (const std::string& name : fileNames) {
    InputFile file;
    std::string failure;
    if (!openDataFile(file, platform, name, failure) && !file.utf16Refused) {
      platform.writeStandardOutput(failure + "\n");
      unreadable = true;
      continue;
    }
    DataCheck check = checkDataFile(file, options);
    if (attributes != nullptr) {
      checkAttributeNames(check, attributesFile, attributes->names, attributes->lines,
                          options.shown);
    }
    closeFile(file);
    platform.writeStandardOutput(dataCheckListing(name, check));
    unreadable = unreadable || check.readFailed;
    found = found || findingCount(check) > 0;
  }
  if (unreadable) return kExitNoData;
  return found ? kExitIncomplete : kExitSuccess;
}

}  // namespace quorvane
