#include "tables/tables.h"

#include <charconv>
#include <string_view>

#include "tables/table_text.h"

namespace quorvane {
namespace {

constexpr std::string_view kCsvLineEnd = "\r\n";
// A row is handed to the file once this much is gathered, so each row costs
// no call into the file.
constexpr std::size_t kRowsChunk = std::size_t{1} << 16;

void appendCount(std::string& out, Count value) {
  char text[24];
  std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

void appendFlag(std::string& out, bool value) {
  out.push_back(value ? '1' : '0');
}

void appendXmlBoolean(std::string& out, bool value) {
  out.append(value ? "true" : "false");
}

// Writes what is gathered when the chunk is full, or always when asked.
void handOver(OutputFile& file, std::string& gathered, bool always) {
  if (!always && gathered.size() < kRowsChunk) return;
  writeText(file, gathered);
  gathered.clear();
}

void appendNodeId(std::string& out, Person p) {
  out.push_back('p');
  appendCount(out, p);
}

void appendData(std::string& out, std::string_view key) {
  out.append("<data key=\"");
  out.append(key);
  out.append("\">");
}

void closeData(std::string& out) {
  out.append("</data>");
}

}  // namespace

std::vector<TablePair> pairsForTables(const Population& population, const CoOccurrenceTable& table,
                                      const SignificanceTest& test, const BackboneRun* backbone) {
  std::vector<TablePair> pairs;
  for (Person x = 1; x <= table.size; ++x) {
    const Cell* row = table.row(x);
    for (Person y = 1; y <= table.size; ++y) {
      const Cell together = row[slotOf(y - 1)];
      if (together < 1 || y == x) continue;
      TablePair pair;
      pair.x = x;
      pair.y = y;
      pair.counts = PairCounts{population.groupCount, population.nominations(x),
                               population.nominations(y), together};
      pair.statistics = computePairStatistics(pair.counts, test);
      if (backbone != nullptr) {
        pair.analysed = true;
        pair.backbone = pairBackbone(*backbone, x, y);
      }
      pairs.push_back(pair);
    }
  }
  return pairs;
}

bool isTie(const TablePair& pair) {
  return pair.statistics.zSignificant || pair.statistics.pSignificant || pair.backbone.tie;
}

// ---- Persons ----------------------------------------------------------------

void appendPersonsHeader(std::string& out) {
  out.append("slot,name,nominations,cooccurrences,group,relative_centrality,centrality,class");
}

void appendPersonRow(std::string& out, const Population& population, Person p,
                     const BackboneRun* backbone, const std::vector<std::string>* classWords) {
  appendCount(out, p);
  out.push_back(',');
  appendCsvField(out, population.name(p));
  out.push_back(',');
  appendCount(out, population.nominations(p));
  out.push_back(',');
  appendCount(out, population.coOccurrences(p));
  if (backbone != nullptr) {
    appendPersonBackbone(out, *backbone, p);
  } else {
    out.append(",,,");
  }
  out.push_back(',');
  if (classWords != nullptr) appendCsvField(out, (*classWords)[slotOf(p)]);
}

void writePersonsTable(OutputFile& file, const Population& population, const BackboneRun* backbone,
                       const std::vector<std::string>* classWords) {
  std::string gathered;
  appendPersonsHeader(gathered);
  gathered.append(kCsvLineEnd);
  for (Person p = 1; p <= population.nomineeCount; ++p) {
    appendPersonRow(gathered, population, p, backbone, classWords);
    gathered.append(kCsvLineEnd);
    handOver(file, gathered, false);
  }
  handOver(file, gathered, true);
}

// ---- Pairs ------------------------------------------------------------------

void appendPairsHeader(std::string& out) {
  out.append(
      "x,y,together,x_nominations,y_nominations,groups,cp,ex,z,pj,pb,z_significant,"
      "p_significant,exact_p,q_value,holm_p,backbone");
}

void appendPairRow(std::string& out, const Population& population, const TablePair& pair) {
  const PairStatistics& s = pair.statistics;
  appendCsvField(out, population.name(pair.x));
  out.push_back(',');
  appendCsvField(out, population.name(pair.y));
  out.push_back(',');
  appendCount(out, pair.counts.together);
  out.push_back(',');
  appendCount(out, pair.counts.rowNominations);
  out.push_back(',');
  appendCount(out, pair.counts.columnNominations);
  out.push_back(',');
  appendCount(out, pair.counts.groups);
  for (float value : {s.CP, s.EX, s.Z, s.PJ, s.PB}) {
    out.push_back(',');
    appendCsvStatistic(out, value);
  }
  out.push_back(',');
  appendFlag(out, s.zSignificant);
  out.push_back(',');
  appendFlag(out, s.pSignificant);
  if (!pair.analysed) {
    out.append(",,,,");
    return;
  }
  for (double value : {pair.backbone.p, pair.backbone.q, pair.backbone.holm}) {
    out.push_back(',');
    appendShortestDouble(out, value);
  }
  out.push_back(',');
  appendFlag(out, pair.backbone.tie);
}

void writePairsTable(OutputFile& file, const Population& population,
                     const std::vector<TablePair>& pairs) {
  std::string gathered;
  appendPairsHeader(gathered);
  gathered.append(kCsvLineEnd);
  for (const TablePair& pair : pairs) {
    appendPairRow(gathered, population, pair);
    gathered.append(kCsvLineEnd);
    handOver(file, gathered, false);
  }
  handOver(file, gathered, true);
}

// ---- Graph ------------------------------------------------------------------

void appendGraphKeys(std::string& out) {
  out.append(
      "  <key id=\"name\" for=\"node\" attr.name=\"name\" attr.type=\"string\"/>\n"
      "  <key id=\"nominations\" for=\"node\" attr.name=\"nominations\" attr.type=\"int\"/>\n"
      "  <key id=\"cooccurrences\" for=\"node\" attr.name=\"cooccurrences\" "
      "attr.type=\"int\"/>\n"
      "  <key id=\"together\" for=\"edge\" attr.name=\"together\" attr.type=\"int\"/>\n"
      "  <key id=\"cp\" for=\"edge\" attr.name=\"cp\" attr.type=\"double\"/>\n"
      "  <key id=\"z\" for=\"edge\" attr.name=\"z\" attr.type=\"double\"/>\n"
      "  <key id=\"pb\" for=\"edge\" attr.name=\"pb\" attr.type=\"double\"/>\n"
      "  <key id=\"z_significant\" for=\"edge\" attr.name=\"z_significant\" "
      "attr.type=\"boolean\"/>\n"
      "  <key id=\"p_significant\" for=\"edge\" attr.name=\"p_significant\" "
      "attr.type=\"boolean\"/>\n"
      "  <key id=\"backbone\" for=\"edge\" attr.name=\"backbone\" attr.type=\"boolean\"/>\n"
      "  <key id=\"group\" for=\"node\" attr.name=\"group\" attr.type=\"int\"/>\n"
      "  <key id=\"modularity\" for=\"graph\" attr.name=\"modularity\" "
      "attr.type=\"double\"/>\n");
}

void appendPersonNode(std::string& out, const Population& population, Person p,
                      const BackboneRun* backbone) {
  out.append("    <node id=\"");
  appendNodeId(out, p);
  out.append("\">");
  appendData(out, "name");
  appendXmlText(out, population.name(p));
  closeData(out);
  appendData(out, "nominations");
  appendCount(out, population.nominations(p));
  closeData(out);
  appendData(out, "cooccurrences");
  appendCount(out, population.coOccurrences(p));
  closeData(out);
  if (backbone != nullptr) {
    appendData(out, "group");
    appendCount(out, backbone->analysis.groups.groupOf[slotOf(p)]);
    closeData(out);
  }
  out.append("</node>\n");
}

void appendTieEdge(std::string& out, const TablePair& pair) {
  const PairStatistics& s = pair.statistics;
  out.append("    <edge source=\"");
  appendNodeId(out, pair.x);
  out.append("\" target=\"");
  appendNodeId(out, pair.y);
  out.append("\">");
  appendData(out, "together");
  appendCount(out, pair.counts.together);
  closeData(out);
  appendData(out, "cp");
  appendXmlStatistic(out, s.CP);
  closeData(out);
  appendData(out, "z");
  appendXmlStatistic(out, s.Z);
  closeData(out);
  appendData(out, "pb");
  appendXmlStatistic(out, s.PB);
  closeData(out);
  appendData(out, "z_significant");
  appendXmlBoolean(out, s.zSignificant);
  closeData(out);
  appendData(out, "p_significant");
  appendXmlBoolean(out, s.pSignificant);
  closeData(out);
  if (pair.analysed) {
    appendData(out, "backbone");
    appendXmlBoolean(out, pair.backbone.tie);
    closeData(out);
  }
  out.append("</edge>\n");
}

void writeTiesGraph(OutputFile& file, const Population& population,
                    const std::vector<TablePair>& pairs, const BackboneRun* backbone) {
  std::string gathered =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:schemaLocation=\"http://graphml.graphdrawing.org/xmlns "
      "http://graphml.graphdrawing.org/xmlns/1.0/graphml.xsd\">\n";
  appendGraphKeys(gathered);
  gathered.append("  <graph id=\"ties\" edgedefault=\"directed\">\n");
  if (backbone != nullptr) {
    gathered.append("    ");
    appendData(gathered, "modularity");
    appendShortestDouble(gathered, backbone->analysis.groups.modularity);
    closeData(gathered);
    gathered.push_back('\n');
  }
  for (Person p = 1; p <= population.nomineeCount; ++p) {
    appendPersonNode(gathered, population, p, backbone);
    handOver(file, gathered, false);
  }
  for (const TablePair& pair : pairs) {
    if (!isTie(pair)) continue;
    appendTieEdge(gathered, pair);
    handOver(file, gathered, false);
  }
  gathered.append("  </graph>\n</graphml>\n");
  handOver(file, gathered, true);
}

}  // namespace quorvane
