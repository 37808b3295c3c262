#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "check/check.h"
#include "check/near_spellings.h"
#include "intake/intake.h"
#include "text/name_forms.h"
#include "text/text.h"

namespace quorvane {
namespace {

// Lines count from 1, so 0 is free to mean that no line has been noted yet.
constexpr std::size_t kNoLine = 0;

// ---- The findings -----------------------------------------------------------

void addFinding(DataCheck& check, FindingKind kind, std::size_t line,
                std::vector<std::string> words = {}, std::size_t number = 0) {
  DataFinding finding;
  finding.kind = kind;
  finding.line = line;
  finding.words = std::move(words);
  finding.number = number;
  check.findings.push_back(std::move(finding));
}

struct Checking {
  DataCheck& check;
  const Intake& intake;
  const RecordTrace& trace;
  std::vector<std::size_t> firstLine;  // per person slot: where first named
  std::unordered_set<std::string> reportedNotUtf8;
  const Roster* roster = nullptr;  // the whole roster, when given
  // Each informant's groups so far, by informant, class and members (sorted,
  // each once), with the line that first gave each.
  std::map<std::vector<std::int64_t>, std::size_t> givenGroups;
};

// One class that names a person: its header word, how often its groups name
// them, and the line where it first does.
struct ClassNaming {
  std::string_view word;
  Count times = 0;
  std::size_t firstLine = 0;
};

// Per person slot, the classes (by header word, in the order first met;
// the records before the first T left out) whose groups name the person.
std::vector<std::vector<ClassNaming>> classNamings(const Checking& checking) {
  const Intake& intake = checking.intake;
  const GroupRecords& records = intake.records;
  std::vector<std::vector<ClassNaming>> namings(intake.population.persons() + 1);
  std::vector<std::size_t> recordLine(records.start.size(), kNoLine);
  for (const TracedRecord& record : checking.trace.records) {
    if (record.kind == TracedKind::Group && record.group < recordLine.size()) {
      recordLine[record.group] = record.line;
    }
  }
  for (std::size_t r = 0; r < records.start.size(); ++r) {
    const std::string& word =
        records.classHeaders[static_cast<std::size_t>(records.recordClass[r])];
    if (word.empty()) continue;
    const std::size_t end =
        r + 1 < records.start.size() ? records.start[r + 1] : records.members.size();
    for (std::size_t e = records.start[r]; e < end; ++e) {
      std::vector<ClassNaming>& mine = namings[slotOf(records.members[e])];
      auto same = std::find_if(mine.begin(), mine.end(),
                               [&word](const ClassNaming& c) { return c.word == word; });
      if (same == mine.end()) {
        mine.push_back(ClassNaming{word, 0, recordLine[r]});
        same = mine.end() - 1;
      }
      ++same->times;
    }
  }
  return namings;
}

// Two persons named in different classes only are two pupils, however near
// their names.
bool inDifferentClasses(const std::vector<ClassNaming>& a, const std::vector<ClassNaming>& b) {
  if (a.empty() || b.empty()) return false;
  for (const ClassNaming& x : a) {
    for (const ClassNaming& y : b) {
      if (x.word == y.word) return false;
    }
  }
  return true;
}

// A name the groups of two classes give is one person in every result file,
// though most often two pupils of one name.
void checkNamedInTwoClasses(Checking& checking,
                            const std::vector<std::vector<ClassNaming>>& namings) {
  bool rosterHasClasses = false;
  if (checking.roster != nullptr) {
    for (const Roster::Entry& entry : checking.roster->entries) {
      rosterHasClasses = rosterHasClasses || !entry.className.empty();
    }
  }
  const Population& population = checking.intake.population;
  for (Person p = 1; p <= population.nomineeCount; ++p) {
    const std::vector<ClassNaming>& mine = namings[slotOf(p)];
    if (mine.size() < 2) continue;
    addFinding(checking.check, FindingKind::NamedInTwoClasses, mine[1].firstLine,
               {population.name(p)}, mine.size());
    DataFinding& finding = checking.check.findings.back();
    for (const ClassNaming& c : mine) {
      finding.related.push_back(std::string(c.word) + " " + std::to_string(c.times));
    }
    if (rosterHasClasses) {
      finding.rosterHasClasses = true;
      auto entry = checking.roster->indexOf.find(population.name(p));
      if (entry != checking.roster->indexOf.end()) {
        finding.rosterClass = checking.roster->entries[entry->second].className;
      }
    }
  }
}

// The members of group record r, or none when the reading stopped inside it.
std::vector<Person> membersOf(const Intake& intake, std::size_t r) {
  const GroupRecords& records = intake.records;
  if (r >= records.start.size()) return {};
  std::size_t begin = records.start[r];
  // A record ends where the next one starts, and the last ends with the members: with starts 0, 3,
  // 5 and 9 members, record 1 is members 3 to 4 and record 2 is members 5 to 8.
  std::size_t end = r + 1 < records.start.size() ? records.start[r + 1] : records.members.size();
  return std::vector<Person>(records.members.begin() + static_cast<std::ptrdiff_t>(begin),
                             records.members.begin() + static_cast<std::ptrdiff_t>(end));
}

// Every word of a record as the file has it.
std::vector<std::string> wordsOf(const Checking& checking, const TracedRecord& record) {
  // A dropped word has nothing but its first word, so neither branch below adds to it.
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
  // insert reports false for a word already in the set, so later occurrences add no finding.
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

// The same members again from the same informant in the same class: the
// group analysis counts such a report once, as one informant repeating
// themselves is not two informants agreeing.
void checkRepeatedGroup(Checking& checking, const TracedRecord& record,
                        const std::vector<Person>& members) {
  const GroupRecords& records = checking.intake.records;
  if (members.empty() || record.group >= records.informantOf.size()) return;
  const std::int32_t informant = records.informantOf[record.group];
  if (informant == 0) return;  // before the first I: no informant is known
  std::vector<std::int64_t> key;
  key.push_back(informant);
  key.push_back(record.group < records.recordClass.size() ? records.recordClass[record.group] : 0);
  std::vector<std::int64_t> sorted(members.begin(), members.end());
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  key.insert(key.end(), sorted.begin(), sorted.end());
  const auto [given, first] = checking.givenGroups.emplace(std::move(key), record.line);
  if (!first) {
    addFinding(checking.check, FindingKind::GroupRepeatedByInformant, record.line,
               wordsOf(checking, record), given->second);
  }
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
  checkRepeatedGroup(checking, record, members);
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
    // Records are in file order, so comparing with the record just before is enough.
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
        // The first word also ends the line, so no member follows it. An empty first word is
        // passed over, as there would be nothing to show.
        if (record.endsItsLine && !record.firstWord.empty()) {
          addFinding(checking.check, FindingKind::GroupWithoutMembers, record.line,
                     {record.firstWord});
        }
        checkGroupMembers(checking, record);
        break;
    }
  }
}

// How a name is compared with the others: its composed letters and ASCII
// quotes (the form), and that form in small letters (the key).
struct NameForm {
  std::string form;
  std::string key;
};

// The key is made from the form, so equal forms have equal keys. checkNames relies on this when it
// tests forms before keys.
NameForm formOf(const std::string& name) {
  NameForm form;
  form.form = composeLatin(foldQuotes(name));
  form.key = foldLetterCase(form.form);
  return form;
}

void addPairFinding(Checking& checking, FindingKind kind, Person earlier, Person later,
                    std::size_t number = 0) {
  const Population& population = checking.intake.population;
  // The line is where the later name first appears, so firstLine must already be set for that
  // person.
  addFinding(checking.check, kind, checking.firstLine[slotOf(later)],
             {population.name(earlier), population.name(later)}, number);
  // back() is the finding just added; the counts follow the order of its two words.
  checking.check.findings.back().nominations = {population.nominations(earlier),
                                                population.nominations(later)};
}

// Numbered codes such as P001 and P002, or 101 and 102, differ by design.
bool differOnlyInDigits(const std::u32string& a, const std::u32string& b) {
  // P001 and P002 pass, as each differing place holds digits in both. P01 and P001 differ in
  // length and P001 and Q001 in a letter, so those pairs are still compared as near spellings.
  if (a.size() != b.size()) return false;
  auto isDigit = [](char32_t c) { return c >= '0' && c <= '9'; };
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (a[k] != b[k] && !(isDigit(a[k]) && isDigit(b[k]))) return false;
  }
  return true;
}

