#include <string>

#include "check/check.h"
#include "intake/population.h"

namespace quorvane {
namespace {

std::string numberWord(std::size_t n) {
  return n == 2 ? "two" : n == 3 ? "three" : std::to_string(n);
}

// The separator goes in only once text has content, so an empty word at the front leaves none
// behind: "", "Ann", "Bo" with ", " gives "Ann, Bo".
std::string joined(const std::vector<std::string>& words, std::string_view separator) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text.append(separator);
    text += word;
  }
  return text;
}

// What the reading does, as the finding's line says it.
std::string whatTheReadingDoes(const DataFinding& finding) {
  const std::string number = std::to_string(finding.number);
  switch (finding.kind) {
    case FindingKind::ByteOrderMark:
      return "a UTF-8 byte-order mark starts the file: it is skipped";
    case FindingKind::Utf16Text:
      return "UTF-16 text: the file is refused (save it as UTF-8 or ANSI text)";
    case FindingKind::NotUtf8:
      return "not UTF-8 text: kept as these bytes";
    case FindingKind::WordsAfterInformant:
      return "words after the informant's name start a record of their own";
    case FindingKind::WordsAfterHeader:
      return "words after the header word start a record of their own";
    case FindingKind::LowerCaseKind:
      return finding.words.front() == "i"
                 ? "a lower-case i is read as a group record, not an informant"
                 : "a lower-case t is read as a group record, not a header";
    case FindingKind::DroppedWord:
      return "a line holding a single word is dropped";
    case FindingKind::GroupWithoutMembers:
      return "a single word after a dropped word is read as a group without members";
    case FindingKind::NameRepeatedInGroup:
      return "a name given " + number + " times in one group counts " + number + " times";
    case FindingKind::SameWhenNormalised:
      return "names that differ only in how accents or quotes are encoded are two persons";
    case FindingKind::CaseOnlyDifference:
      return "names that differ only in letter case are two persons";
    case FindingKind::NearSpelling:
      return finding.number == 1 ? "names 1 edit apart are two persons"
                                 : "names " + number + " edits apart are two persons";
    case FindingKind::NamedOnce:
      return "a name given only once in the whole file";
    case FindingKind::NameLength:
      return "a name of " + number +
             " bytes: the map and the objective file are laid out for 3 or 4";
    case FindingKind::LargeGroup:
      return "this group writes " + number + " pair lines to the subjective file";
    case FindingKind::TooManyPersons:
      return "more than " + std::to_string(kMaxPersons) + " persons: a run stops here";
    case FindingKind::NoGroups:
      return "the file holds no group record: a run has no persons to analyse";
    case FindingKind::NotOnRoster:
      return finding.related.empty()
                 ? "a name not on the roster (no roster name within reach)"
                 : "a name not on the roster (nearest: " + joined(finding.related, ", ") + ")";
    case FindingKind::AliasApplied:
      return "the aliases file reads this name as " + joined(finding.related, " ") + " (" + number +
             (finding.number == 1 ? " time" : " times") + ", first here)";
    case FindingKind::AttributeUnknown:
      return finding.related.empty()
                 ? "a name the data file does not name: its attributes are not used"
                 : "a name the data file does not name: its attributes are not used (nearest: " +
                       joined(finding.related, ", ") + ")";
    case FindingKind::NamedInTwoClasses: {
      std::string text = "a name named in the groups of " + numberWord(finding.number) +
                         " classes (" + joined(finding.related, ", ");
      if (finding.rosterHasClasses) {
        text += finding.rosterClass.empty() ? "; not on the roster"
                                            : "; the roster: " + finding.rosterClass;
      }
      return text + ")";
    }
    case FindingKind::RosterRowsUnnamed:
      return number + " of the " + joined(finding.related, "") +
             " roster rows this file takes are never named in it (a file without T takes "
             "every row: a T record gives it its class)";
    case FindingKind::InformantAbsent:
      return "an informant on the roster who reported no groups";
    case FindingKind::InformantNotOnRoster:
      return "an informant the roster does not hold";
    case FindingKind::GroupRepeatedByInformant:
      return "the informant gave this group already on line " + number +
             ": the group analysis counts it once";
  }
  return std::string();
}

