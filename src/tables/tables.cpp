#include "tables/tables.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "tables/table_text.h"

namespace quorvane {
namespace {

constexpr std::string_view kCsvLineEnd = "\r\n";

// A 64-bit integer takes at most 20 characters with its sign, so the buffer holds it and the
// result needs no check.
void appendCount(std::string& out, Count value) {
  char text[24];
  std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

void appendFlag(std::string& out, bool value) {
  out.push_back(value ? '1' : '0');
}

// The GraphML keys declare these values as boolean and they are spelled out there; the CSV tables
// use 1 and 0.
void appendXmlBoolean(std::string& out, bool value) {
  out.append(value ? "true" : "false");
}

// Nodes and edges both take their ids from here, which is what makes an edge's ends match its
// nodes: slot 12 is "p12".
void appendNodeId(std::string& out, Person p) {
  out.push_back('p');
  appendCount(out, p);
}

// The key goes in unescaped and has to be one of the ids that appendGraphKeys declares. Each call
// needs a closeData after the value.
void appendData(std::string& out, std::string_view key) {
  out.append("<data key=\"");
  out.append(key);
  out.append("\">");
}

void closeData(std::string& out) {
  out.append("</data>");
}

}  // namespace

// One of the three criteria is enough. This decides which pairs become edges of the graph; the
// pairs table does not use it.
bool isTie(const PairResult& pair) {
  return pair.statistics.zSignificant || pair.statistics.pSignificant || pair.backbone.tie;
}

// ---- Persons ----------------------------------------------------------------

RosterPersons rosterPersonsOf(const Population& population, const Roster* wholeRoster,
                              const std::vector<std::string>& classHeaders,
                              const std::vector<std::string>& informants) {
  RosterPersons persons;
  persons.informants.insert(informants.begin(), informants.end());
  if (wholeRoster == nullptr) return persons;
  persons.roster = rosterOfClasses(*wholeRoster, classHeaders);
  std::vector<bool> named(persons.roster->entries.size(), false);
  for (Person p = 1; p <= population.nomineeCount; ++p) {
    auto entry = persons.roster->indexOf.find(population.name(p));
    if (entry != persons.roster->indexOf.end()) named[entry->second] = true;
  }
  for (std::size_t k = 0; k < named.size(); ++k) {
    if (!named[k]) persons.neverNamed.push_back(k);
  }
  return persons;
}

std::vector<Roster::Entry> RosterPersons::neverNamedEntries() const {
  std::vector<Roster::Entry> entries;
  for (std::size_t k : neverNamed) entries.push_back(roster->entries[k]);
  return entries;
}

std::string_view informantField(const RosterPersons& persons, const std::string& name) {
  if (persons.informants.count(name) > 0) return "1";
  if (!persons.roster) return "";
  auto entry = persons.roster->indexOf.find(name);
  if (entry != persons.roster->indexOf.end() && persons.roster->entries[entry->second].informant) {
    return "0";
  }
  return "";
}

void appendPersonsHeader(std::string& out) {
  out.append(
      "slot,name,nominations,cooccurrences,group,relative_centrality,centrality,"
      "network_centrality,class");
}

void appendPersonRow(std::string& out, const Population& population, Person p,
                     const BackboneRun* backbone, const std::vector<std::string>* classWords) {
  appendCount(out, p);
  out.push_back(',');
  appendCsvTextCell(out, population.name(p));
  out.push_back(',');
  appendCount(out, population.nominations(p));
  out.push_back(',');
  appendCount(out, population.coOccurrences(p));
  if (backbone != nullptr) {
    appendPersonBackbone(out, *backbone, p);
  } else {
    out.append(",,,,");
  }
  out.push_back(',');
  if (classWords != nullptr) appendCsvTextCell(out, (*classWords)[slotOf(p)]);
}

namespace {

// A roster person the data never names, in slot `slot`, with the roster's
// class for them.
void appendUnnamedRow(std::string& out, Count slot, const Roster::Entry& entry, bool analysed,
                      std::string_view informant) {
  appendCount(out, slot);
  out.push_back(',');
  appendCsvTextCell(out, entry.name);
  out.append(analysed ? ",0,0,0,,,isolated," : ",0,0,,,,,");
  appendCsvTextCell(out, entry.className);
  out.push_back(',');
  out.append(informant);
  out.append(",1");
}

}  // namespace

void writePersonsTable(OutputFile& file, const Population& population, const BackboneRun* backbone,
                       const std::vector<std::string>* classWords,
                       const RosterPersons* rosterPersons) {
  const RosterPersons none;
  const RosterPersons& persons = rosterPersons != nullptr ? *rosterPersons : none;
  const Roster* roster = persons.classRoster();
  std::string gathered;
  appendPersonsHeader(gathered);
  if (roster != nullptr) gathered.append(",informant,on_roster");
  gathered.append(kCsvLineEnd);
  for (Person p = 1; p <= population.nomineeCount; ++p) {
    appendPersonRow(gathered, population, p, backbone, classWords);
    if (roster != nullptr) {
      gathered.push_back(',');
      gathered.append(informantField(persons, population.name(p)));
      gathered.append(roster->contains(population.name(p)) ? ",1" : ",0");
    }
    gathered.append(kCsvLineEnd);
    writeRowsOnceFull(file, gathered);
  }
  Count slot = population.nomineeCount;
  for (std::size_t k : persons.neverNamed) {
    const Roster::Entry& entry = roster->entries[k];
    appendUnnamedRow(gathered, ++slot, entry, backbone != nullptr,
                     informantField(persons, entry.name));
    gathered.append(kCsvLineEnd);
    writeRowsOnceFull(file, gathered);
  }
  writeRows(file, gathered);
}

// Starts with a comma, because it continues a row that appendPersonRow has begun. Group 0 means no
// group; both centrality fields are then empty, while the network centrality is still written.
void appendPersonBackbone(std::string& out, const BackboneRun& run, Person p) {
  const std::int32_t group = run.analysis.groups.groupOf[slotOf(p)];
  out.push_back(',');
  appendCount(out, group);
  out.push_back(',');
  if (group != 0) {
    const CentralityClass level = run.centrality.persons[slotOf(p)];
    // Without a centrality class the relative value is left empty instead of being printed as a
    // number.
    if (level != CentralityClass::None) {
      appendShortestDouble(out, run.centrality.relative[slotOf(p)]);
    }
    out.push_back(',');
    out.append(centralityName(level));
  } else {
    out.push_back(',');
  }
  out.push_back(',');
  out.append(networkCentralityName(run.centrality.network[slotOf(p)]));
}

// ---- Pairs ------------------------------------------------------------------

void appendPairsHeader(std::string& out) {
  out.append(
      "x,y,together,x_nominations,y_nominations,groups,cp,ex,z,pj,pb,z_significant,"
      "p_significant,exact_p,q_value,holm_p,backbone");
}

void appendPairRow(std::string& out, const Population& population, const PairResult& pair) {
  const PairStatistics& s = pair.statistics;
  appendCsvTextCell(out, population.name(pair.x));
  out.push_back(',');
  appendCsvTextCell(out, population.name(pair.y));
  out.push_back(',');
  appendCount(out, pair.counts.together);
  out.push_back(',');
  appendCount(out, pair.counts.rowNominations);
  out.push_back(',');
  appendCount(out, pair.counts.columnNominations);
  out.push_back(',');
  appendCount(out, pair.counts.groups);
  // The order has to follow cp,ex,z,pj,pb of the header. An undefined value leaves its field empty
  // but keeps its comma.
  for (float value : {s.CP, s.EX, s.Z, s.PJ, s.PB}) {
    out.push_back(',');
    appendCsvStatistic(out, value);
  }
  out.push_back(',');
  appendFlag(out, s.zSignificant);
  out.push_back(',');
  appendFlag(out, s.pSignificant);
  // Exact_p, q_value, holm_p and backbone stay empty for a pair outside the analysis, so that it
  // can be told from an analysed pair that is no tie, which has 0.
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

// Writes every pair that forEach visits, tie or not, in the order it visits them.
void writePairsTable(OutputFile& file, const Population& population, const PairResults& pairs) {
  std::string gathered;
  appendPairsHeader(gathered);
  gathered.append(kCsvLineEnd);
  pairs.forEach([&](const PairResult& pair) {
    appendPairRow(gathered, population, pair);
    gathered.append(kCsvLineEnd);
    writeRowsOnceFull(file, gathered);
  });
  writeRows(file, gathered);
}

// ---- Graph ------------------------------------------------------------------

void appendGraphKeys(std::string& out, bool withRoster) {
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
      "attr.type=\"double\"/>\n"
      "  <key id=\"exact_p\" for=\"edge\" attr.name=\"exact_p\" attr.type=\"double\"/>\n"
      "  <key id=\"q_value\" for=\"edge\" attr.name=\"q_value\" attr.type=\"double\"/>\n"
      "  <key id=\"holm_p\" for=\"edge\" attr.name=\"holm_p\" attr.type=\"double\"/>\n"
      "  <key id=\"relative_centrality\" for=\"node\" attr.name=\"relative_centrality\" "
      "attr.type=\"double\"/>\n"
      "  <key id=\"centrality\" for=\"node\" attr.name=\"centrality\" "
      "attr.type=\"string\"/>\n"
      "  <key id=\"network_centrality\" for=\"node\" attr.name=\"network_centrality\" "
      "attr.type=\"string\"/>\n"
      "  <key id=\"class\" for=\"node\" attr.name=\"class\" attr.type=\"string\"/>\n");
  if (withRoster) {
    out.append(
        "  <key id=\"on_roster\" for=\"node\" attr.name=\"on_roster\" "
        "attr.type=\"boolean\"/>\n");
  }
}

void appendPersonNode(std::string& out, const Population& population, Person p,
                      const BackboneRun* backbone, const std::vector<std::string>* classWords,
                      const RosterPersons* rosterPersons) {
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
    const std::int32_t group = backbone->analysis.groups.groupOf[slotOf(p)];
    appendData(out, "group");
    appendCount(out, group);
    closeData(out);
    // A person in no group has no centrality: the data is left out.
    const CentralityClass level =
        group != 0 ? backbone->centrality.persons[slotOf(p)] : CentralityClass::None;
    if (level != CentralityClass::None) {
      appendData(out, "relative_centrality");
      appendShortestDouble(out, backbone->centrality.relative[slotOf(p)]);
      closeData(out);
      appendData(out, "centrality");
      out.append(centralityName(level));
      closeData(out);
    }
    appendData(out, "network_centrality");
    out.append(networkCentralityName(backbone->centrality.network[slotOf(p)]));
    closeData(out);
  }
  if (classWords != nullptr) {
    appendData(out, "class");
    appendXmlText(out, (*classWords)[slotOf(p)]);
    closeData(out);
  }
  if (rosterPersons != nullptr && rosterPersons->roster) {
    appendData(out, "on_roster");
    appendXmlBoolean(out, rosterPersons->roster->contains(population.name(p)));
    closeData(out);
  }
  out.append("</node>\n");
}

namespace {

// A roster person the data never names: a node of degree 0.
void appendUnnamedNode(std::string& out, Person slot, const Roster::Entry& entry, bool analysed) {
  out.append("    <node id=\"");
  appendNodeId(out, slot);
  out.append("\">");
  appendData(out, "name");
  appendXmlText(out, entry.name);
  closeData(out);
  out.append("<data key=\"nominations\">0</data><data key=\"cooccurrences\">0</data>");
  if (analysed) {
    out.append("<data key=\"group\">0</data><data key=\"network_centrality\">isolated</data>");
  }
  appendData(out, "class");
  appendXmlText(out, entry.className);
  closeData(out);
  out.append("<data key=\"on_roster\">true</data></node>\n");
}

}  // namespace

void appendTieEdge(std::string& out, const PairResult& pair) {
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
    const std::pair<std::string_view, double> tails[] = {
        {"exact_p", pair.backbone.p}, {"q_value", pair.backbone.q}, {"holm_p", pair.backbone.holm}};
    for (const auto& [key, value] : tails) {
      appendData(out, key);
      appendShortestDouble(out, value);
      closeData(out);
    }
  }
  out.append("</edge>\n");
}

