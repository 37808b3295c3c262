// tables: the results as tables and a graph file that other programs read.
//
// Owns three result files and every column in them: the persons table (one
// row per roster person), the pairs table (one row per ordered pair that
// shared a group at least once, with its statistics and marks) and the graph
// of the marked pairs (GraphML). Field rules come from table_text. It takes
// the population, the co-occurrence table, the run's test and, in a
// statistics run, the backbone analysis as parameters and writes only to the
// files it is handed; it never touches the console,
// the platform, the report or the run's options.
//
// Each file's row is made by one function of its own (appendPersonRow,
// appendPairRow, appendPersonNode, appendTieEdge), so a column is added in
// one place, and its header in the header function beside it.
#pragma once

#include <string>
#include <vector>

#include "backbone/backbone_files.h"
#include "intake/population.h"
#include "stats/stats.h"
#include "text/text.h"

namespace quorvane {

// One row of the pairs table: an ordered pair (x, y), x != y, with m >= 1.
struct TablePair {
  Person x = 0;
  Person y = 0;
  PairCounts counts;
  PairStatistics statistics;
  // The exact test of {x, y}, when the run made a backbone analysis
  // (analysed); the backbone columns are empty and the edge has no backbone
  // flag otherwise.
  bool analysed = false;
  PairBackbone backbone;
};

// Every ordered pair that shared a group at least once, in slot order of x,
// then of y, with the statistics the report's grid shows for it. Pairs with
// m = 0 are left out: they can never pass either test, and the list stays
// proportional to the data instead of to the square of the roster. With a
// backbone analysis each pair also gets its exact test's values.
std::vector<TablePair> pairsForTables(const Population& population, const CoOccurrenceTable& table,
                                      const SignificanceTest& test,
                                      const BackboneRun* backbone = nullptr);

// Whether the graph draws an edge for the pair: marked by either legacy test
// or a backbone tie (both ordered pairs are rows, so a backbone tie is drawn
// both ways).
bool isTie(const TablePair& pair);

// BASE_PERSONS.csv: slot,name,nominations,cooccurrences,group,
// relative_centrality,centrality,class; group and the centrality fields are
// empty without a backbone analysis (a run without statistics). class is the
// person's entry of classWords (per slot; the header words of the person's
// classes), empty when none is given.
void appendPersonsHeader(std::string& out);
void appendPersonRow(std::string& out, const Population& population, Person p,
                     const BackboneRun* backbone = nullptr,
                     const std::vector<std::string>* classWords = nullptr);
void writePersonsTable(OutputFile& file, const Population& population,
                       const BackboneRun* backbone = nullptr,
                       const std::vector<std::string>* classWords = nullptr);

// BASE_PAIRS_<level><criterion>.csv: x,y,together,x_nominations,
// y_nominations,groups,cp,ex,z,pj,pb,z_significant,p_significant,exact_p,
// q_value,holm_p,backbone.
void appendPairsHeader(std::string& out);
void appendPairRow(std::string& out, const Population& population, const TablePair& pair);
void writePairsTable(OutputFile& file, const Population& population,
                     const std::vector<TablePair>& pairs);

// BASE_TIES_<level><criterion>.graphml: a directed graph, one node per roster
// person (isolates included; with a backbone analysis each with its peer
// group), one edge per tie with its backbone flag, and the groups' modularity
// as graph data.
void appendGraphKeys(std::string& out);
void appendPersonNode(std::string& out, const Population& population, Person p,
                      const BackboneRun* backbone = nullptr);
void appendTieEdge(std::string& out, const TablePair& pair);
void writeTiesGraph(OutputFile& file, const Population& population,
                    const std::vector<TablePair>& pairs, const BackboneRun* backbone = nullptr);

}  // namespace quorvane
