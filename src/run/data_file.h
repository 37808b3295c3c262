// data_file: how every command opens a data file and reads it into what the
// analyses need, with the console line of each way that can fail.
//
// The run, the comparison and the data check open a data file here; the run
// and the comparison read it here (intake does the reading itself). Neither
// function prints: the caller shows the failure line on its own console.
#pragma once

#include <string>

#include "backbone/backbone.h"
#include "intake/intake.h"
#include "io/io.h"
#include "platform/platform.h"

namespace quorvane {

// Opens the data file for reading. False when it cannot be opened (or is
// refused as UTF-16 text, file.utf16Refused), with failureLine set to the
// cannotOpenDataFileLine naming it.
bool openDataFile(InputFile& file, Platform& platform, const std::string& name,
                  std::string& failureLine);

// Where a reading's by-products go; null: nowhere.
struct DataFileReading {
  OutputFile* report = nullptr;      // the nomination listing
  OutputFile* subjective = nullptr;  // the subjective reliability file
  RecordTrace* trace = nullptr;      // every record, for the data check
  const NameAliases* aliases = nullptr;
};

// Reads the open data file to its end (or to where intake stops) and closes
// it. failureLine is left empty when the intake is complete, else set to the
// line that says why it stopped: tooManyPersonsLine or
// cannotReadDataFileLine.
Intake readDataFile(InputFile& file, const std::string& name, const DataFileReading& reading,
                    std::string& failureLine);

// A data file opened and read for an analysis outside a run, nothing else
// written.
struct DataFileIntake {
  bool opened = false;
  Intake intake;
  std::string failureLine;  // empty when opened and read whole
  bool complete() const { return opened && failureLine.empty(); }
};

DataFileIntake openAndReadDataFile(Platform& platform, const std::string& name,
                                   const NameAliases* aliases);

// The person-by-group incidence of the groups an intake kept, classes and
// all, as the backbone analysis reads it.
Incidence incidenceOf(const Intake& intake);

// The incidence the analysis reads: with groups from the evidence an
// informant's repeated report counts once (repeated, when given, is told how
// many were left out).
Incidence analysedIncidence(GroupMethod groups, const Intake& intake,
                            std::int64_t* repeated = nullptr);

}  // namespace quorvane
