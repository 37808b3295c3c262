// study_lists: the roster, aliases and attribute files a command-line run
// names, read once before any data file.
//
// Owns reading those files whole through the platform and handing their
// bytes to the CSV reader and to name_lists or compare; what the rows mean is
// theirs.
// Fails with one line naming the file and the reason (the system's, or the
// first fault of the file's content), for the caller to report as a usage
// error before anything is written.
#pragma once

#include <string>

#include "compare/compare.h"
#include "intake/name_lists.h"
#include "platform/platform.h"
#include "text/csv_reader.h"

namespace quorvane {

struct StudyLists {
  bool hasRoster = false;
  bool hasAliases = false;
  Roster roster;
  NameAliases aliases;
};

// Reads the roster file and the aliases file (either name may be empty:
// that list is not wanted). Returns false with error set when one cannot
// be read or cannot serve.
bool readStudyLists(Platform& platform, const std::string& rosterFile,
                    const std::string& aliasesFile, StudyLists& lists, std::string& error);

// Reads the CSV file `name`, which the option names, into table. Returns
// false with error set when it cannot be read ("cannot read <option> <name>
// (<reason>)"), is no regular file (a device, a folder or a FIFO: "<option>
// <name> is not a regular file"), does not fit in memory ("NOT ENOUGH MEMORY:
// <option> <name> NEEDS MORE MEMORY THAN THIS MACHINE HAS") or is not CSV
// text (the CSV reader's message).
bool readCsvFile(Platform& platform, const std::string& option, const std::string& name,
                 CsvTable& table, std::string& error);

// Reads the attribute file of --attributes into table, the numbers of
// missingCodes read as missing values. With aliases, each name of the file
// is read as the data's names are (two rows that become one name are a
// fault). Returns false with error set when it cannot be read or is not an
// attribute table.
bool readAttributesFile(Platform& platform, const std::string& name, AttributeTable& table,
                        std::string& error, const std::vector<double>& missingCodes = {},
                        const NameAliases* aliases = nullptr);

}  // namespace quorvane