void writeTiesGraph(OutputFile& file, const Population& population, const PairResults& pairs,
                    const BackboneRun* backbone, const std::vector<std::string>* classWords,
                    const RosterPersons* rosterPersons) {
  const bool withRoster = rosterPersons != nullptr && rosterPersons->roster;
  std::string gathered =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:schemaLocation=\"http://graphml.graphdrawing.org/xmlns "
      "http://graphml.graphdrawing.org/xmlns/1.0/graphml.xsd\">\n";
  appendGraphKeys(gathered, withRoster);
  gathered.append("  <graph id=\"ties\" edgedefault=\"directed\">\n");
  if (backbone != nullptr) {
    gathered.append("    ");
    appendData(gathered, "modularity");
    appendShortestDouble(gathered, backbone->analysis.groups.modularity);
    closeData(gathered);
    gathered.push_back('\n');
  }
  for (Person p = 1; p <= population.nomineeCount; ++p) {
    appendPersonNode(gathered, population, p, backbone, classWords, rosterPersons);
    writeRowsOnceFull(file, gathered);
  }
  if (withRoster) {
    Person slot = population.nomineeCount;
    for (const Roster::Entry& entry : rosterPersons->neverNamedEntries()) {
      appendUnnamedNode(gathered, ++slot, entry, backbone != nullptr);
      writeRowsOnceFull(file, gathered);
    }
  }
  pairs.forEach([&](const PairResult& pair) {
    if (!isTie(pair)) return;
    appendTieEdge(gathered, pair);
    writeRowsOnceFull(file, gathered);
  });
  gathered.append("  </graph>\n</graphml>\n");
  writeRows(file, gathered);
}

