#include "run/run_settings.h"

namespace quorvane {

std::string normaliseLevel(const std::string& answer) {
  if (answer == "1") return "01";
  if (answer == "2") return "02";
  if (answer == "5") return "05";
  return answer;
}

LevelSetting levelFromAnswer(const std::string& answer) {
  LevelSetting level;
  level.text = normaliseLevel(answer);
  level.meaning = significanceLevelFor(level.text);
  return level;
}

void dropStatistics(RunSettings& settings) {
  settings.statsWanted = false;
  settings.criterion.clear();
  // A fresh LevelSetting has empty text, unlike the "05" a new RunSettings starts with.
  settings.level = LevelSetting{};
}

std::string_view correctionWord(Correction correction) {
  switch (correction) {
    case Correction::BenjaminiHochberg:
      return "bh";
    case Correction::Holm:
      return "holm";
    case Correction::None:
      return "none";
    case Correction::DiscreteBH:
      return "dbh";
  }
  return "bh";
}

std::string_view modelWord(PairModel model) {
  return model == PairModel::FixedRow ? "fixedrow" : "sdsm";
}

std::string_view groupMethodWord(GroupMethod groups) {
  return groups == GroupMethod::Backbone ? "backbone" : "evidence";
}

std::string resultTag(const RunSettings& settings) {
  // Comparing with a default-built RunSettings means that changing a default in the header also
  // changes which runs carry a suffix. Level 05, criterion E, Holm and FixedRow give
  // "05E-holm-fixedrow".
  const RunSettings defaults;
  std::string tag = settings.level.text + settings.criterion;
  if (settings.correction != defaults.correction) {
    tag += "-";
    tag += correctionWord(settings.correction);
  }
  if (settings.model != defaults.model) {
    tag += "-";
    tag += modelWord(settings.model);
  }
  return tag;
}

std::string settingsSentence(const RunSettings& settings) {
  return "Settings: level " + settings.level.text + ", criterion " + settings.criterion +
         ", correction " + std::string(correctionWord(settings.correction)) + ", model " +
         std::string(modelWord(settings.model)) + ", groups " +
         std::string(groupMethodWord(settings.groups)) + ", " +
         std::to_string(settings.nullSamples) + " null samples, seed " +
         std::to_string(settings.seed) + "; the files of this analysis end in _" +
         resultTag(settings) + ".";
}

}  // namespace quorvane
