// run_settings: the settings of one run, whoever chose them.
//
// Owns the one value a run is configured by, with every default written
// once, here: what the run makes (statistics, matrices, tables, the page),
// the significance criterion and level, the backbone's correction and null
// model, the false-positive check's samples, seed and threads, and what
// follows the groups (the attribute table, the split halves). The dialogue
// and the command line each fill it; the run sequence reads it and hands
// each phase the pieces it needs. A level is decoded once, where its text enters, into
// a LevelSetting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "backbone/backbone.h"
#include "compare/compare.h"
#include "intake/name_lists.h"
#include "stats/stats.h"

namespace quorvane {

// A level as the answer or option gave it: the text names the result files
// and shows in the report; the meaning is decided once, from the text.
struct LevelSetting {
  std::string text;  // "01", "02", "05" or the answer as typed; empty without statistics
  SignificanceLevel meaning = SignificanceLevel::Unrecognised;
};

// "1", "2", "5" give "01", "02", "05"; any other answer stays as typed.
std::string normaliseLevel(const std::string& answer);
// The level of an answer: its normalised text and what that text means (any
// text but "01", "02" and "05" means no level; see SignificanceLevel).
LevelSetting levelFromAnswer(const std::string& answer);

// The defaults are a command-line run's where no option says otherwise; the
// dialogue asks for statistics, criterion, level and matrices itself.
struct RunSettings {
  std::string dataFileName;
  std::string baseName;
  bool statsWanted = true;
  std::string criterion = "E";  // "E", "Z" or the answer as typed; empty without statistics
  LevelSetting level = levelFromAnswer("5");
  bool matricesWanted = true;
  bool tablesWanted = false;  // only a command-line run asks for the tables
  bool pageWanted = false;    // or for the map page (in a statistics run)
  // The backbone analysis of a statistics run with tables or the page.
  Correction correction = Correction::BenjaminiHochberg;
  PairModel model = PairModel::Sdsm;
  GroupMethod groups = GroupMethod::Evidence;
  // The program's version, which the summary's methods paragraph names
  // (the commands set it; empty: "version unknown").
  std::string programVersion;
  std::int64_t nullSamples = 100;
  std::uint64_t seed = 20091;
  unsigned analysisThreads = 1;  // for the false-positive check; at least 1
  // The study's roster and aliases (command line only), owned by the caller
  // for the whole run; null when not given.
  const Roster* roster = nullptr;
  const NameAliases* aliases = nullptr;
  // After the groups, in a statistics run: the attribute table of the peer
  // contexts (owned by the caller for the whole run; null when not given)
  // and the number of random splits of the informants into halves (0: none).
  const AttributeTable* attributes = nullptr;
  std::int32_t splitHalves = 0;
  // A batch's done line points to the data check: the run counts the
  // check's findings from its own reading of the data file.
  bool findingsCounted = false;
};

// A run without statistics: no criterion and no level.
void dropStatistics(RunSettings& settings);

// The word --correction takes for a correction: "bh", "holm", "none" or "dbh".
std::string_view correctionWord(Correction correction);
// The word --model takes for a null model: "sdsm" or "fixedrow".
std::string_view modelWord(PairModel model);
// The word --groups takes for a group method: "evidence" or "backbone".
std::string_view groupMethodWord(GroupMethod groups);

// What ends the names of a statistics run's new files (tables, summary,
// page): the level and the criterion ("05E"), then each analysis setting
// that is not its default, as "-" and its word ("05E-holm"). Runs that
// differ in any setting that changes these files get names of their own.
std::string resultTag(const RunSettings& settings);

// One sentence naming every setting of a statistics run's analysis, the
// seed included, and the tag its files carry; for the summary and the page.
std::string settingsSentence(const RunSettings& settings);

}  // namespace quorvane
