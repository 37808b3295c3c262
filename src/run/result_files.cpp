#include "run/result_files.h"

namespace quorvane {
namespace {

// "_05E" (with the tag's analysis settings) in a statistics run, nothing
// without statistics: a run without statistics has only the persons table,
// without analysis columns.
std::string tagPart(const RunSettings& settings) {
  return settings.statsWanted ? "_" + resultTag(settings) : std::string();
}

// The legacy files carry the level and criterion only.
std::string legacySuffix(const RunSettings& settings) {
  return settings.level.text + settings.criterion + ".txt";
}

std::string statisticsOnly(const RunSettings& settings, std::string name) {
  return settings.statsWanted ? name : std::string();
}

std::string withTables(const RunSettings& settings, bool needsStatistics, std::string name) {
  if (!settings.tablesWanted || (needsStatistics && !settings.statsWanted)) return std::string();
  return name;
}

}  // namespace

ResultWriter writerOf(ResultKind kind) {
  switch (kind) {
    case ResultKind::report:
    case ResultKind::subjectiveKappa:
    case ResultKind::objectiveKappa:
    case ResultKind::significanceMap:
    case ResultKind::wordMatrix:
    case ResultKind::spssData:
    case ResultKind::spssSyntax:
    case ResultKind::personsTable:
    case ResultKind::tablesSyntax:
    case ResultKind::pairsTable:
    case ResultKind::tiesGraph:
    case ResultKind::groupsTable:
    case ResultKind::summary:
    case ResultKind::mapPage:
    case ResultKind::context:
      return ResultWriter::run;
    case ResultKind::studyPersons:
    case ResultKind::studyPairs:
    case ResultKind::studyGroups:
    case ResultKind::studyContext:
    case ResultKind::studyFiles:
    case ResultKind::studyTablesSyntax:
      return ResultWriter::study;
    case ResultKind::comparisonTable:
    case ResultKind::comparisonText:
    case ResultKind::studyComparison:
      return ResultWriter::comparison;
  }
  return ResultWriter::run;
}

std::string resultFileName(ResultKind kind, const RunSettings& settings) {
  const std::string& base = settings.baseName;
  switch (kind) {
    case ResultKind::report:
      return settings.statsWanted ? base + "_1_NET_OUT_" + legacySuffix(settings)
                                  : base + "_Info.txt";
    case ResultKind::subjectiveKappa:
      return statisticsOnly(settings, base + "_KAPPA_SUB_" + legacySuffix(settings));
    case ResultKind::objectiveKappa:
      return statisticsOnly(settings, base + "_KAPPA_OBJ_" + legacySuffix(settings));
    case ResultKind::significanceMap:
      return statisticsOnly(settings, base + "_2_SCM_MAP_" + legacySuffix(settings));
    case ResultKind::wordMatrix:
      return base + "_COOC4WORD.txt";
    case ResultKind::spssData:
      return base + "_COOC4SPSS.txt";
    case ResultKind::spssSyntax:
      return base + "_COOC4SPSS.sps";
    case ResultKind::personsTable:
    case ResultKind::studyPersons:
      return withTables(settings, false, base + "_PERSONS" + tagPart(settings) + ".csv");
    case ResultKind::tablesSyntax:
    case ResultKind::studyTablesSyntax:
      return withTables(settings, false, base + "_TABLES" + tagPart(settings) + ".sps");
    case ResultKind::studyFiles:
      return withTables(settings, false, base + "_FILES" + tagPart(settings) + ".csv");
    case ResultKind::pairsTable:
    case ResultKind::studyPairs:
      return withTables(settings, true, base + "_PAIRS" + tagPart(settings) + ".csv");
    case ResultKind::tiesGraph:
      return withTables(settings, true, base + "_TIES" + tagPart(settings) + ".graphml");
    case ResultKind::groupsTable:
    case ResultKind::studyGroups:
      return withTables(settings, true, base + "_GROUPS" + tagPart(settings) + ".csv");
    case ResultKind::summary:
      return withTables(settings, true, base + "_SUMMARY" + tagPart(settings) + ".txt");
    case ResultKind::mapPage:
      if (!settings.pageWanted) return std::string();
      return statisticsOnly(settings, base + "_MAP" + tagPart(settings) + ".html");
    case ResultKind::context:
    case ResultKind::studyContext:
      if (settings.attributes == nullptr) return std::string();
      return statisticsOnly(settings, base + "_CONTEXT" + tagPart(settings) + ".csv");
    case ResultKind::comparisonTable:
      return base + "_" + resultTag(settings) + ".csv";
    case ResultKind::comparisonText:
      return base + "_" + resultTag(settings) + ".txt";
    case ResultKind::studyComparison:
      return base + "_CLASSES_" + resultTag(settings) + ".csv";
  }
  return std::string();
}

ResultKind runTableOf(ResultKind studyTable) {
  switch (studyTable) {
    case ResultKind::studyPairs:
      return ResultKind::pairsTable;
    case ResultKind::studyGroups:
      return ResultKind::groupsTable;
    case ResultKind::studyContext:
      return ResultKind::context;
    default:
      return ResultKind::personsTable;
  }
}

void forEachResultFile(ResultWriter writer, const RunSettings& settings, const ResultVisit& visit) {
  for (std::size_t k = 0; k < kResultKindCount; ++k) {
    const auto kind = static_cast<ResultKind>(k);
    if (writerOf(kind) != writer) continue;
    const bool matrix = kind == ResultKind::wordMatrix || kind == ResultKind::spssData ||
                        kind == ResultKind::spssSyntax;
    if (matrix && !settings.matricesWanted) continue;
    const std::string name = resultFileName(kind, settings);
    if (!name.empty()) visit(kind, name);
  }
}

ResultNames resultNames(const RunSettings& settings) {
  ResultNames result;
  for (std::size_t k = 0; k < kResultKindCount; ++k) {
    const auto kind = static_cast<ResultKind>(k);
    if (writerOf(kind) == ResultWriter::run) result.names[k] = resultFileName(kind, settings);
  }
  return result;
}

}  // namespace quorvane
