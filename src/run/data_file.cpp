#include "run/data_file.h"

#include <cstdint>

#include "io/failure_lines.h"

namespace quorvane {

bool openDataFile(InputFile& file, Platform& platform, const std::string& name,
                  std::string& failureLine) {
  std::string reason;
  if (openInput(file, platform, name, reason)) return true;
  failureLine = cannotOpenDataFileLine(name, reason);
  return false;
}

Intake readDataFile(InputFile& file, const std::string& name, const DataFileReading& reading,
                    std::string& failureLine) {
  OutputFile noReport;  // never opened: intake's listing goes nowhere
  Intake intake = readNominations(file, reading.report != nullptr ? *reading.report : noReport,
                                  reading.subjective, reading.trace, reading.aliases);
  closeFile(file);
  switch (intake.outcome) {
    case IntakeOutcome::TooManyPersons:
      failureLine = tooManyPersonsLine(name, kMaxPersons);
      break;
    case IntakeOutcome::ReadFailed:
      failureLine = cannotReadDataFileLine(name, intake.readError);
      break;
    case IntakeOutcome::Complete:
      failureLine.clear();
      break;
  }
  return intake;
}

DataFileIntake openAndReadDataFile(Platform& platform, const std::string& name,
                                   const NameAliases* aliases) {
  DataFileIntake result;
  InputFile file;
  if (!openDataFile(file, platform, name, result.failureLine)) return result;
  result.opened = true;
  DataFileReading reading;
  reading.aliases = aliases;
  result.intake = readDataFile(file, name, reading, result.failureLine);
  return result;
}

Incidence incidenceOf(const Intake& intake) {
  const GroupRecords& records = intake.records;
  return incidenceFromRecords(intake.population.nomineeCount, records.members, records.start,
                              records.recordClass,
                              static_cast<std::int32_t>(records.classHeaders.size()));
}

Incidence analysedIncidence(GroupMethod groups, const Intake& intake, std::int64_t* repeated) {
  if (groups != GroupMethod::Evidence) return incidenceOf(intake);
  const GroupRecords& records = intake.records;
  return incidenceOfFirstReports(intake.population.nomineeCount, records.members, records.start,
                                 records.recordClass,
                                 static_cast<std::int32_t>(records.classHeaders.size()),
                                 records.informantOf, records.start.size(), repeated);
}

}  // namespace quorvane
