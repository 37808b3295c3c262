// The tables for other programs, written from a population made by hand.
// Statistics are worked out from their definitions (the Stirling product
// for m = 1 of n = 2 is 2p * sqrt(1 / pi) * 2(1 - p), with pi as the report
// has always taken it, 3.14159); the real-client test
// reads the tables of whole runs with pandas, networkx and PSPP.
#include "tables/tables.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace quorvane {
namespace {

using testing::FakePlatform;

// Groups {A, B, C} and {B, D}: n = 2; A, C and D are named once, B twice;
// A-D and C-D never share a group.
struct TableRun {
  FakePlatform platform;
  Screen screen{&platform};
  OutputSet console{screen};
  Population population;
  CoOccurrenceTable table;

  explicit TableRun(const std::vector<std::string>& names) {
    population.roster.insert(population.roster.end(), names.begin(), names.end());
    population.nomineeCount = 4;
    population.nominationCount = {0, 1, 2, 1, 1};
    population.coOccurrenceTotal = {0, 2, 3, 2, 1};
    population.groupCount = 2;
    table.size = 4;
    table.cells.assign(16, 0);
    for (auto [p, q] : {std::pair{1, 2}, {1, 3}, {2, 3}, {2, 4}}) {
      table.at(p, q) = 1;
      table.at(q, p) = 1;
    }
  }

  template <typename Write>
  const std::string& write(const std::string& name, Write writeTable) {
    OutputFile file;
    openOutput(file, console, name);
    writeTable(file);
    closeFile(file);
    return platform.files[name];
  }
};

TEST(Tables, PersonsAreListedInSlotOrderWithTheirNamesQuotedWhereNeeded) {
  TableRun run({"Smith,J", "O\"Neil", "1234", "Zo\xC3\xAB"});
  EXPECT_EQ(run.write("p.csv", [&](OutputFile& file) { writePersonsTable(file, run.population); }),
            "slot,name,nominations,cooccurrences,group,relative_centrality,centrality,"
            "network_centrality,class\r\n"
            "1,\"Smith,J\",1,2,,,,,\r\n"
            "2,\"O\"\"Neil\",2,3,,,,,\r\n"
            "3,1234,1,2,,,,,\r\n"
            "4,Zo\xC3\xAB,1,1,,,,,\r\n");
}

TEST(Tables, PairsRunInSlotOrderOfXThenYWithoutPairsNeverTogether) {
  TableRun run({"A", "B", "C", "D"});
  const std::vector<PairResult> pairs =
      pairResults(run.population, run.table, significanceTestFor("Z", significanceLevelFor("05")));
  // EX = 1 (B is in every group) and gX = n (B) leave z undefined: empty.
  const std::string half = "0.5641898";      // p = 0.5
  const std::string quarter = "0.42314234";  // p = 0.25
  const std::string header =
      "x,y,together,x_nominations,y_nominations,groups,cp,ex,z,pj,pb,z_significant,"
      "p_significant,exact_p,q_value,holm_p,backbone\r\n";
  EXPECT_EQ(
      run.write("q.csv", [&](OutputFile& file) { writePairsTable(file, run.population, pairs); }),
      header + "A,B,1,1,2,2,1,1,,0.5," + half +
          ",0,0,,,,\r\n"
          "A,C,1,1,1,2,1,0.5,1.4142135,0.25," +
          quarter +
          ",0,0,,,,\r\n"
          "B,A,1,2,1,2,0.5,0.5,,0.5," +
          half +
          ",0,0,,,,\r\n"
          "B,C,1,2,1,2,0.5,0.5,,0.5," +
          half +
          ",0,0,,,,\r\n"
          "B,D,1,2,1,2,0.5,0.5,,0.5," +
          half +
          ",0,0,,,,\r\n"
          "C,A,1,1,1,2,1,0.5,1.4142135,0.25," +
          quarter +
          ",0,0,,,,\r\n"
          "C,B,1,1,2,2,1,1,,0.5," +
          half +
          ",0,0,,,,\r\n"
          "D,B,1,1,2,2,1,1,,0.5," +
          half + ",0,0,,,,\r\n");
  for (const PairResult& pair : pairs) EXPECT_FALSE(isTie(pair));
}

TEST(Tables, GraphHasEveryPersonAsANodeAndAnEdgePerTie) {
  TableRun run({"A&B", "<B>", std::string("C\x01\"", 3),
                "\xFF"
                "D"});
  PairResult tie;
  tie.x = 2;
  tie.y = 4;
  tie.counts = PairCounts{2, 2, 1, 1};
  tie.statistics.CP = 0.5f;
  tie.statistics.Z = std::numeric_limits<float>::quiet_NaN();
  tie.statistics.PB = 0.25f;
  tie.statistics.pSignificant = true;
  PairResult none = tie;
  none.x = 1;
  none.statistics.pSignificant = false;
  const std::string& graph = run.write("t.graphml", [&](OutputFile& file) {
    writeTiesGraph(file, run.population, {none, tie});
  });
  EXPECT_EQ(graph.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<graphml ", 0), 0u);
  EXPECT_NE(graph.find("<graph id=\"ties\" edgedefault=\"directed\">\n"), std::string::npos);
  // Markup characters as entities; a control byte and a byte that is no
  // UTF-8 become U+FFFD.
  for (const std::string node :
       {"<node id=\"p1\"><data key=\"name\">A&amp;B</data><data key=\"nominations\">1</data>"
        "<data key=\"cooccurrences\">2</data></node>\n",
        "<node id=\"p2\"><data key=\"name\">&lt;B&gt;</data>",
        "<node id=\"p3\"><data key=\"name\">C\xEF\xBF\xBD&quot;</data>",
        "<node id=\"p4\"><data key=\"name\">\xEF\xBF\xBD"
        "D</data>"}) {
    EXPECT_NE(graph.find(node), std::string::npos) << node;
  }
  EXPECT_NE(graph.find("<edge source=\"p2\" target=\"p4\"><data key=\"together\">1</data>"
                       "<data key=\"cp\">0.5</data><data key=\"z\">NaN</data>"
                       "<data key=\"pb\">0.25</data><data key=\"z_significant\">false</data>"
                       "<data key=\"p_significant\">true</data></edge>\n"),
            std::string::npos)
      << graph;
  EXPECT_EQ(graph.find("source=\"p1\""), std::string::npos);
  for (const std::string key : {"name\" for=\"node\" attr.name=\"name\" attr.type=\"string\"",
                                "together\" for=\"edge\" attr.name=\"together\" attr.type=\"int\"",
                                "pb\" for=\"edge\" attr.name=\"pb\" attr.type=\"double\"",
                                "p_significant\" for=\"edge\" attr.name=\"p_significant\" "
                                "attr.type=\"boolean\""}) {
    EXPECT_NE(graph.find("<key id=\"" + key + "/>"), std::string::npos) << key;
  }
  const std::string end = "  </graph>\n</graphml>\n";
  EXPECT_EQ(graph.substr(graph.size() - end.size()), end);
}

}  // namespace
}  // namespace quorvane