// Names within reach of each other's key: each pair of keys once, between
// the first person of each, listed where the later of the two is first named.
// Names of different classes only, and names the roster holds both, are
// two pupils.
void checkNearSpellings(Checking& checking, const std::vector<Person>& firstOfKey,
                        const std::vector<std::u32string>& keys,
                        const std::vector<std::vector<ClassNaming>>& namings) {
  const NearSpellingIndex index(keys);
  const Population& population = checking.intake.population;
  auto onRoster = [&checking, &population](Person p) {
    return checking.roster != nullptr && checking.roster->contains(population.name(p));
  };
  for (std::size_t k = 0; k < keys.size(); ++k) {
    for (const NearName& near : index.near(keys[k])) {
      if (near.index >= k || near.distance == 0) continue;
      if (differOnlyInDigits(keys[k], keys[near.index])) continue;
      const Person a = firstOfKey[near.index];
      const Person b = firstOfKey[k];
      if (inDifferentClasses(namings[slotOf(a)], namings[slotOf(b)])) continue;
      if (onRoster(a) && onRoster(b)) continue;
      addPairFinding(checking, FindingKind::NearSpelling, firstOfKey[near.index], firstOfKey[k],
                     near.distance);
    }
  }
}

// The roster's names: where each is first named, whether it is UTF-8, its
// length, how often it is given, and names that are written alike but for
// how letters or quotes are encoded, or but for letter case, or but for an
// edit or two.
void checkNames(Checking& checking) {
  const Population& population = checking.intake.population;
  const std::vector<std::vector<ClassNaming>> namings = classNamings(checking);
  checkNamedInTwoClasses(checking, namings);
  // Persons of a record the roster's capacity cut short were named there.
  const std::size_t lastLine =
      checking.trace.records.empty() ? kNoLine : checking.trace.records.back().line;
  std::unordered_map<std::string, Person> firstOfForm;
  std::unordered_map<std::string, std::size_t> keyIndex;
  std::vector<Person> firstOfKey;
  std::vector<std::u32string> keys;
  firstOfForm.reserve(population.persons());
  keyIndex.reserve(population.persons());
  for (Person p = 1; p <= population.nomineeCount; ++p) {
    std::size_t& line = checking.firstLine[slotOf(p)];
    if (line == kNoLine) line = lastLine;
    const std::string& name = population.name(p);
    checkUtf8(checking, name, line);
    if (name.size() != 3 && name.size() != 4) {
      addFinding(checking.check, FindingKind::NameLength, line, {name}, name.size());
    }
    if (population.nominations(p) == 1) {
      addFinding(checking.check, FindingKind::NamedOnce, line, {name});
    }
    NameForm form = formOf(name);
    auto [sameForm, newForm] = firstOfForm.emplace(form.form, p);
    if (!newForm) {
      addPairFinding(checking, FindingKind::SameWhenNormalised, sameForm->second, p);
      continue;
    }
    auto [sameKey, newKey] = keyIndex.emplace(form.key, keys.size());
    if (!newKey) {
      addPairFinding(checking, FindingKind::CaseOnlyDifference, firstOfKey[sameKey->second], p);
      continue;
    }
    firstOfKey.push_back(p);
    keys.push_back(charactersOf(form.key));
  }
  checkNearSpellings(checking, firstOfKey, keys, namings);
}

