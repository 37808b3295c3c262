#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "check/check.h"
#include "intake/intake.h"

namespace quorvane {
namespace {

constexpr std::size_t kNoLine = 0;

// ---- UTF-8 ------------------------------------------------------------------

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The small letter of a capital of the Latin (ASCII, Latin-1, Latin
// Extended-A), Greek and Cyrillic alphabets, where names of school classes
// come from; every other character is its own.
char32_t smallLetterOf(char32_t c) {
  auto inRange = [c](char32_t first, char32_t last) { return c >= first && c <= last; };
  if (inRange('A', 'Z') || (inRange(0xC0, 0xDE) && c != 0xD7)) return c + 0x20;
  // Latin Extended-A pairs a capital with the small letter right after it;
  // the pairs start on even code points, but for two runs that start on odd.
  const bool oddPairs = inRange(0x139, 0x148) || inRange(0x179, 0x17E);
  const bool evenPairs = (inRange(0x100, 0x12F) || inRange(0x132, 0x137) || inRange(0x14A, 0x177));
  if ((evenPairs && c % 2 == 0) || (oddPairs && c % 2 == 1)) return c + 1;
  if (c == 0x178) return 0xFF;
  if (inRange(0x391, 0x3A9) && c != 0x3A2) return c + 0x20;
  if (c == 0x3C2) return 0x3C3;  // the final sigma is a sigma
  if (inRange(0x410, 0x42F)) return c + 0x20;
  if (inRange(0x400, 0x40F)) return c + 0x50;
  return c;
}

// The name with every letter small; bytes that are no UTF-8 stay as they are.
std::string foldLetterCase(std::string_view name) {
  std::string folded;
  folded.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const Utf8Sequence decoded = decodeUtf8(name.substr(at));
    if (!decoded.wellFormed) {
      folded.push_back(name[at++]);
      continue;
    }
    appendUtf8(folded, smallLetterOf(decoded.character));
    at += decoded.length;
  }
  return folded;
}

// ---- The findings -----------------------------------------------------------

struct Checking {
  DataCheck& check;
  const Intake& intake;
  const RecordTrace& trace;
  std::vector<std::size_t> firstLine;  // per person slot: where first named
  std::unordered_set<std::string> reportedNotUtf8;
};

void addFinding(DataCheck& check, FindingKind kind, std::size_t line,
                std::vector<std::string> words = {}, std::size_t number = 0) {
  check.findings.push_back(DataFinding{kind, line, std::move(words), number});
}

// The members of group record r, or none when the reading stopped inside it.
std::vector<Person> membersOf(const Intake& intake, std::size_t r) {
  const GroupRecords& records = intake.records;
  if (r >= records.start.size()) return {};
  std::size_t begin = records.start[r];
  std::size_t end = r + 1 < records.start.size() ? records.start[r + 1] : records.members.size();
  return std::vector<Person>(records.members.begin() + static_cast<std::ptrdiff_t>(begin),
                             records.members.begin() + static_cast<std::ptrdiff_t>(end));
}

// Every word of a record as the file has it.
std::vector<std::string> wordsOf(const Checking& checking, const TracedRecord& record) {
  std::vector<std::string> words{record.firstWord};
  if (record.kind == TracedKind::Informant || record.kind == TracedKind::Header) {
    words.push_back(record.recordWord);
  } else if (record.kind == TracedKind::Group) {
    for (Person p : membersOf(checking.intake, record.group)) {
      words.push_back(checking.intake.population.name(p));
    }
  }
  return words;
}

void checkUtf8(Checking& checking, const std::string& word, std::size_t line) {
  if (word.empty() || isValidUtf8(word)) return;
  if (!checking.reportedNotUtf8.insert(word).second) return;
  addFinding(checking.check, FindingKind::NotUtf8, line, {word});
}

// Words that follow an informant's name or a header word on its line start
// records of their own; they are listed once, with the I or T line.
std::size_t checkWordsAfterRecordWord(Checking& checking, std::size_t i) {
  const std::vector<TracedRecord>& records = checking.trace.records;
  const TracedRecord& record = records[i];
  std::vector<std::string> after;
  std::size_t j = i + 1;
  for (; j < records.size() && records[j].line == record.line; ++j) {
    std::vector<std::string> words = wordsOf(checking, records[j]);
    after.insert(after.end(), words.begin(), words.end());
  }
  addFinding(checking.check,
             record.kind == TracedKind::Informant ? FindingKind::WordsAfterInformant
                                                  : FindingKind::WordsAfterHeader,
             record.line, std::move(after));
  return j;
}

void checkGroupMembers(Checking& checking, const TracedRecord& record) {
  const Population& population = checking.intake.population;
  const std::vector<Person> members = membersOf(checking.intake, record.group);
  std::unordered_map<Person, std::size_t> timesGiven;
  for (Person p : members) {
    ++timesGiven[p];
    if (checking.firstLine[slotOf(p)] == kNoLine) checking.firstLine[slotOf(p)] = record.line;
  }
  for (Person p : members) {
    auto given = timesGiven.find(p);
    if (given->second > 1) {
      addFinding(checking.check, FindingKind::NameRepeatedInGroup, record.line,
                 {population.name(p)}, given->second);
      given->second = 0;  // named once per group
    }
  }
  const std::size_t k = members.size();
  const std::size_t pairLines = k < 2 ? 0 : k * (k - 1) / 2;
  if (pairLines > kLargeGroupPairLines) {
    addFinding(checking.check, FindingKind::LargeGroup, record.line, {record.firstWord}, pairLines);
  }
}

void checkRecords(Checking& checking) {
  const std::vector<TracedRecord>& records = checking.trace.records;
  std::size_t coveredUpTo = 0;  // records listed with an I or T line before them
  for (std::size_t i = 0; i < records.size(); ++i) {
    const TracedRecord& record = records[i];
    const bool firstOnItsLine = i == 0 || records[i - 1].line != record.line;
    checkUtf8(checking, record.firstWord, record.line);
    checkUtf8(checking, record.recordWord, record.line);
    switch (record.kind) {
      case TracedKind::Informant:
      case TracedKind::Header:
        if (!record.endsItsLine && i >= coveredUpTo) {
          coveredUpTo = checkWordsAfterRecordWord(checking, i);
        }
        break;
      case TracedKind::DroppedWord:
        if (firstOnItsLine) {
          addFinding(checking.check, FindingKind::DroppedWord, record.line, {record.firstWord});
        }
        break;
      case TracedKind::Group:
        if (record.firstWord == "i" || record.firstWord == "t") {
          addFinding(checking.check, FindingKind::LowerCaseKind, record.line,
                     wordsOf(checking, record));
        }
        if (record.endsItsLine && !record.firstWord.empty()) {
          addFinding(checking.check, FindingKind::GroupWithoutMembers, record.line,
                     {record.firstWord});
        }
        checkGroupMembers(checking, record);
        break;
    }
  }
}

// The roster's names: where each is first named, whether it is UTF-8, its
// length, and names that differ from an earlier one only in letter case.
void checkRoster(Checking& checking) {
  const Population& population = checking.intake.population;
  // Persons of a record the roster's capacity cut short were named there.
  const std::size_t lastLine =
      checking.trace.records.empty() ? kNoLine : checking.trace.records.back().line;
  std::unordered_map<std::string, Person> firstOfFold;
  firstOfFold.reserve(population.persons());
  for (Person p = 1; p <= population.nomineeCount; ++p) {
    std::size_t& line = checking.firstLine[slotOf(p)];
    if (line == kNoLine) line = lastLine;
    const std::string& name = population.name(p);
    checkUtf8(checking, name, line);
    if (name.size() != 3 && name.size() != 4) {
      addFinding(checking.check, FindingKind::NameLength, line, {name}, name.size());
    }
    auto [earlier, isNew] = firstOfFold.emplace(foldLetterCase(name), p);
    if (!isNew) {
      addFinding(checking.check, FindingKind::CaseOnlyDifference, line,
                 {population.name(earlier->second), name});
    }
  }
}

}  // namespace

DataCheck checkDataFile(InputFile& file) {
  DataCheck check;
  if (file.utf16Refused) {
    check.utf16Refused = true;
    addFinding(check, FindingKind::Utf16Text, 1);
  } else {
    if (file.byteOrderMarkSkipped) addFinding(check, FindingKind::ByteOrderMark, 1);
    OutputFile noReport;  // never opened: intake's listing goes nowhere
    RecordTrace trace;
    const Intake intake = readNominations(file, noReport, nullptr, &trace);
    Checking checking{check,
                      intake,
                      trace,
                      std::vector<std::size_t>(intake.population.persons() + 1, kNoLine),
                      {}};
    checkRecords(checking);
    checkRoster(checking);
    if (intake.outcome == IntakeOutcome::TooManyPersons) {
      addFinding(check, FindingKind::TooManyPersons,
                 trace.records.empty() ? 1 : trace.records.back().line);
    }
    check.readFailed = intake.outcome == IntakeOutcome::ReadFailed;
    check.readError = intake.readError;
    check.persons = intake.population.persons();
    check.informants = static_cast<std::size_t>(intake.population.informantCount);
    check.groups = static_cast<std::size_t>(intake.population.groupCount);
  }
  std::stable_sort(check.findings.begin(), check.findings.end(),
                   [](const DataFinding& a, const DataFinding& b) {
                     if (a.line != b.line) return a.line < b.line;
                     return a.kind < b.kind;
                   });
  for (const DataFinding& finding : check.findings) {
    ++check.countOfKind[static_cast<std::size_t>(finding.kind)];
  }
  return check;
}

}  // namespace quorvane
