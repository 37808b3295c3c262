/*
 * Checks the named data files one after another, prints a listing for each and folds all outcomes
 * into one exit status. A file that cannot be opened does not stop those after it.
 */
#include "check/check.h"
#include "run/exit_status.h"
#include "run/run.h"

namespace quorvane {

int runDataCheck(Platform& platform, const std::vector<std::string>& fileNames,
                 const CheckOptions& options) {
  bool unreadable = false;
  bool found = false;
  for (const std::string& name : fileNames) {
    InputFile file;
    std::string reason;
    // A file refused as UTF-16 still goes on to checkDataFile.
    if (!openInput(file, platform, name, reason) && !file.utf16Refused) {
      platform.writeStandardOutput("CANNOT OPEN DATA FILE: " + name + " (" + reason + ")\n");
      unreadable = true;
      continue;
    }
    const DataCheck check = checkDataFile(file, options);
    closeFile(file);
    platform.writeStandardOutput(dataCheckListing(name, check));
    unreadable = unreadable || check.readFailed;
    found = found || findingCount(check) > 0;
  }
  // An unreadable file outranks findings: one of each gives 2, not 1.
  if (unreadable) return kExitNoData;
  return found ? kExitIncomplete : kExitSuccess;
}

}  // namespace quorvane
