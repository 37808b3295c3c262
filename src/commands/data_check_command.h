// data_check_command: the command behind --check, which lists what the data
// check finds in each named data file on standard output and writes no file.
#pragma once

#include <string>
#include <vector>

#include "check/check.h"
#include "compare/compare.h"
#include "platform/platform.h"

namespace quorvane {

// The data check of every named file, in order: each listing on standard
// output, a file that cannot be opened as one line
// "CANNOT OPEN DATA FILE: <name> (<reason>)". Writes no file. Returns
// kExitNoData when some file could not be opened or read to its end, else
// kExitIncomplete when something was found, else kExitSuccess. Only the
// kinds options.shown names are listed, with its roster and aliases. With
// an attribute table, each listing also names the table's names that the
// data file does not name (on their lines of attributesFile).
int runDataCheck(Platform& platform, const std::vector<std::string>& fileNames,
                 const CheckOptions& options = CheckOptions{},
                 const AttributeTable* attributes = nullptr,
                 const std::string& attributesFile = std::string());

}  // namespace quorvane
