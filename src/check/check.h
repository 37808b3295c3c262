// check: the data check, which reads a data file exactly as a run reads it
// and lists what the reading takes differently from what a person probably
// meant, or what a result file will not show well.
//
// It owns the kinds of finding, the rules that find them and the text of
// the listing. It reads through intake (the same opening, words and records
// as a run; nothing of the record grammar is repeated here) and writes no
// file: the listing is returned as text for the caller to print. It never
// touches the console, the platform or a run's state; opening the data file
// and printing are the caller's.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "io/io.h"

namespace quorvane {

// In the order the summary lists them.
enum class FindingKind {
  ByteOrderMark,        // a UTF-8 mark at the start: skipped
  Utf16Text,            // a UTF-16 mark at the start: the file is refused
  NotUtf8,              // a word that is not UTF-8 text: kept as bytes
  WordsAfterInformant,  // an I line with more than the informant's name
  WordsAfterHeader,     // a T line with more than the header word
  LowerCaseKind,        // "i" or "t": read as a group record
  DroppedWord,          // a line holding a single word: dropped
  GroupWithoutMembers,  // a single word after a dropped one: an empty group
  NameRepeatedInGroup,  // a name given more than once in one group
  CaseOnlyDifference,   // two names that differ only in letter case
  NameLength,           // a name that is not 3 or 4 bytes long
  LargeGroup,           // a group of more than kLargeGroupPairLines pair lines
  TooManyPersons,       // the roster's capacity stops a run here
};
inline constexpr std::size_t kFindingKinds = 13;

// A group writing more pair lines than this to the subjective file is named.
inline constexpr std::size_t kLargeGroupPairLines = 10000;

struct DataFinding {
  FindingKind kind = FindingKind::ByteOrderMark;
  std::size_t line = 0;            // counted from 1
  std::vector<std::string> words;  // the words concerned, as in the file
  // NameRepeatedInGroup: how often the name is given; NameLength: its
  // length in bytes; LargeGroup: the pair lines it writes. 0 otherwise.
  std::size_t number = 0;
};

struct DataCheck {
  std::vector<DataFinding> findings;  // by line; on one line in kind order
  std::array<std::size_t, kFindingKinds> countOfKind{};
  std::size_t persons = 0;
  std::size_t informants = 0;
  std::size_t groups = 0;     // group records with a kind word, as a run counts them
  bool utf16Refused = false;  // the file was refused: nothing else was read
  // A read failed part way: the findings and counts cover what came before.
  bool readFailed = false;
  std::string readError;
};

// Checks the data file as openInput left it: open (and not yet read), or
// refused as UTF-16 text (file.utf16Refused), which gives that one finding.
// Reads the file to its end; never fails but for memory.
DataCheck checkDataFile(InputFile& file);

inline std::size_t findingCount(const DataCheck& check) {
  return check.findings.size();
}

// The listing of one file's check, every line starting with fileName:
//   <file>:<line>: <what the reading does>: <words concerned>
// one line per finding, in the order of the findings (without ": " and the
// words when the finding concerns no word); then
//   <file>: reading failed part way (<reason>); findings up to there
// when a read failed; then the summary
//   <file>: <n> persons, <n> informants, <n> groups
//   <file>: no findings
// or, with findings, "<file>: <n> findings: " and "<kind> <n>" for every kind
// found, in kind order, separated by ", ". Lines end with LF.
std::string dataCheckListing(std::string_view fileName, const DataCheck& check);

}  // namespace quorvane
