// quorvane_fixed_run DATA_FILE FOLDER: one whole run on the in-memory test
// platform (frozen clock, fixed current directory, piped answers for a
// statistics run with the exact test at 5 % and matrices), with every file
// the run writes, its console transcript and its exit status stored in
// FOLDER; the map pages of that data file (stand-in groups) and of a
// generated 1000-person school; then a command-line run of the same data with the tables, the
// uncorrected backbone and a false-positive check of 20 samples on 4
// threads, whose tables, groups and summary are stored beside them. Built for
// Linux and for Windows, its folders must be equal byte for byte: the same
// source must compute and format the same results with either compiler and C
// library.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "picture/picture.h"
#include "run/run.h"
#include "support/fake_platform.h"
#include "support/picture_from_data.h"
#include "support/picture_sample.h"

namespace {

constexpr const char* kDataFileName = "class3a.dat";
constexpr const char* kAnswers = "class3a.dat\ny\ne\n5\ny\nq\n";

bool readWholeFile(const std::filesystem::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool writeWholeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: quorvane_fixed_run DATA_FILE FOLDER\n";
    return 2;
  }
  quorvane::testing::FakePlatform platform;
  if (!readWholeFile(argv[1], platform.files[kDataFileName])) {
    std::cerr << "quorvane_fixed_run: cannot read " << argv[1] << "\n";
    return 2;
  }
  platform.input = kAnswers;
  int status = quorvane::runQuorvane(platform);

  quorvane::testing::FakePlatform tablesPlatform;
  tablesPlatform.files[kDataFileName] = platform.files[kDataFileName];
  quorvane::RunSettings options;
  options.dataFileName = kDataFileName;
  options.baseName = "class3a";
  options.statsWanted = true;
  options.criterion = "E";
  options.level = quorvane::levelFromAnswer("05");
  options.matricesWanted = false;
  options.tablesWanted = true;
  options.correction = quorvane::Correction::None;
  options.nullSamples = 20;
  options.seed = 7;
  options.analysisThreads = 4;
  const quorvane::RunSummary tables = quorvane::runWithoutDialogue(
      tablesPlatform, options, tablesPlatform.directory, [](std::string_view, bool) {});

  const std::filesystem::path folder = argv[2];
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  std::filesystem::create_directories(folder, error);
  bool stored = true;
  for (const auto& [name, content] : platform.files) {
    if (name != kDataFileName) stored = writeWholeFile(folder / name, content) && stored;
  }
  for (const auto& [name, content] : tablesPlatform.files) {
    if (platform.files.count(name) == 0) stored = writeWholeFile(folder / name, content) && stored;
  }
  stored = writeWholeFile(folder / "console.txt", platform.output) && stored;
  quorvane::MapPageInput map;
  std::string mapError;
  if (quorvane::testing::mapPageInputFromData(kDataFileName, platform.files[kDataFileName], map,
                                              mapError)) {
    stored = writeWholeFile(folder / "map-page.html", quorvane::mapPageText(map)) && stored;
  }
  stored =
      writeWholeFile(folder / "map-page-school-1000.html",
                     quorvane::mapPageText(quorvane::testing::generatedSchoolMapInput(1000, 7))) &&
      stored;
  stored = writeWholeFile(folder / "exit_status.txt",
                          std::to_string(status) + " " + std::to_string(tables.status) + "\n") &&
           stored;
  if (!stored) {
    std::cerr << "quorvane_fixed_run: cannot write into " << folder.string() << "\n";
    return 2;
  }
  return 0;
}
