// intake: reading the nomination data file and describing what it holds.
//
// Owns the token reader (words, comments and line ends of the data file),
// the record interpretation that builds the population, the nomination
// listing of the main report, the subjective reliability file, the
// co-occurrence table and the descriptive sections (total sample, each
// nominee). It writes only to the files it is handed and reads only the data
// file; it never touches the console, the platform or the run's state: the
// caller opens and closes every file and prints the progress lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "intake/name_lists.h"
#include "intake/population.h"
#include "io/io.h"

namespace quorvane {

// Words of the data file, one at a time. A word ends at a separator (any byte
// up to 32); "#" where a word would begin starts a comment that runs to the
// line end, and each comment skipped writes one line end to commentLines (the
// main report keeps an empty line in its place).
class TokenReader {
 public:
  TokenReader(InputFile& data, OutputFile& commentLines)
      : data_(data), commentLines_(commentLines) {}

  // Moves to the next word. Afterwards token() is empty only at the end of
  // the data, and endOfLine() tells whether the word ended its line (blanks
  // or a comment after it do not hide that) or the data ended.
  void next();
  const std::string& token() const { return token_; }
  bool endOfLine() const { return endOfLine_; }
  // The line (counted from 1; CR LF, CR and LF each end one) the word stands
  // on; at the end of the data, the line after the last line end.
  std::size_t line() const { return line_; }

 private:
  void consume(int c);
  bool wordEndsItsLine();

  InputFile& data_;
  OutputFile& commentLines_;
  std::string token_;
  bool endOfLine_ = false;
  std::size_t lineEnds_ = 0;  // line ends consumed so far
  std::size_t line_ = 1;
};

// The members of every group record, in order, kept by intake until the
// co-occurrence table is built from them, and the class each record belongs
// to. Every T record starts a class; the records before the first T form a
// class of their own when there is one; a file without T is one class. A
// class's header word is the word of its T record, empty for the records
// before the first T. Invariant: recordClass has one entry per record (as
// start), each below classHeaders.size(), never decreasing; there is at least
// one class once intake has read a group record.
struct GroupRecords {
  std::vector<Person> members;            // all records' members, in order
  std::vector<std::size_t> start;         // where each record's members start
  std::vector<std::int32_t> recordClass;  // per record: index into classHeaders
  std::vector<std::string> classHeaders;  // per class, in the order read
  // Per record: the I records read before it (0 before the first), so a
  // record's informant is known when the informants are split.
  std::vector<std::int32_t> informantOf;
};

// The header words of the classes whose group records name each person, in
// byte order, each word once, joined by one blank, per slot 0..nomineeCount
// (slot 0 empty); empty words (the class before the first T) are left out,
// so the field is empty for a file without T.
std::vector<std::string> classWordsOfPersons(Person persons, const GroupRecords& records);

enum class IntakeOutcome {
  Complete,
  TooManyPersons,  // a name beyond kMaxPersons stopped the reading
  ReadFailed,      // a read of the data file failed: the data was cut short
};

// How often an alias was read in place of its name, and where first.
struct AliasUse {
  std::size_t times = 0;
  std::size_t firstLine = 0;  // 0 when never
};

struct Intake {
  IntakeOutcome outcome = IntakeOutcome::Complete;
  Population population;
  GroupRecords records;
  std::string readError;                // the system's reason, for ReadFailed
  std::string classHeader;              // the first T record's word; empty without one
  std::vector<AliasUse> aliasUses;      // per alias of the run's aliases, if any
  std::vector<std::string> informants;  // the names of the I records, in order, as read
};

// What the data check needs to know of the reading beyond what a run keeps:
// every record and every dropped word in the order read, each with its line:
// for a group the line of its kind word, which its members share; for an I
// or T record the line of its name or header word (the kind word stands on
// the same line, unless it came alone on its line after a dropped word).
enum class TracedKind {
  Informant,    // "I" and the informant's name
  Header,       // "T" and the header word
  Group,        // a kind word and the members, group records[group]
  DroppedWord,  // a first word that ended its line, dropped
};

struct TracedRecord {
  TracedKind kind = TracedKind::Group;
  std::size_t line = 0;
  std::string firstWord;   // the kind word, or the dropped word
  std::string recordWord;  // the informant's name or the header word
  // Informant, Header: their word ended the line (else more words follow on
  // it, and they start a record of their own). Group: the kind word ended
  // the line (the group has no members). DroppedWord: always.
  bool endsItsLine = true;
  // For Group: its index in the intake's GroupRecords; no index there when
  // the roster's capacity stopped the reading inside this record.
  std::size_t group = 0;
};

struct RecordTrace {
  std::vector<TracedRecord> records;
};

// Reads the whole data file: roster, counts, the nomination listing on the
// report and, when subjectiveFile is given, the subjective reliability file
// up to its end line "#". Stops with TooManyPersons at the first name beyond
// kMaxPersons (the files then end where it stopped); a failing read ends the
// data there and gives ReadFailed with the system's reason, every file
// written as for data that ended there. When trace is given, every record
// is also noted there; the reading itself is the same. With aliases, every
// member and informant name that has one is read as its use, as if the data
// file held the use there: every file and count sees only the use.
Intake readNominations(InputFile& data, OutputFile& report, OutputFile* subjectiveFile,
                       RecordTrace* trace = nullptr, const NameAliases* aliases = nullptr);

// The co-occurrence table of the population's persons from the group records
// intake kept. Only the phases that read pairs need it, so the run builds it
// on demand. Cannot fail (but for memory).
CoOccurrenceTable buildCoOccurrenceTable(const Population& population, const GroupRecords& records);

// The total-sample section: closes the listing line intake left open, then
// the counts, the legend of the statistics and the map file's name.
void writeSampleSummary(OutputFile& report, const Population& population,
                        std::string_view mapFileName);

// The page that names the three co-occurrence exports, before the nominee
// section of a run with matrices.
void writeMatrixFilesNote(OutputFile& report, std::string_view wordMatrixFileName,
                          std::string_view spssDataFileName, std::string_view spssSyntaxFileName);

// The per-nominee section: each person's number, name, nominations and
// co-occurrences, their sums, and the note on the map's level.
void writeNomineeSummary(OutputFile& report, const Population& population, std::string_view level);

// What the memory estimate of a run counts (sizes.cpp).
// P: the unordered pairs whose cell is at least 1.
std::int64_t pairsNamedTogether(const CoOccurrenceTable& table);

// The most pairs a sample of the check can name together: C(s, 2) for each
// group of s members, and within each class no more than the pairs of the
// persons its groups name (C(N, 2) over all).
std::int64_t pairsASampleCanName(const GroupRecords& records, Person persons);

// The pairs of persons who are both in every group of their class (and
// named in that class only): named together in every group, so that no
// model can find them surprising (p = 1), and the evidence holds no edge
// for them.
std::int64_t pairsInEveryGroupOfTheirClass(const GroupRecords& records, Person persons);

}  // namespace quorvane
