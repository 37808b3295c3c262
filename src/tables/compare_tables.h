// compare_tables: the files and sentences that show what follows the peer
// groups: the peer-context table, the comparison of two analyses (the moved
// persons' table and its sentences) and the split-half lines of the summary.
//
// Owns every column and sentence of BASE_CONTEXT_<tag>.csv,
// COMPARE_<A>_<B>_<tag>.csv and COMPARE_<A>_<B>_<tag>.txt, and the summary's
// split-half sentences, and the reading back of an earlier run's persons and
// pairs tables for a comparison. It takes the comparison module's results and writes
// only to the files it is handed (CSV by table_text's rules, CR LF line
// ends, "." as the decimal point); it computes no figure and never touches
// the console, the platform or the run's options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compare/compare.h"
#include "intake/name_lists.h"
#include "io/io.h"
#include "text/csv_reader.h"

namespace quorvane {

// BASE_CONTEXT_<tag>.csv: name,group, then for each attribute ATTR: ATTR,
// ATTR_partners,ATTR_partners_n,ATTR_group,ATTR_group_n; one row per roster
// person in slot order (roster and groupOf per slot, slot 0 unused; group 0
// for a person in no group). A mean of no values is an empty field. The
// roster's persons the data never names (neverNamed, in roster order) follow:
// group 0, their own values from the attribute table, no partners and no
// group.
void writeContextTable(OutputFile& file, const std::vector<std::string>& roster,
                       const std::vector<std::int32_t>& groupOf, const AttributeTable& table,
                       const ContextScores& scores,
                       const std::vector<Roster::Entry>& neverNamed = {});

// COMPARE_<A>_<B>_<tag>.csv: name,group_a,group_b,moved,matched_group, one
// row per common person in A's slot order; matched_group is empty when the
// person's group of A has no match (or the person is in no group of A).
void writeMovedTable(OutputFile& file, const AnalysedPersons& a, const Comparison& comparison);

// One class of two waves compared: its data files (one empty when the
// class has a file on one side only) and their comparison, when made.
struct ClassComparison {
  std::string className;  // the data files' name without its extension
  std::string fileA;
  std::string fileB;
  std::optional<Comparison> comparison;
};

// COMPARE_<A>_<B>_CLASSES_<tag>.csv: class,file_a,file_b,persons_a,persons_b,
// common,moved,moved_share,kappa,kappa_se,ari,nmi,matched_groups, a row per
// class in the order given; the figures are the comparison's (moved_share
// moved / common; matched_groups the groups of A with a common member that
// match a group of B), empty where undefined or where the class has a file
// on one side only.
void writeClassComparisonTable(OutputFile& file, const std::vector<ClassComparison>& rows);

// The comparison's sentences, one a line, without line ends; nameA and nameB
// name the two analyses.
std::vector<std::string> comparisonLines(const Comparison& comparison, std::string_view nameA,
                                         std::string_view nameB);
// COMPARE_<A>_<B>_<tag>.txt: those lines, each ended CR LF.
void writeComparisonText(OutputFile& file, const std::vector<std::string>& lines);

// An earlier run's persons and pairs tables (as the CSV reader read them,
// named personsFile and pairsFile in messages) as the comparison reads an
// analysis: the persons the data named, in slot order (the roster's persons
// never named, with 0 nominations, are left out), their groups, and the
// backbone ties of the pairs table. Returns false with a one-line message
// naming the file and line for a table that is not one of a statistics run's:
// a column missing, a group or slot that is not a whole number, a run
// without statistics (empty groups), a pair naming a person the persons
// table does not hold.
bool analysedFromTables(const CsvTable& persons, std::string_view personsFile,
                        const CsvTable& pairs, std::string_view pairsFile,
                        AnalysedPersons& analysed, std::string& error);

// The summary's sentences on how the attribute file was read, when it was
// saved with semicolons (decimal commas) or held --missing codes; none
// otherwise.
std::vector<std::string> attributeReadingLines(const AttributeTable& table);

// The summary's sentences on the split halves.
std::vector<std::string> splitHalfLines(const SplitHalf& halves, std::uint64_t seed);

}  // namespace quorvane
