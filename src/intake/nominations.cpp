#include <algorithm>
#include <limits>

#include "intake/intake.h"

namespace quorvane {
namespace {

constexpr std::int32_t kNoSlot = -1;

// The roster slot of a member word; a new name gets the next slot and is
// listed in the report. kNoSlot when the roster is full.
std::int32_t lookUpMember(RunState& state, const std::string& word) {
  PopulationTables& tables = state.tables;
  auto found = tables.rosterSlot.find(word);
  if (found != tables.rosterSlot.end()) {
    tables.nominationCount[found->second] += 1;
    return found->second;
  }
  if (tables.nomineeCount == kMaxPersons) return kNoSlot;
  std::int32_t slot = ++tables.nomineeCount;
  tables.roster.push_back(word);
  tables.nominationCount.push_back(1);
  tables.coOccurrenceTotal.push_back(0);
  tables.rosterSlot.emplace(word, slot);
  writeText(state.report, "  N = ");
  writeText(state.report, word);
  return slot;
}

void writeSubjectiveLine(RunState& state, std::string_view text) {
  if (!state.options.statsWanted) return;
  writeText(state.subjectiveFile, text);
  endLine(state.subjectiveFile);
}

void readInformantRecord(RunState& state) {
  readToken(state);
  const std::string& name = state.tokenState.token;
  writeText(state.report, "  I = ");
  writeText(state.report, name);
  if (state.options.statsWanted) {
    writeText(state.subjectiveFile, "INFORM ");
    writeSubjectiveLine(state, name);
  }
  state.tables.informantCount += 1;
}

void readHeaderRecord(RunState& state) {
  readToken(state);
  OutputFile& report = state.report;
  endLine(report);
  writeText(report, "DATA FILE HEADER:");
  endLine(report);
  writeText(report, "  T = ");
  writeText(report, state.tokenState.token);
  endLine(report);
  endLine(report);
}

void writePairLines(RunState& state, const std::vector<std::int32_t>& members) {
  if (!state.options.statsWanted) return;
  const std::vector<std::string>& roster = state.tables.roster;
  OutputFile& file = state.subjectiveFile;
  for (std::size_t j = 0; j < members.size(); ++j) {
    for (std::size_t k = j + 1; k < members.size(); ++k) {
      writeText(file, roster[members[j]]);
      writeText(file, "-");
      writeText(file, roster[members[k]]);
      endLine(file);
    }
  }
}

IntakeOutcome readGroupRecord(RunState& state, bool hasKindWord) {
  PopulationTables& tables = state.tables;
  std::vector<std::int32_t>& members = tables.groupMembers;
  members.clear();
  while (!state.tokenState.endOfLine) {
    readToken(state);
    if (state.tokenState.token.empty()) continue;  // an empty word is never a member
    std::int32_t slot = lookUpMember(state, state.tokenState.token);
    if (slot == kNoSlot) return IntakeOutcome::TooManyPersons;
    members.push_back(slot);
  }
  Count others = static_cast<Count>(members.size()) - 1;
  for (std::int32_t slot : members) tables.coOccurrenceTotal[slot] += others;
  writePairLines(state, members);
  writeSubjectiveLine(state, "=");
  tables.recordedGroupStart.push_back(tables.recordedMembers.size());
  tables.recordedMembers.insert(tables.recordedMembers.end(), members.begin(), members.end());
  tables.groupRecordCount += 1;
  if (hasKindWord) tables.groupCount += 1;
  return IntakeOutcome::Complete;
}

void addSaturating(Cell& cell, Count amount) {
  Count sum = static_cast<Count>(cell) + amount;
  cell = sum > std::numeric_limits<Cell>::max() ? std::numeric_limits<Cell>::max()
                                                : static_cast<Cell>(sum);
}

}  // namespace

IntakeOutcome readNominations(RunState& state) {
  OutputFile& report = state.report;
  endLine(report);
  writeText(report, "INFORMANTS AND THEIR NOMINATIONS (as they were found):");
  endLine(report);

  do {
    readToken(state);
    // A first word that ends its line is dropped; the next word is the kind.
    if (state.tokenState.endOfLine) readToken(state);
    const std::string& kind = state.tokenState.token;
    if (kind == "I") {
      readInformantRecord(state);
    } else if (kind == "T") {
      readHeaderRecord(state);
    } else if (readGroupRecord(state, !kind.empty()) == IntakeOutcome::TooManyPersons) {
      return IntakeOutcome::TooManyPersons;
    }
  } while (!atEndOfData(state.dataFile));

  writeSubjectiveLine(state, "#");
  return IntakeOutcome::Complete;
}

void buildCoOccurrenceTable(PopulationTables& tables) {
  CoOccurrenceTable& table = tables.coOccurrence;
  table.size = tables.nomineeCount;
  table.cells.assign(static_cast<std::size_t>(table.size) * static_cast<std::size_t>(table.size),
                     0);
  // Each record adds, for two members p and q named cp and cq times, cp * cq
  // in both orders, and cp * (cp - 1) on the diagonal: the count of ordered
  // pairs of different positions, without visiting every pair of positions.
  std::vector<std::int32_t> sorted;
  std::vector<std::pair<std::int32_t, Count>> distinct;
  const std::size_t records = tables.recordedGroupStart.size();
  for (std::size_t r = 0; r < records; ++r) {
    std::size_t begin = tables.recordedGroupStart[r];
    std::size_t end =
        r + 1 < records ? tables.recordedGroupStart[r + 1] : tables.recordedMembers.size();
    if (end - begin < 2) continue;
    sorted.assign(tables.recordedMembers.begin() + static_cast<std::ptrdiff_t>(begin),
                  tables.recordedMembers.begin() + static_cast<std::ptrdiff_t>(end));
    std::sort(sorted.begin(), sorted.end());
    distinct.clear();
    for (std::int32_t slot : sorted) {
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
}

}  // namespace quorvane
