#include "run/after_groups.h"
#include "run/run.h"

namespace quorvane {

std::string deriveBaseName(const Platform& platform, std::string_view dataFileName) {
  // The directory part is kept whole, so a folder name with a "." in it
  // cannot move the results elsewhere; the last component loses everything
  // from its first ".".
  std::size_t directoryLength = platform.directoryPartLength(dataFileName);
  std::string_view lastComponent = dataFileName.substr(directoryLength);
  std::size_t dot = lastComponent.find('.');
  std::string baseName(dataFileName.substr(0, directoryLength));
  baseName.append(lastComponent.substr(0, dot));
  return baseName;
}

std::string normaliseCriterion(const std::string& answer) {
  if (answer == "E" || answer == "e") return "E";
  if (answer == "Z" || answer == "z") return "Z";
  return answer;
}

std::string normaliseLevel(const std::string& answer) {
  if (answer == "1") return "01";
  if (answer == "2") return "02";
  if (answer == "5") return "05";
  return answer;
}

bool answerIsYes(const std::string& answer) {
  return answer != "N" && answer != "n";
}

FileNames resultFileNames(const RunOptions& options) {
  FileNames files;
  const std::string& base = options.baseName;
  if (options.statsWanted) {
    const std::string suffix = options.level + options.criterion + ".txt";
    files.reportFileName = base + "_1_NET_OUT_" + suffix;
    files.subjectiveFileName = base + "_KAPPA_SUB_" + suffix;
    files.objectiveFileName = base + "_KAPPA_OBJ_" + suffix;
    files.mapFileName = base + "_2_SCM_MAP_" + suffix;
  } else {
    files.reportFileName = base + "_Info.txt";
  }
  files.wordMatrixFileName = base + "_COOC4WORD.txt";
  files.spssDataFileName = base + "_COOC4SPSS.txt";
  files.spssSyntaxFileName = base + "_COOC4SPSS.sps";
  if (options.tablesWanted) {
    files.personsTableFileName = base + "_PERSONS.csv";
    if (options.statsWanted) {
      const std::string suffix = options.level + options.criterion;
      files.pairsTableFileName = base + "_PAIRS_" + suffix + ".csv";
      files.tiesGraphFileName = base + "_TIES_" + suffix + ".graphml";
      files.groupsTableFileName = base + "_GROUPS_" + suffix + ".csv";
      files.summaryFileName = base + "_SUMMARY_" + suffix + ".txt";
    }
  }
  if (options.attributes && options.statsWanted) {
    files.contextFileName =
        base + "_CONTEXT_" + resultTag(options.level, options.criterion) + ".csv";
  }
  if (options.pageWanted && options.statsWanted) {
    files.mapPageFileName = base + "_MAP_" + options.level + options.criterion + ".html";
  }
  return files;
}

}  // namespace quorvane
