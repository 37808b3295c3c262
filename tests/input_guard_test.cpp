// No command writes a file it reads, through the real binary: every kind of
// result file, named as each kind of input (a data file, the roster, the
// aliases, the attributes, a compared table) or made a symbolic or hard link
// to it, is a usage error that names both, before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run/result_files.h"
#include "support/binary_runner.h"
#include "support/scratch_folder_test.h"
#include "support/test_files.h"

namespace quorvane::testing {
namespace {

enum class Way { name, symbolicLink, hardLink };

// What a command reads, each kind of input once, with the option that names
// it (none for a data file).
struct Input {
  const char* role;  // as the message names it
  const char* option;
  const char* file;
  const char* bytes;
};

const char* const kData = "T CLASS4B\nI 101\nG A1 B2 C3\nG D4 E5\nI 102\nG A1 B2\n";
const Input kDataInput{"data file", "", "a.dat", kData};
const Input kRoster{"roster", "--roster", "roster.csv", "name\nA1\nB2\n"};
const Input kAliases{"aliases file", "--aliases", "aliases.csv", "name,use\nA9,A1\n"};
const Input kAttributes{"attribute file", "--attributes", "attr.csv", "name,x\nA1,1\n"};
const Input kTable{"table", "", "x_PERSONS_05E.csv", "name\nA1\n"};

// The state of a folder: each entry's bytes, or its link's target.
std::map<std::string, std::string> snapshot(const std::string& folder) {
  std::map<std::string, std::string> entries;
  for (const std::string& name : filesIn(folder)) {
    const std::filesystem::path path = folder + "/" + name;
    entries[name] = std::filesystem::is_symlink(path) ? "-> " + read_symlink(path).string()
                                                      : readFileBytes(path.string());
  }
  return entries;
}

class InputGuard : public ScratchFolderTest {
 protected:
  // Runs the command with `input` reached through `result` as `way` says
  // and checks the refusal: exit 2, the message naming both files, the
  // folder as it was.
  void expectRefused(ResultKind kind, const Input& input, Way way) {
    for (const std::string& name : filesIn(folder_)) std::filesystem::remove(path(name));
    for (const Input* each : {&kDataInput, &kRoster, &kAliases, &kAttributes, &kTable}) {
      writeFileBytes(path(each->file), each->bytes);
    }
    writeFileBytes(path("b.dat"), kData);
    writeFileBytes(path("x_PAIRS_05E.csv"), "x,y\n");

    const ResultWriter writer = writerOf(kind);
    const bool fromTable = writer == ResultWriter::comparison && &input == &kTable;
    RunSettings settings;
    settings.tablesWanted = true;
    settings.pageWanted = true;
    const AttributeTable attributes;
    settings.attributes = &attributes;
    settings.baseName = writer == ResultWriter::run     ? "a"
                        : writer == ResultWriter::study ? "study"
                        : fromTable                     ? "COMPARE_x_b"
                                                        : "COMPARE_a_b";
    const std::string result = resultFileName(kind, settings);
    ASSERT_FALSE(result.empty());

    std::string given = input.file;  // the input's name as the command is given it
    if (way == Way::name) {
      given = result;
      writeFileBytes(path(given), input.bytes);
    } else if (way == Way::symbolicLink) {
      std::filesystem::create_symlink(input.file, path(result));
    } else {
      std::filesystem::create_hard_link(path(input.file), path(result));
    }
    std::vector<std::string> arguments;
    std::string writtenBy = "a.dat";
    if (writer == ResultWriter::comparison) {
      writtenBy = "--compare";
      if (&input == &kAliases) arguments = {"--aliases", given};
      arguments.insert(arguments.end(),
                       {"--compare", fromTable ? given : std::string("a.dat"), "b.dat"});
    } else {
      arguments = {"--tables", "-j", "1"};
      if (writer == ResultWriter::run) arguments.push_back("--html");
      if (writer == ResultWriter::study) {
        arguments.insert(arguments.end(), {"--combined", "study"});
        writtenBy = "--combined study";
      }
      for (const Input* each : {&kRoster, &kAliases, &kAttributes}) {
        arguments.insert(arguments.end(), {each->option, each == &input ? given : each->file});
      }
      arguments.push_back("a.dat");
      // A data file by its name is another run's.
      if (&input == &kDataInput && way == Way::name) arguments.push_back(given);
    }
    std::string expected = "quorvane: " + result + ", a result file of " + writtenBy + ", is the " +
                           input.role + " " + given;
    if (writer == ResultWriter::run && &input == &kDataInput && way == Way::name) {
      expected += " of another run";
    }
    const auto before = snapshot(folder_);
    BinaryRunOptions options;
    options.directory = folder_;
    options.arguments = arguments;
    options.freezeClock = false;
    const BinaryRun run = runBinary(options);
    const std::string label = result + " as the " + input.role +
                              (way == Way::name           ? " by name"
                               : way == Way::symbolicLink ? " by symbolic link"
                                                          : " by hard link");
    EXPECT_EQ(run.exitStatus, 2) << label << "\n" << run.errors;
    EXPECT_EQ(run.errors, expected + "\n") << label;
    EXPECT_TRUE(snapshot(folder_) == before) << label << ": a file changed";
  }
};

TEST_F(InputGuard, NoResultFileOfAnyKindIsAnInput) {
  for (std::size_t k = 0; k < kResultKindCount; ++k) {
    const auto kind = static_cast<ResultKind>(k);
    // Only a comparison of two waves writes it (its guard: study_test.cpp).
    if (kind == ResultKind::studyComparison) continue;
    std::vector<const Input*> inputs = {&kDataInput, &kAliases};
    if (writerOf(kind) == ResultWriter::comparison) {
      inputs.push_back(&kTable);
    } else {
      inputs.insert(inputs.end(), {&kRoster, &kAttributes});
    }
    for (const Input* input : inputs) {
      for (const Way way : {Way::name, Way::symbolicLink, Way::hardLink}) {
        // A comparison's names hold no data file's or table's own name.
        const bool named = input == &kDataInput || input == &kTable;
        if (way == Way::name && writerOf(kind) == ResultWriter::comparison && named) continue;
        expectRefused(kind, *input, way);
      }
    }
  }
}

}  // namespace
}  // namespace quorvane::testing
