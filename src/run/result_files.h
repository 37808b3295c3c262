// result_files: every kind of file quorvane writes, the one list of them.
//
// Owns the kinds of result file (the legacy files, the tables, graph,
// summary, syntax, page and context of a run, the study tables of
// --combined and the comparison's two files), the name each kind is given
// for a run's settings, and the visit of every name a run, a study or a
// comparison writes. Whatever needs every result file (the guard of the
// inputs, the study tables, the report header, the docs' test) goes through
// this list, so that a kind added here is known to each of them; a kind
// without a name fails to compile (the name is a switch without default).
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "run/run_settings.h"

namespace quorvane {

enum class ResultKind {
  // The legacy files of a run.
  report,           // _1_NET_OUT_<level><criterion>.txt, or _Info.txt without statistics
  subjectiveKappa,  // _KAPPA_SUB_..., statistics runs
  objectiveKappa,   // _KAPPA_OBJ_..., statistics runs
  significanceMap,  // _2_SCM_MAP_..., statistics runs
  wordMatrix,       // _COOC4WORD.txt, when the matrices are wanted
  spssData,         // _COOC4SPSS.txt, as the word matrix
  spssSyntax,       // _COOC4SPSS.sps, as the word matrix
  // The new files of a run, named with the result tag in a statistics run.
  personsTable,  // _PERSONS_<tag>.csv, with the tables
  tablesSyntax,  // _TABLES_<tag>.sps, as the persons table
  pairsTable,    // _PAIRS_<tag>.csv, with the tables in a statistics run
  tiesGraph,     // _TIES_<tag>.graphml, as the pairs table
  groupsTable,   // _GROUPS_<tag>.csv, as the pairs table
  summary,       // _SUMMARY_<tag>.txt, as the pairs table
  mapPage,       // _MAP_<tag>.html, with the page in a statistics run
  context,       // _CONTEXT_<tag>.csv, with attributes in a statistics run
  // The study tables of --combined NAME (NAME is the base name).
  studyPersons,       // NAME_PERSONS_<tag>.csv
  studyPairs,         // NAME_PAIRS_<tag>.csv, statistics only
  studyGroups,        // NAME_GROUPS_<tag>.csv, statistics only
  studyContext,       // NAME_CONTEXT_<tag>.csv, with attributes, statistics only
  studyFiles,         // NAME_FILES_<tag>.csv, a row per file
  studyTablesSyntax,  // NAME_TABLES_<tag>.sps, reads the study tables
  // The comparison's files (COMPARE_A_B in its folder is the base name).
  comparisonTable,  // COMPARE_A_B_<tag>.csv, the moved persons
  comparisonText,   // COMPARE_A_B_<tag>.txt, the sentences
  // Two waves compared class by class (COMPARE_A_B, A and B the waves).
  studyComparison,  // COMPARE_A_B_CLASSES_<tag>.csv, a row per class
};

inline constexpr std::size_t kResultKindCount =
    static_cast<std::size_t>(ResultKind::studyComparison) + 1;

// Who writes a kind of file: every run, the study tables after a batch, or
// the comparison.
enum class ResultWriter { run, study, comparison };

ResultWriter writerOf(ResultKind kind);

// The name of the kind's file for these settings, whose baseName is the
// writer's (the data file's base name for a run, the study's for the study
// tables, FOLDER/COMPARE_A_B for a comparison); empty when such a run does
// not write that kind. The matrices' names are given whether or not they are
// wanted (the dialogue asks only after intake).
std::string resultFileName(ResultKind kind, const RunSettings& settings);

// The study table of a kind of table of a run (personsTable gives
// studyPersons, ...), or the run's table a study table is made of.
ResultKind runTableOf(ResultKind studyTable);

// Visits every name the writer writes with these settings (baseName as for
// resultFileName), in the order of the kinds; the matrices only when they
// are wanted.
using ResultVisit = std::function<void(ResultKind kind, const std::string& name)>;
void forEachResultFile(ResultWriter writer, const RunSettings& settings, const ResultVisit& visit);

// Every name of a run's results, by kind, worked out once (empty for the
// kinds a run does not write, the study's and the comparison's among them).
struct ResultNames {
  std::array<std::string, kResultKindCount> names;
  const std::string& operator[](ResultKind kind) const {
    return names[static_cast<std::size_t>(kind)];
  }
};
ResultNames resultNames(const RunSettings& settings);

}  // namespace quorvane
