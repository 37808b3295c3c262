#include "support/picture_from_data.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "intake/intake.h"
#include "stats/stats.h"
#include "support/fake_platform.h"
#include "support/picture_sample.h"
#include "text/text.h"

namespace quorvane::testing {
namespace {

// Union-find over person indices, for the connected pieces of the ties.
std::int32_t rootOf(std::vector<std::int32_t>& parent, std::int32_t i) {
  while (parent[static_cast<std::size_t>(i)] != i) {
    std::size_t at = static_cast<std::size_t>(i);
    parent[at] = parent[static_cast<std::size_t>(parent[at])];
    i = parent[at];
  }
  return i;
}

bool marked(const SignificanceTest& test, const Population& population, Person x, Person y,
            Count together) {
  PairCounts counts{population.groupCount, population.nominations(x), population.nominations(y),
                    together};
  PairStatistics s = computePairStatistics(counts, test);
  return s.pSignificant || s.zSignificant;
}

}  // namespace

bool mapPageInputFromData(const std::string& dataFileName, const std::string& bytes,
                          MapPageInput& input, std::string& error) {
  FakePlatform platform;
  platform.files[dataFileName] = bytes;
  Console console{&platform};
  InputFile data;
  if (!openInput(data, platform, dataFileName, error)) return false;
  OutputFile report;
  openOutput(report, console, "report.txt");
  Intake intake = readNominations(data, report, nullptr);
  closeFile(report);
  closeFile(data);
  if (intake.outcome != IntakeOutcome::Complete) {
    error = "the intake did not complete";
    return false;
  }
  const Population& population = intake.population;
  CoOccurrenceTable table = buildCoOccurrenceTable(population, intake.records);
  SignificanceTest test = significanceTestFor("E", "05");

  input = MapPageInput();
  input.dataFileName = dataFileName;
  input.level = "05";
  input.criterion = "E";
  const Person n = population.nomineeCount;
  for (Person p = 1; p <= n; ++p) {
    MapPerson person;
    person.name = population.name(p);
    person.nominations = static_cast<std::int32_t>(population.nominations(p));
    input.persons.push_back(person);
  }
  std::vector<std::int32_t> parent(static_cast<std::size_t>(n));
  std::iota(parent.begin(), parent.end(), 0);
  std::size_t backbone = 0, legacyOnly = 0;
  for (Person p = 1; p <= n; ++p) {
    for (Person q = p + 1; q <= n; ++q) {
      Cell together = table.at(p, q);
      if (together == 0) continue;
      bool forward = marked(test, population, p, q, together);
      bool backward = marked(test, population, q, p, together);
      if (!forward && !backward) continue;
      bool both = forward && backward && together >= 3;
      input.ties.push_back({p - 1, q - 1, together, both});
      if (both) {
        ++backbone;
        parent[static_cast<std::size_t>(rootOf(parent, p - 1))] = rootOf(parent, q - 1);
      } else {
        ++legacyOnly;
      }
    }
  }
  // Groups numbered by their first member; a piece of one person is no group.
  std::vector<std::int32_t> size(static_cast<std::size_t>(n), 0);
  for (std::int32_t i = 0; i < n; ++i) ++size[static_cast<std::size_t>(rootOf(parent, i))];
  std::vector<std::int32_t> number(static_cast<std::size_t>(n), 0);
  std::int32_t groups = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    std::size_t root = static_cast<std::size_t>(rootOf(parent, i));
    if (size[root] < 2) continue;
    if (number[root] == 0) number[root] = ++groups;
    input.persons[static_cast<std::size_t>(i)].group = number[root];
  }
  classifyByNominations(input);
  input.summary = {
      std::to_string(n) + " persons named in " + std::to_string(population.groupCount) + " groups.",
      std::to_string(backbone + legacyOnly) + " pairs marked by the legacy test (criterion E, " +
          "5 % level); " + std::to_string(backbone) +
          " of them in both directions with 3 or more groups naming both.",
      std::to_string(groups) + " groups: the connected pieces of those pairs."};
  return true;
}

}  // namespace quorvane::testing
