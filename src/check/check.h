// check: the data check, which reads a data file exactly as a run reads it
// and lists what the reading takes differently from what a person probably
// meant, or what a result file will not show well.
//
// It owns the kinds of finding, their short names, the rules that find them
// and the text of the listing. It reads through intake (the same opening,
// words, records and aliases as a run; nothing of the record grammar is
// repeated here) and writes no file: the listing is returned as text for the
// caller to print. It never touches the console, the platform or a run's
// state; opening the data file, reading the roster and aliases files and
// printing are the caller's. Near spellings are found through an index of
// deletion neighbourhoods (near_spellings.h), never by comparing every pair
// of names.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "intake/intake.h"
#include "intake/name_lists.h"
#include "intake/population.h"
#include "io/io.h"
#include "text/text.h"

namespace quorvane {

// In the order the summary lists them.
enum class FindingKind {
  ByteOrderMark,             // a UTF-8 mark at the start: skipped
  Utf16Text,                 // a UTF-16 mark at the start: the file is refused
  NotUtf8,                   // a word that is not UTF-8 text: kept as bytes
  WordsAfterInformant,       // an I line with more than the informant's name
  WordsAfterHeader,          // a T line with more than the header word
  LowerCaseKind,             // "i" or "t": read as a group record
  DroppedWord,               // a line holding a single word: dropped
  GroupWithoutMembers,       // a single word after a dropped one: an empty group
  NameRepeatedInGroup,       // a name given more than once in one group
  SameWhenNormalised,        // two names alike once composed and quotes folded
  CaseOnlyDifference,        // two names that differ only in letter case
  NearSpelling,              // two names within an edit or two of each other
  NamedOnce,                 // a name given only once in the whole file
  NameLength,                // a name that is not 3 or 4 bytes long
  LargeGroup,                // a group of more than kLargeGroupPairLines pair lines
  TooManyPersons,            // the roster's capacity stops a run here
  NoGroups,                  // the file holds no group record
  NotOnRoster,               // a name the roster does not hold
  AliasApplied,              // a name the aliases file reads as another
  AttributeUnknown,          // a name of the attribute file that the data does not name
  NamedInTwoClasses,         // a name in the groups of two or more classes: one person in the files
  RosterRowsUnnamed,         // most roster rows a file takes are never named in it
  InformantAbsent,           // a roster informant who reported no groups
  InformantNotOnRoster,      // an informant the roster does not hold
  GroupRepeatedByInformant,  // an informant giving the same group again: counted once
};
inline constexpr std::size_t kFindingKinds = 25;

// The short name of a kind, as --ignore takes it ("name-length", "case").
std::string_view findingKindName(FindingKind kind);
// The kind of a short name, if it is one.
std::optional<FindingKind> findingKindNamed(std::string_view name);

// Which kinds a check lists: all but NameLength and GroupRepeatedByInformant
// unless asked.
using ShownKinds = std::array<bool, kFindingKinds>;
inline ShownKinds defaultShownKinds() {
  ShownKinds shown;
  shown.fill(true);
  shown[static_cast<std::size_t>(FindingKind::NameLength)] = false;
  // The analysis already counts a repeated report once: listed with --all.
  shown[static_cast<std::size_t>(FindingKind::GroupRepeatedByInformant)] = false;
  return shown;
}

struct CheckOptions {
  ShownKinds shown = defaultShownKinds();
  // The study's roster (its entries of the file's class are compared with
  // the names) and the aliases the run reads with; null when not given.
  const Roster* roster = nullptr;
  const NameAliases* aliases = nullptr;
};

// A group writing more pair lines than this to the subjective file is named.
inline constexpr std::size_t kLargeGroupPairLines = 10000;

struct DataFinding {
  FindingKind kind = FindingKind::ByteOrderMark;
  std::size_t line = 0;            // counted from 1
  std::vector<std::string> words;  // the words concerned, as in the file
  // NameRepeatedInGroup: how often the name is given; NameLength: its
  // length in bytes; LargeGroup: the pair lines it writes; NearSpelling: the
  // edits between the two names; AliasApplied: how often it was applied.
  // 0 otherwise.
  std::size_t number = 0;
  // For the kinds that pair two spellings: each one's nominations.
  std::vector<Count> nominations;
  // NotOnRoster: the nearest roster names, in roster order; AliasApplied:
  // the name read in place of the word; NamedInTwoClasses: each class's
  // header word and how often it names the name ("CLASS3A 10");
  // RosterRowsUnnamed: the rows never named, in roster order.
  std::vector<std::string> related;
  // NamedInTwoClasses with a roster that has classes: the roster's class of
  // the name, or empty when the roster does not hold it.
  std::string rosterClass;
  bool rosterHasClasses = false;
  std::string file;  // the file the line is in; empty: the data file
};

struct DataCheck {
  std::vector<DataFinding> findings;  // by line; on one line in kind order
  std::array<std::size_t, kFindingKinds> countOfKind{};
  std::size_t persons = 0;
  std::size_t informants = 0;
  std::size_t groups = 0;           // group records with a kind word, as a run counts them
  std::vector<std::string> roster;  // the names read, in slot order (slot 0 unused)
  bool utf16Refused = false;        // the file was refused: nothing else was read
  // A read failed part way: the findings and counts cover what came before.
  bool readFailed = false;
  std::string readError;
};

// Checks the data file as openInput left it: open (and not yet read), or
// refused as UTF-16 text (file.utf16Refused), which gives that one finding.
// Reads the file to its end; never fails but for memory. Only the kinds
// options.shown names are listed and counted.
DataCheck checkDataFile(InputFile& file, const CheckOptions& options = CheckOptions{});

// The same check of a data file that has been read already: the intake that
// readNominations gave with its options.aliases and the trace it noted, and
// whether the opening skipped a byte-order mark. Never fails but for memory.
DataCheck checkReading(const Intake& intake, const RecordTrace& trace, bool byteOrderMarkSkipped,
                       const CheckOptions& options = CheckOptions{});

// Adds, after the data file's findings, one AttributeUnknown finding for each
// name of an attribute file that the check's roster does not hold (when
// shown lists the kind): names[k] stands on lines[k] of attributesFile.
void checkAttributeNames(DataCheck& check, std::string_view attributesFile,
                         const std::vector<std::string>& names,
                         const std::vector<std::size_t>& lines,
                         const ShownKinds& shown = defaultShownKinds());

// An alias applied is what the user asked for: listed, never counted.
inline std::size_t findingCount(const DataCheck& check) {
  return check.findings.size() -
         check.countOfKind[static_cast<std::size_t>(FindingKind::AliasApplied)];
}

// The listing of one file's check, every line starting with fileName (or,
// for a finding in another file, that file's name):
//   <file>:<line>: <what the reading does>: <words concerned>
// one line per finding, in the order of the findings (without ": " and the
// words when the finding concerns no word); then
//   <file>: reading failed part way (<reason>); findings up to there
// when a read failed; then the summary
//   <file>: <n> persons, <n> informants, <n> groups
//   <file>: no findings
// or, with findings, "<file>: <n> findings: " and "<kind> <n>" for every kind
// found, in kind order, separated by ", "; the aliases applied are not
// counted there but follow as "; <n> aliases applied". Lines end with LF.
std::string dataCheckListing(std::string_view fileName, const DataCheck& check);

}  // namespace quorvane
