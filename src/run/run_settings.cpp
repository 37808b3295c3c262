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
  settings.level = LevelSetting{};
}

}  // namespace quorvane
