// Fuzz target: the token reader and the record interpretation on arbitrary
// bytes, then the co-occurrence table built from what intake kept.
//
// Besides crashes and sanitizer reports it checks what must hold for any
// data: every roster name is a non-empty word without separators, never
// starts a comment and never holds the end-of-data byte; names are distinct;
// the nomination counts add up to the members recorded; the table is
// symmetric and its rows add up to each person's co-occurrence total. A
// file that starts with a UTF-16 mark is refused. The data check of the same
// bytes counts what intake counted and lists its findings by line. The
// backbone analysis gives p-values in [0, 1] that no correction lowers, puts
// exactly the tied persons into groups, and its randomised samples keep every
// margin.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "backbone/backbone.h"
#include "check/check.h"
#include "intake/intake.h"
#include "support/fake_platform.h"

namespace {

using quorvane::Count;
using quorvane::testing::FakePlatform;

// Inputs beyond 1 MiB add nothing the smaller ones cannot show. The table
// is built only for at most 2000 distinct names (16 MB of cells): 20000
// names of two bytes each fit in 40 KB of input, and their table of 1.6 GB
// would exhaust the fuzzer's memory limit instead of finding a fault.
constexpr std::size_t kMaxInputSize = 1 << 20;
constexpr std::int32_t kMaxTablePersons = 2000;

void require(bool condition) {
  if (!condition) std::abort();
}

void checkRoster(const quorvane::Population& tables, const quorvane::GroupRecords& records) {
  std::set<std::string> seen;
  Count nominations = 0;
  for (std::int32_t p = 1; p <= tables.nomineeCount; ++p) {
    const std::string& name = tables.name(p);
    require(!name.empty());
    require(name[0] != '#');
    for (char c : name) {
      unsigned char byte = static_cast<unsigned char>(c);
      require(byte > 32 && byte != quorvane::kEndOfDataByte);
    }
    require(seen.insert(name).second);
    nominations += tables.nominations(p);
  }
  require(nominations == static_cast<Count>(records.members.size()));
  require(tables.groupCount <= tables.groupRecordCount);
}

void checkTable(const quorvane::Population& tables, const quorvane::CoOccurrenceTable& table) {
  require(table.size == tables.nomineeCount);
  for (std::int32_t p = 1; p <= table.size; ++p) {
    Count row = 0;
    bool saturated = false;
    for (std::int32_t q = 1; q <= table.size; ++q) {
      require(table.at(p, q) >= 0);
      require(table.at(p, q) == table.at(q, p));
      row += table.at(p, q);
      saturated = saturated || table.at(p, q) == std::numeric_limits<quorvane::Cell>::max();
    }
    // A saturated cell (a name repeated tens of thousands of times in one
    // record) keeps its maximum, so only the others must add up.
    require(saturated || row == tables.coOccurrences(p));
  }
}

void checkBackbone(const quorvane::Population& tables, const quorvane::GroupRecords& records) {
  const quorvane::Incidence incidence = quorvane::incidenceFromRecords(
      tables.nomineeCount, records.members, records.start, records.recordClass,
      static_cast<std::int32_t>(records.classHeaders.size()));
  const quorvane::BackboneAnalysis analysis = quorvane::analyseBackbone(
      incidence, quorvane::BackboneOptions{0.05, quorvane::Correction::BenjaminiHochberg,
                                           quorvane::PairModel::Sdsm});
  for (std::size_t k = 0; k < analysis.tests.pairs.size(); ++k) {
    const double p = analysis.tests.pairs[k].p;
    require(p >= 0.0 && p <= 1.0);
    const quorvane::Adjusted adjusted = quorvane::adjustedValue(analysis.adjusted, p);
    require(adjusted.q >= p && adjusted.q <= 1.0);
    // Holm's values are never below BH's in exact arithmetic; the roundings
    // of the two may differ by a unit in the last place.
    require(adjusted.holm >= adjusted.q * (1.0 - 1e-15) && adjusted.holm <= 1.0);
  }
  std::vector<bool> tied(static_cast<std::size_t>(tables.nomineeCount) + 1, false);
  for (const quorvane::BackboneTie& tie : analysis.ties) {
    tied[static_cast<std::size_t>(tie.first)] = true;
    tied[static_cast<std::size_t>(tie.second)] = true;
  }
  for (std::size_t slot = 1; slot < tied.size(); ++slot) {
    require((analysis.groups.groupOf[slot] > 0) == tied[slot]);
  }
  require(analysis.groups.modularity >= -0.5 && analysis.groups.modularity <= 1.0);
  const quorvane::Centrality centrality =
      quorvane::computeCentrality(analysis.groups, tables.nominationCount);
  require(centrality.groups.size() == static_cast<std::size_t>(analysis.groups.groupCount));
  const quorvane::Incidence sample = quorvane::curveballSample(incidence, 1, 0, 20);
  require(sample.groupStart == incidence.groupStart);
  require(quorvane::groupsNaming(sample) == quorvane::groupsNaming(incidence));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInputSize) return 0;
  FakePlatform platform;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  platform.files["in.dat"] = bytes;
  quorvane::Screen screen{&platform};
  quorvane::OutputSet console{screen};
  quorvane::InputFile input;
  quorvane::OutputFile report;
  quorvane::OutputFile subjective;
  // The subjective file is written only in a statistics run; let the data's
  // length choose, so both kinds of run are explored.
  const bool statistics = size % 2 == 1;
  std::string reason;
  const std::string start = bytes.substr(0, 2);
  if (start == "\xFF\xFE" || start == "\xFE\xFF") {
    require(!quorvane::openInput(input, platform, "in.dat", reason) && input.utf16Refused);
    return 0;
  }
  require(quorvane::openInput(input, platform, "in.dat", reason));
  require(input.byteOrderMarkSkipped == (bytes.rfind("\xEF\xBB\xBF", 0) == 0));
  quorvane::openOutput(report, console, "report.txt");
  if (statistics) quorvane::openOutput(subjective, console, "sub.txt");

  quorvane::Intake intake =
      quorvane::readNominations(input, report, statistics ? &subjective : nullptr);
  const quorvane::Population& population = intake.population;
  require(intake.outcome == quorvane::IntakeOutcome::Complete ||
          population.nomineeCount == quorvane::kMaxPersons);
  checkRoster(population, intake.records);
  if (intake.outcome == quorvane::IntakeOutcome::Complete) {
    quorvane::writeSampleSummary(report, population, "map.txt");
    if (population.nomineeCount <= kMaxTablePersons) {
      checkTable(population, quorvane::buildCoOccurrenceTable(population, intake.records));
      checkBackbone(population, intake.records);
    }
  }
  quorvane::closeFile(input);
  quorvane::InputFile again;
  require(quorvane::openInput(again, platform, "in.dat", reason));
  const quorvane::DataCheck check = quorvane::checkDataFile(again);
  require(check.persons == population.persons());
  require(check.groups == static_cast<std::size_t>(population.groupCount));
  for (std::size_t k = 1; k < check.findings.size(); ++k) {
    require(check.findings[k - 1].line <= check.findings[k].line);
  }
  require(!quorvane::dataCheckListing("in.dat", check).empty());
  quorvane::closeFile(again);
  quorvane::closeFile(subjective);
  quorvane::closeFile(report);
  require(platform.files["in.dat"] == bytes);
  require(!console.outputFailed);
  return 0;
}
