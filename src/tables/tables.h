// tables: the results as tables, a graph file and the backbone's summary
// that other programs read.
//
// Owns five result files and every column or sentence in them: the persons
// table (one row per roster person), the pairs table (one row per ordered
// pair that shared a group at least once, with its statistics and marks),
// the graph of the marked pairs (GraphML), the groups table (one row per peer
// group) and the backbone summary, whose sentences it also makes for the
// console and the map page; and the study's tables of --combined (the rows
// of every file's tables, the files table with one row per file, and the
// syntax that reads them). Field rules come from table_text. It takes the
// population, the pair results and, in a statistics run, the backbone
// analysis as parameters and writes only to the files it is handed; it
// computes no statistic and never touches the console, the platform, the
// report or the run's options.
//
// Each file's row is made by one function of its own (appendPersonRow,
// appendPairRow, appendPersonNode, appendTieEdge), so a column is added in
// one place, and its header in the header function beside it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "backbone/backbone_run.h"
#include "intake/name_lists.h"
#include "intake/population.h"
#include "io/io.h"
#include "stats/stats.h"
#include "tables/file_figures.h"

namespace quorvane {

// Whether the graph draws an edge for the pair: marked by either legacy test
// or a backbone tie (both ordered pairs are rows, so a backbone tie is drawn
// both ways).
bool isTie(const PairResult& pair);

// What the roster and the I records add to the persons of a run's tables:
// the roster of the file's classes (none when no roster was given) with its
// entries the data never names, and who reported groups.
struct RosterPersons {
  std::optional<Roster> roster;
  std::vector<std::size_t> neverNamed;         // entries of roster, in roster order
  std::unordered_set<std::string> informants;  // the names of the data's I records

