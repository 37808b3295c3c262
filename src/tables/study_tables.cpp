#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tables/table_text.h"
#include "tables/tables.h"

namespace quorvane {
namespace {

constexpr std::string_view kCsvLineEnd = "\r\n";

// Whether a header row names a column `class` (the persons table's, which
// tells each person's own classes).
bool hasClassColumn(std::string_view header) {
  for (std::size_t start = 0;;) {
    const std::size_t comma = header.find(',', start);
    if (header.substr(start, comma == std::string_view::npos ? comma : comma - start) == "class") {
      return true;
    }
    if (comma == std::string_view::npos) return false;
    start = comma + 1;
  }
}

}  // namespace

bool copyStudyRows(OutputFile& study, InputFile& table, std::string_view dataFile,
                   std::string_view className, bool withHeader, std::string* headerRow,
                   std::size_t* longestRow) {
  std::string lead;
  appendCsvTextCell(lead, dataFile);
  lead.push_back(',');
  std::string gathered;
  bool header = true;
  while (!atEndOfData(table)) {
    const std::string row = readLine(table);
    if (header) {
      header = false;
      // A table with a class column of its own keeps it; the file's class
      // would only repeat it, less precisely for a file of many classes.
      const bool ownClass = hasClassColumn(row);
      if (!ownClass) {
        appendCsvTextCell(lead, className);
        lead.push_back(',');
      }
      if (!withHeader) continue;
      const std::string_view leading = ownClass ? "file," : "file,class,";
      if (headerRow != nullptr) *headerRow = std::string(leading) + row;
      gathered.append(leading);
    } else {
      gathered.append(lead);
      if (longestRow != nullptr) *longestRow = std::max(*longestRow, lead.size() + row.size());
    }
    gathered.append(row);
    gathered.append(kCsvLineEnd);
    writeRowsOnceFull(study, gathered);
  }
  writeRows(study, gathered);
  return !table.readFailed;
}

namespace {

void appendNumber(std::string& out, std::int64_t value) {
  out += std::to_string(value);
}

void appendFigure(std::string& out, double value) {
  if (!std::isnan(value)) appendShortestDouble(out, value);
}

}  // namespace

void addAnalysisFigures(FileFigures& figures, const BackboneRun& run,
                        const double* splitHalfAriMean) {
  const PeerGroups& groups = run.analysis.groups;
  figures.analysed = true;
  figures.backboneTies = static_cast<std::int64_t>(run.analysis.ties.size());
  figures.groupsOfThree = groupsWithAtLeast(groups, 3);
  std::int64_t grouped = 0;
  for (std::size_t slot = 1; slot < groups.groupOf.size(); ++slot) {
    if (groups.groupOf[slot] != 0) ++grouped;
  }
  figures.groupedShare =
      run.persons > 0 ? static_cast<double>(grouped) / static_cast<double>(run.persons) : NAN;
  figures.modularity = groups.modularity;
  figures.nullSamples = run.nullModel.samples > 0 ? run.nullModel.samples : 0;
  if (figures.nullSamples > 0) {
    figures.nullTiesP95 = run.check.ties.percentile95;
    figures.nullGroupsOfThreeP95 = run.check.groupsOfThree.percentile95;
    figures.nullModularityP95 = run.check.modularity.percentile95;
  }
  if (splitHalfAriMean != nullptr) figures.splitHalfAriMean = *splitHalfAriMean;
  if (run.options.model == PairModel::Sdsm) {
    figures.modelFit = run.analysis.tests.fit.largestMarginError;
  }
}

void appendFilesHeader(std::string& out) {
  out.append(
      "file,class,persons,informants,group_records,backbone_ties,groups_of_3,grouped_share,"
      "modularity,null_samples,null_ties_p95,null_groups_of_3_p95,null_modularity_p95,"
      "split_half_ari_mean,model_fit");
}

void writeFilesTable(OutputFile& file, const std::vector<FileRow>& rows) {
  std::string gathered;
  appendFilesHeader(gathered);
  gathered.append(kCsvLineEnd);
  for (const FileRow& row : rows) {
    const FileFigures& f = row.figures;
    appendCsvTextCell(gathered, row.file);
    gathered.push_back(',');
    appendCsvTextCell(gathered, row.className);
    for (std::int64_t count : {f.persons, f.informants, f.groupRecords}) {
      gathered.push_back(',');
      appendNumber(gathered, count);
    }
    if (!f.analysed) {
      gathered.append(",,,,,,,,,,");
    } else {
      for (std::int64_t count : {f.backboneTies, f.groupsOfThree}) {
        gathered.push_back(',');
        appendNumber(gathered, count);
      }
      for (double value : {f.groupedShare, f.modularity}) {
        gathered.push_back(',');
        appendFigure(gathered, value);
      }
      gathered.push_back(',');
      appendNumber(gathered, f.nullSamples);
      for (double value : {f.nullTiesP95, f.nullGroupsOfThreeP95, f.nullModularityP95,
                           f.splitHalfAriMean, f.modelFit}) {
        gathered.push_back(',');
        appendFigure(gathered, value);
      }
    }
    gathered.append(kCsvLineEnd);
    writeRowsOnceFull(file, gathered);
  }
  writeRows(file, gathered);
}

}  // namespace quorvane