// Every name the roster of the file's classes does not hold, with the roster
// names nearest to it (those within reach, at the least distance).
void checkAgainstRoster(Checking& checking, const Roster& wholeRoster) {
  const Population& population = checking.intake.population;
  // The comparison is limited to the classes named by the file's headers.
  const Roster roster = rosterOfClasses(wholeRoster, checking.intake.records.classHeaders);
  std::vector<std::u32string> rosterKeys;
  rosterKeys.reserve(roster.entries.size());
  for (const Roster::Entry& entry : roster.entries) {
    // Roster names get the same folding as the file's names, so distances are not raised by case
    // or quotes. Positions match roster.entries, which n.index relies on below.
    rosterKeys.push_back(charactersOf(formOf(entry.name).key));
  }
  const NearSpellingIndex index(std::move(rosterKeys));
  for (Person p = 1; p <= population.nomineeCount; ++p) {
    const std::string& name = population.name(p);
    if (roster.contains(name)) continue;
    std::vector<NearName> near = index.near(charactersOf(formOf(name).key));
    // Starts above the two edits that count as near, so the first candidate replaces it; with no
    // candidates related stays empty.
    std::size_t least = 3;
    for (const NearName& n : near) least = std::min(least, n.distance);
    addFinding(checking.check, FindingKind::NotOnRoster, checking.firstLine[slotOf(p)], {name});
    for (const NearName& n : near) {
      // Ties are kept: distances 2, 1 and 1 leave the two names at distance 1.
      if (n.distance == least) {
        checking.check.findings.back().related.push_back(roster.entries[n.index].name);
      }
    }
  }
}

