#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "intake/intake.h"

namespace quorvane {
namespace {

constexpr Person kNoSlot = -1;

// Intake's working state: the files it writes, where each name sits in the
// roster, and the members of the record being read.
struct Reading {
  TokenReader words;
  OutputFile& report;
  OutputFile* subjective;      // null without statistics
  RecordTrace* trace;          // null but for the data check
  const NameAliases* aliases;  // null without an aliases file
  Intake& result;
  std::unordered_map<std::string, Person> rosterSlot;
  std::vector<Person> groupMembers;
  bool classStarted = false;  // a T record, or a group record before the first T, was read
};

// The name the word is read as: its alias's use, if it has one.
const std::string& nameOf(Reading& reading, const std::string& word) {
  if (reading.aliases == nullptr) return word;
  const std::vector<std::string>& classes = reading.result.records.classHeaders;
  const std::size_t k =
      reading.aliases->find(word, classes.empty() ? std::string() : classes.back());
  if (k == reading.aliases->aliases.size()) return word;
  AliasUse& use = reading.result.aliasUses[k];
  if (use.times++ == 0) use.firstLine = reading.words.line();
  return reading.aliases->aliases[k].use;
}

// The roster slot of a member word; a new name gets the next slot and is
// listed in the report. kNoSlot when the roster is full.
Person lookUpMember(Reading& reading, const std::string& word) {
  Population& population = reading.result.population;
  auto found = reading.rosterSlot.find(word);
  if (found != reading.rosterSlot.end()) {
    population.nominationCount[slotOf(found->second)] += 1;
    return found->second;
  }
  if (population.nomineeCount == kMaxPersons) return kNoSlot;
  Person slot = ++population.nomineeCount;
  population.roster.push_back(word);
  population.nominationCount.push_back(1);
  population.coOccurrenceTotal.push_back(0);
  reading.rosterSlot.emplace(word, slot);
  writeText(reading.report, "  N = ");
  writeText(reading.report, word);
  return slot;
}

void writeSubjectiveLine(Reading& reading, std::string_view text) {
  if (reading.subjective == nullptr) return;
  writeLine(*reading.subjective, text);
}

// Notes a record in the trace, if there is one; its line is that of the
// word just read.
void trace(Reading& reading, TracedKind kind, const std::string& firstWord,
           const std::string& recordWord = std::string()) {
  if (reading.trace == nullptr) return;
  TracedRecord record;
  record.kind = kind;
  record.line = reading.words.line();
  record.firstWord = firstWord;
  record.recordWord = recordWord;
  record.endsItsLine = reading.words.endOfLine();
  record.group = reading.result.records.start.size();
  reading.trace->records.push_back(std::move(record));
}

void readInformantRecord(Reading& reading) {
  reading.words.next();
  const std::string& name = nameOf(reading, reading.words.token());
  trace(reading, TracedKind::Informant, "I", name);
  writeText(reading.report, "  I = ");
  writeText(reading.report, name);
  if (reading.subjective != nullptr) {
    writeText(*reading.subjective, "INFORM ");
    writeLine(*reading.subjective, name);
  }
  reading.result.population.informantCount += 1;
  reading.result.informants.push_back(name);
}

void readHeaderRecord(Reading& reading) {
  reading.words.next();
  trace(reading, TracedKind::Header, "T", reading.words.token());
  if (reading.result.classHeader.empty()) reading.result.classHeader = reading.words.token();
  reading.result.records.classHeaders.push_back(reading.words.token());
  reading.classStarted = true;
  OutputFile& report = reading.report;
  endLine(report);
  writeLine(report, "DATA FILE HEADER:");
  writeText(report, "  T = ");
  writeLine(report, reading.words.token());
  endLine(report);
}

void writePairLines(Reading& reading, const std::vector<Person>& members) {
  if (reading.subjective == nullptr) return;
  const Population& population = reading.result.population;
  OutputFile& file = *reading.subjective;
  for (std::size_t j = 0; j < members.size(); ++j) {
    for (std::size_t k = j + 1; k < members.size(); ++k) {
      writeText(file, population.name(members[j]));
      writeText(file, "-");
      writeLine(file, population.name(members[k]));
    }
  }
}

IntakeOutcome readGroupRecord(Reading& reading, bool hasKindWord) {
  Population& population = reading.result.population;
  GroupRecords& records = reading.result.records;
  std::vector<Person>& members = reading.groupMembers;
  members.clear();
  trace(reading, TracedKind::Group, reading.words.token());
  while (!reading.words.endOfLine()) {
    reading.words.next();
    if (reading.words.token().empty()) continue;  // an empty word is never a member
    Person slot = lookUpMember(reading, nameOf(reading, reading.words.token()));
    if (slot == kNoSlot) return IntakeOutcome::TooManyPersons;
    members.push_back(slot);
  }
  Count others = static_cast<Count>(members.size()) - 1;
  for (Person slot : members) population.coOccurrenceTotal[slotOf(slot)] += others;
  writePairLines(reading, members);
  writeSubjectiveLine(reading, "=");
  // The records before the first T make a class of their own.
  if (!reading.classStarted) {
    records.classHeaders.emplace_back();
    reading.classStarted = true;
  }
  records.recordClass.push_back(static_cast<std::int32_t>(records.classHeaders.size()) - 1);
  records.start.push_back(records.members.size());
  records.informantOf.push_back(static_cast<std::int32_t>(population.informantCount));
  records.members.insert(records.members.end(), members.begin(), members.end());
  population.groupRecordCount += 1;
  if (hasKindWord) population.groupCount += 1;
  return IntakeOutcome::Complete;
}

void addSaturating(Cell& cell, Count amount) {
  Count sum = static_cast<Count>(cell) + amount;
  cell = sum > std::numeric_limits<Cell>::max() ? std::numeric_limits<Cell>::max()
                                                : static_cast<Cell>(sum);
}

}  // namespace

std::vector<std::string> classWordsOfPersons(Person persons, const GroupRecords& records) {
  // The classes of each person, in the order met: a record's class is the
  // same as or later than every earlier record's, so comparing with the last
  // class noted is enough to note each once.
  std::vector<std::int32_t> lastClass(slotOf(persons) + 1, -1);
  std::vector<std::vector<std::string_view>> each(slotOf(persons) + 1);
  for (std::size_t r = 0; r < records.start.size(); ++r) {
    const std::size_t end =
        r + 1 < records.start.size() ? records.start[r + 1] : records.members.size();
    const std::int32_t c = records.recordClass[r];
    const std::string& word = records.classHeaders[static_cast<std::size_t>(c)];
    for (std::size_t e = records.start[r]; e < end; ++e) {
      const std::size_t slot = slotOf(records.members[e]);
      if (lastClass[slot] == c) continue;
      lastClass[slot] = c;
      if (!word.empty()) each[slot].push_back(word);
    }
  }
  // In byte order, each word once, so that the order of the classes in the
  // file does not show.
  std::vector<std::string> words(each.size());
  for (std::size_t slot = 0; slot < each.size(); ++slot) {
    std::vector<std::string_view>& mine = each[slot];
    std::sort(mine.begin(), mine.end());
    mine.erase(std::unique(mine.begin(), mine.end()), mine.end());
    for (std::string_view word : mine) {
      if (!words[slot].empty()) words[slot].push_back(' ');
      words[slot].append(word);
    }
  }
  return words;
}

Intake readNominations(InputFile& data, OutputFile& report, OutputFile* subjectiveFile,
                       RecordTrace* recordTrace, const NameAliases* aliases) {
  Intake result;
  if (aliases != nullptr) result.aliasUses.resize(aliases->aliases.size());
  Reading reading{TokenReader(data, report),
                  report,
                  subjectiveFile,
                  recordTrace,
                  aliases,
                  result,
                  {},
                  {},
                  false};
  endLine(report);
  writeLine(report, "INFORMANTS AND THEIR NOMINATIONS (as they were found):");

  do {
    reading.words.next();
    // A first word that ends its line is dropped; the next word is the kind.
    if (reading.words.endOfLine()) {
      if (!reading.words.token().empty()) {
        trace(reading, TracedKind::DroppedWord, reading.words.token());
      }
      reading.words.next();
    }
    const std::string& kind = reading.words.token();
    if (kind == "I") {
      readInformantRecord(reading);
    } else if (kind == "T") {
      readHeaderRecord(reading);
    } else if (readGroupRecord(reading, !kind.empty()) == IntakeOutcome::TooManyPersons) {
      result.outcome = IntakeOutcome::TooManyPersons;
      return result;
    }
  } while (!atEndOfData(data));

  writeSubjectiveLine(reading, "#");
  // A data file cut short by a failing read must not pass for a complete
  // intake: every result would describe part of the data.
  if (data.readFailed) {
    result.outcome = IntakeOutcome::ReadFailed;
    result.readError = data.readError;
  }
  return result;
}

CoOccurrenceTable buildCoOccurrenceTable(const Population& population,
                                         const GroupRecords& records) {
  CoOccurrenceTable table;
  table.size = population.nomineeCount;
  table.cells.assign(population.persons() * population.persons(), 0);
  // Each record adds, for two members p and q named cp and cq times, cp * cq
  // in both orders, and cp * (cp - 1) on the diagonal: the count of ordered
  // pairs of different positions, without visiting every pair of positions.
  std::vector<Person> sorted;
  std::vector<std::pair<Person, Count>> distinct;
  const std::size_t count = records.start.size();
  for (std::size_t r = 0; r < count; ++r) {
    std::size_t begin = records.start[r];
    std::size_t end = r + 1 < count ? records.start[r + 1] : records.members.size();
    if (end - begin < 2) continue;
    sorted.assign(records.members.begin() + static_cast<std::ptrdiff_t>(begin),
                  records.members.begin() + static_cast<std::ptrdiff_t>(end));
    std::sort(sorted.begin(), sorted.end());
    distinct.clear();
    for (Person slot : sorted) {
      if (!distinct.empty() && distinct.back().first == slot) {
        distinct.back().second += 1;
      } else {
        distinct.emplace_back(slot, 1);
      }
    }
    for (const auto& [p, cp] : distinct) {
      for (const auto& [q, cq] : distinct) {
        addSaturating(table.at(p, q), p == q ? cp * (cp - 1) : cp * cq);
      }
    }
  }
  return table;
}

}  // namespace quorvane
