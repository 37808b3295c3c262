// The one list of result files: each kind's name for the settings that call
// for it, the names each writer visits, and the README's list of outputs.
#include "run/result_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace quorvane::testing {
namespace {

RunSettings settingsFor(const std::string& base) {
  RunSettings settings;
  settings.dataFileName = base + ".dat";
  settings.baseName = base;
  return settings;
}

std::map<ResultKind, std::string> visited(ResultWriter writer, const RunSettings& settings) {
  std::map<ResultKind, std::string> names;
  forEachResultFile(writer, settings,
                    [&names](ResultKind kind, const std::string& name) { names[kind] = name; });
  return names;
}

TEST(ResultFiles, NamesFollowTheSettingsThatCallForThem) {
  RunSettings z = settingsFor("results");
  z.criterion = "Z";
  const ResultNames legacy = resultNames(z);
  EXPECT_EQ(legacy[ResultKind::report], "results_1_NET_OUT_05Z.txt");
  EXPECT_EQ(legacy[ResultKind::subjectiveKappa], "results_KAPPA_SUB_05Z.txt");
  EXPECT_EQ(legacy[ResultKind::objectiveKappa], "results_KAPPA_OBJ_05Z.txt");
  EXPECT_EQ(legacy[ResultKind::significanceMap], "results_2_SCM_MAP_05Z.txt");
  EXPECT_EQ(legacy[ResultKind::wordMatrix], "results_COOC4WORD.txt");
  EXPECT_EQ(legacy[ResultKind::spssData], "results_COOC4SPSS.txt");
  EXPECT_EQ(legacy[ResultKind::spssSyntax], "results_COOC4SPSS.sps");
  EXPECT_EQ(legacy[ResultKind::personsTable], "");  // no tables asked for
  EXPECT_EQ(legacy[ResultKind::mapPage], "");

  const AttributeTable attributes;
  RunSettings all = settingsFor("d/class");
  all.level = levelFromAnswer("10");
  all.tablesWanted = true;
  all.pageWanted = true;
  all.attributes = &attributes;
  all.correction = Correction::Holm;
  const ResultNames names = resultNames(all);
  EXPECT_EQ(names[ResultKind::significanceMap], "d/class_2_SCM_MAP_10E.txt");
  EXPECT_EQ(names[ResultKind::personsTable], "d/class_PERSONS_10E-holm.csv");
  EXPECT_EQ(names[ResultKind::tablesSyntax], "d/class_TABLES_10E-holm.sps");
  EXPECT_EQ(names[ResultKind::pairsTable], "d/class_PAIRS_10E-holm.csv");
  EXPECT_EQ(names[ResultKind::tiesGraph], "d/class_TIES_10E-holm.graphml");
  EXPECT_EQ(names[ResultKind::groupsTable], "d/class_GROUPS_10E-holm.csv");
  EXPECT_EQ(names[ResultKind::summary], "d/class_SUMMARY_10E-holm.txt");
  EXPECT_EQ(names[ResultKind::mapPage], "d/class_MAP_10E-holm.html");
  EXPECT_EQ(names[ResultKind::context], "d/class_CONTEXT_10E-holm.csv");
  EXPECT_EQ(names[ResultKind::studyPersons], "");  // not a run's file

  // Without statistics: the report without statistics, the persons table
  // and its syntax without a tag, nothing that needs the analysis.
  dropStatistics(all);
  EXPECT_EQ(visited(ResultWriter::run, all), (std::map<ResultKind, std::string>{
                                                 {ResultKind::report, "d/class_Info.txt"},
                                                 {ResultKind::wordMatrix, "d/class_COOC4WORD.txt"},
                                                 {ResultKind::spssData, "d/class_COOC4SPSS.txt"},
                                                 {ResultKind::spssSyntax, "d/class_COOC4SPSS.sps"},
                                                 {ResultKind::personsTable, "d/class_PERSONS.csv"},
                                                 {ResultKind::tablesSyntax, "d/class_TABLES.sps"},
                                             }));
  all.matricesWanted = false;
  EXPECT_EQ(visited(ResultWriter::run, all).count(ResultKind::wordMatrix), 0u);
}

TEST(ResultFiles, TheStudyAndTheComparisonVisitTheirOwnFiles) {
  RunSettings study = settingsFor("out/study");
  study.tablesWanted = true;
  EXPECT_EQ(visited(ResultWriter::study, study),
            (std::map<ResultKind, std::string>{
                {ResultKind::studyPersons, "out/study_PERSONS_05E.csv"},
                {ResultKind::studyPairs, "out/study_PAIRS_05E.csv"},
                {ResultKind::studyGroups, "out/study_GROUPS_05E.csv"},
                {ResultKind::studyFiles, "out/study_FILES_05E.csv"},
                {ResultKind::studyTablesSyntax, "out/study_TABLES_05E.sps"},
            }));
  EXPECT_EQ(runTableOf(ResultKind::studyPairs), ResultKind::pairsTable);
  dropStatistics(study);
  EXPECT_EQ(
      visited(ResultWriter::study, study),
      (std::map<ResultKind, std::string>{{ResultKind::studyPersons, "out/study_PERSONS.csv"},
                                         {ResultKind::studyFiles, "out/study_FILES.csv"},
                                         {ResultKind::studyTablesSyntax, "out/study_TABLES.sps"}}));

  const RunSettings comparison = settingsFor("f/COMPARE_a_b");
  EXPECT_EQ(visited(ResultWriter::comparison, comparison),
            (std::map<ResultKind, std::string>{
                {ResultKind::comparisonTable, "f/COMPARE_a_b_05E.csv"},
                {ResultKind::comparisonText, "f/COMPARE_a_b_05E.txt"},
                {ResultKind::studyComparison, "f/COMPARE_a_b_CLASSES_05E.csv"},
            }));
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each kind's file, with every setting that calls for it, is named in the
// README's list of outputs: a run's by its part after the base name, the
// study's and the comparison's whole (NAME_..., COMPARE_A_B_...), the tag as
// the README writes it (TAG) or as its examples of the legacy files show it
// (05E).
TEST(ResultFiles, EveryKindIsInTheReadmesListOfOutputs) {
  const std::string readme = readText(QUORVANE_SOURCE_DIR "/README.md");
  ASSERT_FALSE(readme.empty());
  const AttributeTable attributes;
  for (const bool statistics : {true, false}) {
    for (std::size_t k = 0; k < kResultKindCount; ++k) {
      const auto kind = static_cast<ResultKind>(k);
      const ResultWriter writer = writerOf(kind);
      RunSettings settings = settingsFor(writer == ResultWriter::study        ? "NAME"
                                         : writer == ResultWriter::comparison ? "COMPARE_A_B"
                                                                              : "BASE");
      settings.tablesWanted = true;
      settings.pageWanted = true;
      settings.attributes = &attributes;
      if (!statistics && writer != ResultWriter::comparison) dropStatistics(settings);
      std::string name = resultFileName(kind, settings);
      if (name.empty()) {
        // Only a statistics run's files have no name without statistics.
        EXPECT_FALSE(statistics) << "kind " << k << " has no name";
        continue;
      }
      if (writer == ResultWriter::run) name.erase(0, 4);
      std::string asTag = name;
      if (const std::size_t at = asTag.find("05E"); at != std::string::npos) {
        asTag.replace(at, 3, "TAG");
      }
      EXPECT_TRUE(readme.find(name) != std::string::npos || readme.find(asTag) != std::string::npos)
          << "README.md does not list " << name;
    }
  }
}

}  // namespace
}  // namespace quorvane::testing