// A file that takes roster rows it mostly never names (a class file without
// T takes the whole school's roster) would give every other class's pupils
// as its isolates.
void checkRosterRowsNamed(Checking& checking, const Roster& wholeRoster) {
  const Population& population = checking.intake.population;
  const Roster roster = rosterOfClasses(wholeRoster, checking.intake.records.classHeaders);
  std::unordered_set<std::string_view> named;
  named.reserve(population.persons());
  for (Person p = 1; p <= population.nomineeCount; ++p) named.insert(population.name(p));
  std::size_t unnamed = 0;
  for (const Roster::Entry& entry : roster.entries)
    if (named.count(entry.name) == 0) ++unnamed;
  if (unnamed * 2 <= roster.entries.size()) return;
  addFinding(checking.check, FindingKind::RosterRowsUnnamed, 1, {}, unnamed);
  checking.check.findings.back().related = {std::to_string(roster.entries.size())};
}

// The roster's informants of the file's classes who have no I record (absent
// pupils), and informants whose name is on no roster (a name the groups give
// is found as not on the roster already), when the roster marks informants.
void checkInformants(Checking& checking, const Roster& wholeRoster) {
  const Roster roster = rosterOfClasses(wholeRoster, checking.intake.records.classHeaders);
  // A roster that names no informant of these classes says nothing of them
  // (the informants may be codes, as in many studies).
  if (std::none_of(roster.entries.begin(), roster.entries.end(),
                   [](const Roster::Entry& entry) { return entry.informant; })) {
    return;
  }
  std::unordered_set<std::string_view> reported;
  const Population& population = checking.intake.population;
  std::unordered_set<std::string_view> nominees;
  for (Person p = 1; p <= population.nomineeCount; ++p) nominees.insert(population.name(p));
  for (const TracedRecord& record : checking.trace.records) {
    if (record.kind != TracedKind::Informant) continue;
    if (!reported.insert(record.recordWord).second) continue;
    if (record.recordWord.empty() || roster.contains(record.recordWord) ||
        nominees.count(record.recordWord) > 0) {
      continue;
    }
    addFinding(checking.check, FindingKind::InformantNotOnRoster, record.line, {record.recordWord});
  }
  for (const Roster::Entry& entry : roster.entries) {
    if (!entry.informant || reported.count(entry.name) > 0) continue;
    addFinding(checking.check, FindingKind::InformantAbsent, 1, {entry.name});
  }
}

