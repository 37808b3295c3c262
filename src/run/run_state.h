// run_state: the state one run of quorvane works on, owned by the run
// sequence and lent to every phase by reference.
//
// It holds the dialogue's answers, the output file names derived from them,
// the open files, the population tables filled by intake and the list of
// significant pairs filled by the statistics phase. It declares data only;
// the phases that fill and read it live in their own modules.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "text/text.h"

namespace quorvane {

// Counts and sums never wrap: 64-bit everywhere a count is kept per person or
// per run. Co-occurrence cells are 32-bit and saturate at their maximum.
using Count = std::int64_t;
using Cell = std::int32_t;

struct RunOptions {
  std::string dataFileName;
  std::string baseName;
  bool statsWanted = false;
  std::string criterion;  // "E", "Z" or the answer as typed; empty without statistics
  std::string level;      // "01", "02", "05" or the answer as typed
  bool matricesWanted = false;
};

struct FileNames {
  std::string reportFileName;
  std::string subjectiveFileName;
  std::string objectiveFileName;
  std::string mapFileName;
  std::string wordMatrixFileName;
  std::string spssDataFileName;
  std::string spssSyntaxFileName;
};

// The joint-nomination table of persons 1..size (slot 0 is never used).
struct CoOccurrenceTable {
  std::int32_t size = 0;
  std::vector<Cell> cells;  // row-major, (p - 1) * size + (q - 1)

  Cell at(std::int32_t p, std::int32_t q) const {
    return cells[static_cast<std::size_t>(p - 1) * static_cast<std::size_t>(size) +
                 static_cast<std::size_t>(q - 1)];
  }
  Cell& at(std::int32_t p, std::int32_t q) {
    return cells[static_cast<std::size_t>(p - 1) * static_cast<std::size_t>(size) +
                 static_cast<std::size_t>(q - 1)];
  }
};

inline constexpr std::int32_t kMaxPersons = 20000;

struct PopulationTables {
  // Slot 0 of every per-person table exists and is never used.
  std::vector<std::string> roster{std::string()};
  std::vector<Count> nominationCount{0};
  std::vector<Count> coOccurrenceTotal{0};
  std::int32_t nomineeCount = 0;
  Count informantCount = 0;
  Count groupRecordCount = 0;  // every group record, the end-of-data one included
  Count groupCount = 0;        // group records whose kind word is not empty: n
  CoOccurrenceTable coOccurrence;

  // Intake's working state: where each name sits in the roster, and the
  // members of every group record, kept until the table is built.
  std::unordered_map<std::string, std::int32_t> rosterSlot;
  std::vector<std::int32_t> groupMembers;
  std::vector<std::int32_t> recordedMembers;    // all records' members, in order
  std::vector<std::size_t> recordedGroupStart;  // where each record's members start
};

// What readToken leaves for the record interpreter.
struct TokenState {
  std::string token;
  bool endOfLine = false;
};

struct RunState {
  Console console;
  RunOptions options;
  FileNames files;
  std::string currentDirectory;

  InputFile dataFile;         // channel 1
  OutputFile report;          // channel 2
  OutputFile subjectiveFile;  // channel 3 (statistics run only)

  TokenState tokenState;
  PopulationTables tables;
  std::vector<std::string> significantPairs;  // in order of appending

  explicit RunState(Platform& platform) { console.platform = &platform; }
  Platform& platform() { return *console.platform; }
};

}  // namespace quorvane