  const Roster* classRoster() const { return roster ? &*roster : nullptr; }
  std::vector<Roster::Entry> neverNamedEntries() const;
};
// wholeRoster: the study's roster (null when none was given), of which the
// entries of the file's classes (their header words) count.
RosterPersons rosterPersonsOf(const Population& population, const Roster* wholeRoster,
                              const std::vector<std::string>& classHeaders,
                              const std::vector<std::string>& informants);
// The informant field of a name: "1" when it has an I record, "0" when the
// roster has it as an informant without one (an absent pupil), else empty.
std::string_view informantField(const RosterPersons& persons, const std::string& name);

// BASE_PERSONS.csv: slot,name,nominations,cooccurrences,group,
// relative_centrality,centrality,network_centrality,class; group and the
// three centrality fields are empty without a backbone analysis (a run
// without statistics). class is the person's entry of classWords (per slot;
// the header words of the person's classes), empty when none is given. With
// the roster of the file's classes (rosterPersons' roster), the columns
// informant (informantField's) and on_roster (1 or 0) follow,
// and the roster's persons the data never names follow the named ones, in
// roster order, their slots continuing: 0 nominations and co-occurrences,
// group 0 (empty without a backbone analysis), no centrality, the roster's
// class for them.
void appendPersonsHeader(std::string& out);
void appendPersonRow(std::string& out, const Population& population, Person p,
                     const BackboneRun* backbone = nullptr,
                     const std::vector<std::string>* classWords = nullptr);
void writePersonsTable(OutputFile& file, const Population& population,
                       const BackboneRun* backbone = nullptr,
                       const std::vector<std::string>* classWords = nullptr,
                       const RosterPersons* rosterPersons = nullptr);

// BASE_PAIRS_<level><criterion>.csv: x,y,together,x_nominations,
// y_nominations,groups,cp,ex,z,pj,pb,z_significant,p_significant,exact_p,
// q_value,holm_p,backbone.
void appendPairsHeader(std::string& out);
void appendPairRow(std::string& out, const Population& population, const PairResult& pair);
void writePairsTable(OutputFile& file, const Population& population, const PairResults& pairs);

// BASE_TIES_<level><criterion>.graphml: a directed graph, one node per roster
// person (isolates included; with a backbone analysis each with its peer
// group and centrality; with classWords its class; with a roster, on_roster
// and, after the named persons, its persons the data never names, their slots
// continuing), one edge per tie with its backbone flag and exact tails, and
// the groups' modularity as graph data.
void appendGraphKeys(std::string& out, bool withRoster = false);
void appendPersonNode(std::string& out, const Population& population, Person p,
                      const BackboneRun* backbone = nullptr,
                      const std::vector<std::string>* classWords = nullptr,
                      const RosterPersons* rosterPersons = nullptr);
void appendTieEdge(std::string& out, const PairResult& pair);
void writeTiesGraph(OutputFile& file, const Population& population, const PairResults& pairs,
                    const BackboneRun* backbone = nullptr,
                    const std::vector<std::string>* classWords = nullptr,
                    const RosterPersons* rosterPersons = nullptr);

// The persons table's group, relative_centrality, centrality and
// network_centrality fields of person p, each preceded by a comma: group 0,
// two empty fields and "isolated" for a person in no group.
void appendPersonBackbone(std::string& out, const BackboneRun& run, Person p);

// BASE_GROUPS_<level><criterion>.csv: group,size,base,centrality_value,
// centrality,members, one row per group; members are the names in slot
// order, separated by one blank. With split halves, a last column
// stability (stability[k - 1] for group k; empty where NaN).
void appendGroupsHeader(std::string& out, bool withStability = false, bool withClassTest = false);
void writeGroupsTable(OutputFile& file, const Population& population, const BackboneRun& run,
                      const std::vector<double>* stability = nullptr);

// The names of one run's tables, as the syntax file names them: each
// table's last name part, for the tables lie in the syntax file's folder.
// pairs and groups are empty in a run without statistics.
struct TableNames {
  std::string persons;
  std::string pairs;
  std::string groups;
};

// BASE_TABLES_<tag>.sps (BASE_TABLES.sps without statistics): syntax for
// PSPP and SPSS that reads the persons table into the dataset `persons`
// and, with a backbone analysis, the pairs and groups tables into `pairs`
// and `groups`; every column typed (counts and flags F, statistics F or E
// as wide as needed, text A as wide as its longest value; classWords and
// roster as the persons table was written with). The tables are named
// relative to the folder the syntax is run from, which is its own.
// groupStability: the groups table has the split halves' stability column.
void writeTablesSyntax(OutputFile& file, const TableNames& names, const Population& population,
                       const BackboneRun* backbone,
                       const std::vector<std::string>* classWords = nullptr,
                       const Roster* roster = nullptr, bool groupStability = false);

// The study tables of several data files together (--combined NAME):
// NAME_PERSONS, NAME_PAIRS and NAME_GROUPS with the tag of the runs. Each
// holds the rows of every file's table in the order the files are given,
// after two columns: file (the data file as given) and class (its header
// word, empty without one), or only file for a table with a class column
// of its own (the persons table); the other columns and their text are the
// file's table's own, copied. copyStudyRows copies one file's table from
// `table`, the header line too when withHeader (the first file's); every
// row of a table is one line, as no field holds a line end. False when
// the table cannot be read to its end (the reason is in table.readError).
// header and longestRow, when given, get the study table's header row and
// the length of its longest row so far.
bool copyStudyRows(OutputFile& study, InputFile& table, std::string_view dataFile,
                   std::string_view className, bool withHeader, std::string* header = nullptr,
                   std::size_t* longestRow = nullptr);

// The figures of a statistics run's analysis, added to those intake gives
// (persons, informants, groups records), with the split halves' ARI mean
// when they were made.
void addAnalysisFigures(FileFigures& figures, const BackboneRun& run,
                        const double* splitHalfAriMean = nullptr);

// The study's files table, NAME_FILES_<tag>.csv: file,class,persons,
// informants,group_records,backbone_ties,groups_of_3,grouped_share,
// modularity,null_samples,null_ties_p95,null_groups_of_3_p95,
// null_modularity_p95,split_half_ari_mean,model_fit; a row per completed
// file (its data file as given, its first header word), the analysis fields
// empty where the run made none.
struct FileRow {
  std::string file;
  std::string className;
  FileFigures figures;
};
void appendFilesHeader(std::string& out);
void writeFilesTable(OutputFile& file, const std::vector<FileRow>& rows);

// The study's syntax, NAME_TABLES_<tag>.sps: reads each study table into a
// dataset named as given, every column typed as a run's syntax types it (a
// column it does not know, an attribute of the context table, as a number),
// text as wide as the longest row of the table (longestRow).
struct StudySyntaxTable {
  std::string fileName;  // the table's last name part
  std::string header;    // its header row as written
  std::string dataset;
  std::size_t longestRow = 1;
};
void writeStudySyntax(OutputFile& file, const std::vector<StudySyntaxTable>& tables);

// The backbone summary in plain sentences, one per line, without line ends.
// With groups from the evidence it ends with a methods paragraph naming the
// program's version, then its references.
std::vector<std::string> backboneSummaryLines(const BackboneRun& run,
                                              std::string_view version = {});
// BASE_SUMMARY_<level><criterion>.txt: the summary's lines, each ended CR LF.
void writeSummary(OutputFile& file, const std::vector<std::string>& lines);

}  // namespace quorvane