void checkAliases(Checking& checking, const NameAliases& aliases) {
  for (std::size_t k = 0; k < aliases.aliases.size(); ++k) {
    // aliasUses is read by the alias's position, so the aliases here must be those the reading was
    // given; checkDataFile passes the same ones to both.
    const AliasUse& use = checking.intake.aliasUses[k];
    if (use.times == 0) continue;
    addFinding(checking.check, FindingKind::AliasApplied, use.firstLine, {aliases.aliases[k].name},
               use.times);
    checking.check.findings.back().related = {aliases.aliases[k].use};
  }
}

}  // namespace

namespace {

// The findings of a reading, before they are filtered and ordered.
void checkRead(DataCheck& check, const Intake& intake, const RecordTrace& trace,
               bool byteOrderMarkSkipped, const CheckOptions& options) {
  if (byteOrderMarkSkipped) addFinding(check, FindingKind::ByteOrderMark, 1);
  Checking checking{check, intake,
                    trace, std::vector<std::size_t>(intake.population.persons() + 1, kNoLine),
                    {},    options.roster,
                    {}};
  checkRecords(checking);
  checkNames(checking);
  if (options.roster != nullptr) {
    checkAgainstRoster(checking, *options.roster);
    checkRosterRowsNamed(checking, *options.roster);
    checkInformants(checking, *options.roster);
  }
  if (options.aliases != nullptr) checkAliases(checking, *options.aliases);
  if (intake.population.groupCount == 0 && intake.outcome == IntakeOutcome::Complete) {
    addFinding(check, FindingKind::NoGroups, 1);
  }
  if (intake.outcome == IntakeOutcome::TooManyPersons) {
    addFinding(check, FindingKind::TooManyPersons,
               trace.records.empty() ? 1 : trace.records.back().line);
  }
  check.readFailed = intake.outcome == IntakeOutcome::ReadFailed;
  check.readError = intake.readError;
  check.persons = intake.population.persons();
  check.informants = static_cast<std::size_t>(intake.population.informantCount);
  check.groups = static_cast<std::size_t>(intake.population.groupCount);
  check.roster = intake.population.roster;
}

// Keeps the shown kinds, by line, and counts them.
void finishCheck(DataCheck& check, const CheckOptions& options) {
  std::erase_if(check.findings, [&options](const DataFinding& finding) {
    return !options.shown[static_cast<std::size_t>(finding.kind)];
  });
  std::stable_sort(check.findings.begin(), check.findings.end(),
                   [](const DataFinding& a, const DataFinding& b) {
                     if (a.line != b.line) return a.line < b.line;
                     return a.kind < b.kind;
                   });
  for (const DataFinding& finding : check.findings) {
    ++check.countOfKind[static_cast<std::size_t>(finding.kind)];
  }
}

}  // namespace

DataCheck checkDataFile(InputFile& file, const CheckOptions& options) {
  DataCheck check;
  if (file.utf16Refused) {
    check.utf16Refused = true;
    addFinding(check, FindingKind::Utf16Text, 1);
  } else {
    OutputFile noReport;  // never opened: intake's listing goes nowhere
    RecordTrace trace;
    const Intake intake = readNominations(file, noReport, nullptr, &trace, options.aliases);
    checkRead(check, intake, trace, file.byteOrderMarkSkipped, options);
  }
  finishCheck(check, options);
  return check;
}

DataCheck checkReading(const Intake& intake, const RecordTrace& trace, bool byteOrderMarkSkipped,
                       const CheckOptions& options) {
  DataCheck check;
  checkRead(check, intake, trace, byteOrderMarkSkipped, options);
  finishCheck(check, options);
  return check;
}

}  // namespace quorvane