// ---- Groups -----------------------------------------------------------------

void appendGroupsHeader(std::string& out, bool withStability, bool withClassTest) {
  out.append("group,size,base,centrality_value,centrality,members");
  if (withClassTest) out.append(",class_p,class_q");
  if (withStability) out.append(",stability");
}

void writeGroupsTable(OutputFile& file, const Population& population, const BackboneRun& run,
                      const std::vector<double>* stability) {
  const PeerGroups& groups = run.analysis.groups;
  // Members of each group in slot order, gathered in one pass over the slots.
  std::vector<std::vector<Person>> members(static_cast<std::size_t>(groups.groupCount));
  for (Person p = 1; p <= population.nomineeCount; ++p) {
    const std::int32_t group = groups.groupOf[slotOf(p)];
    if (group > 0) members[static_cast<std::size_t>(group - 1)].push_back(p);
  }
  std::string gathered;
  const bool classTest = hasGroupTest(run);
  appendGroupsHeader(gathered, stability != nullptr, classTest);
  gathered.append(kCsvLineEnd);
  std::string names;
  for (std::size_t k = 0; k < members.size(); ++k) {
    const GroupCentrality& centrality = run.centrality.groups[k];
    appendCount(gathered, static_cast<std::int64_t>(k) + 1);
    gathered.push_back(',');
    appendCount(gathered, centrality.size);
    gathered.push_back(',');
    appendShortestDouble(gathered, centrality.base);
    gathered.push_back(',');
    if (centrality.level != CentralityClass::None) {
      appendShortestDouble(gathered, centrality.value);
    }
    gathered.push_back(',');
    gathered.append(centralityName(centrality.level));
    gathered.push_back(',');
    names.clear();
    for (Person p : members[k]) {
      if (!names.empty()) names.push_back(' ');
      names.append(population.name(p));
    }
    appendCsvTextCell(gathered, names);
    if (classTest) {
      // The test of the group's class, which every reported group passed.
      const std::size_t c = static_cast<std::size_t>(groups.classOf[k]);
      const ClassVerdict verdict =
          c < run.check.classes.size() ? run.check.classes[c] : ClassVerdict{};
      gathered.push_back(',');
      appendShortestDouble(gathered, verdict.p);
      gathered.push_back(',');
      appendShortestDouble(gathered, verdict.q);
    }
    if (stability != nullptr) {
      gathered.push_back(',');
      if (!std::isnan((*stability)[k])) appendShortestDouble(gathered, (*stability)[k]);
    }
    gathered.append(kCsvLineEnd);
    writeRowsOnceFull(file, gathered);
  }
  writeRows(file, gathered);
}

}  // namespace quorvane