// The kind's name in the summary.
const char* summaryName(FindingKind kind) {
  switch (kind) {
    case FindingKind::ByteOrderMark:
      return "byte-order mark";
    case FindingKind::Utf16Text:
      return "UTF-16 text";
    case FindingKind::NotUtf8:
      return "not UTF-8";
    case FindingKind::WordsAfterInformant:
      return "words after an informant's name";
    case FindingKind::WordsAfterHeader:
      return "words after a header word";
    case FindingKind::LowerCaseKind:
      return "lower-case i or t";
    case FindingKind::DroppedWord:
      return "dropped word";
    case FindingKind::GroupWithoutMembers:
      return "group without members";
    case FindingKind::NameRepeatedInGroup:
      return "name repeated in a group";
    case FindingKind::SameWhenNormalised:
      return "names differing only in encoding";
    case FindingKind::CaseOnlyDifference:
      return "names differing only in case";
    case FindingKind::NearSpelling:
      return "near spellings";
    case FindingKind::NamedOnce:
      return "names given once";
    case FindingKind::NameLength:
      return "name not 3 or 4 bytes long";
    case FindingKind::LargeGroup:
      return "large group";
    case FindingKind::TooManyPersons:
      return "too many persons";
    case FindingKind::NoGroups:
      return "no group record";
    case FindingKind::NotOnRoster:
      return "not on the roster";
    case FindingKind::AliasApplied:
      return "aliases applied";
    case FindingKind::AttributeUnknown:
      return "attribute name not in the data";
    case FindingKind::NamedInTwoClasses:
      return "names in two classes";
    case FindingKind::RosterRowsUnnamed:
      return "roster rows never named";
    case FindingKind::InformantAbsent:
      return "roster informants without a report";
    case FindingKind::InformantNotOnRoster:
      return "informants not on the roster";
    case FindingKind::GroupRepeatedByInformant:
      return "group repeated by its informant";
  }
  return "";
}

// The short names, in kind order.
constexpr std::string_view kKindNames[kFindingKinds] = {
    "byte-order-mark",
    "utf-16",
    "not-utf8",
    "words-after-informant",
    "words-after-header",
    "lower-case-kind",
    "dropped-word",
    "empty-group",
    "repeated-name",
    "same-after-normalising",
    "case",
    "near-spelling",
    "named-once",
    "name-length",
    "large-group",
    "too-many-persons",
    "no-groups",
    "not-on-roster",
    "alias",
    "attribute-unknown",
    "named-in-two-classes",
    "roster-rows-unnamed",
    "informant-absent",
    "informant-not-on-roster",
    "repeated-group",
};

// "1 person", "2 persons".
std::string counted(std::size_t count, const char* noun) {
  std::string text = std::to_string(count) + " " + noun;
  // Zero takes the plural too, as in "0 persons". Only nouns that form it with a plain s fit.
  if (count != 1) text += "s";
  return text;
}

void appendFindingLine(std::string& out, std::string_view fileName, const DataFinding& finding) {
  out.append(finding.file.empty() ? fileName : std::string_view(finding.file));
  out += ":" + std::to_string(finding.line) + ": " + whatTheReadingDoes(finding);
  for (std::size_t k = 0; k < finding.words.size(); ++k) {
    out += k == 0 ? ": " : " ";
    out += finding.words[k];
    if (k < finding.nominations.size()) {
      out += " (" + std::to_string(finding.nominations[k]) + ")";
    }
  }
  out += "\n";
}

}  // namespace

// The kind is used as an index without a check, so kKindNames must stay in enum order and kind
// must be below kFindingKinds.
std::string_view findingKindName(FindingKind kind) {
  return kKindNames[static_cast<std::size_t>(kind)];
}

std::optional<FindingKind> findingKindNamed(std::string_view name) {
  // The position of the match is the enum value, so this relies on the same order as
  // findingKindName. The comparison is exact, letter case included.
  for (std::size_t k = 0; k < kFindingKinds; ++k) {
    if (kKindNames[k] == name) return static_cast<FindingKind>(k);
  }
  return std::nullopt;
}

std::string dataCheckListing(std::string_view fileName, const DataCheck& check) {
  std::string out;
  for (const DataFinding& finding : check.findings) appendFindingLine(out, fileName, finding);
  const std::string prefix = std::string(fileName) + ": ";
  if (check.readFailed) {
    out += prefix + "reading failed part way (" + check.readError + "); findings up to there\n";
  }
  out += prefix + counted(check.persons, "person") + ", " + counted(check.informants, "informant") +
         ", " + counted(check.groups, "group") + "\n";
  const std::size_t applied =
      check.countOfKind[static_cast<std::size_t>(FindingKind::AliasApplied)];
  const std::string appliedText =
      applied == 0
          ? std::string()
          : "; " + std::to_string(applied) + (applied == 1 ? " alias applied" : " aliases applied");
  if (findingCount(check) == 0) {
    out += prefix + "no findings" + appliedText + "\n";
    return out;
  }
  out += prefix + counted(findingCount(check), "finding") + ":";
  bool first = true;
  for (std::size_t k = 0; k < kFindingKinds; ++k) {
    if (check.countOfKind[k] == 0 || k == static_cast<std::size_t>(FindingKind::AliasApplied)) {
      continue;
    }
    out += first ? " " : ", ";
    out += summaryName(static_cast<FindingKind>(k));
    out += " " + std::to_string(check.countOfKind[k]);
    first = false;
  }
  out += appliedText + "\n";
  return out;
}

}  // namespace quorvane
