// Data files that are not what a researcher would type: random bytes, huge
// words, the roster's capacity and one beyond, a giant group, every byte
// value, NUL bytes, a lone end-of-data byte, unusual line ends. All are
// generated here. Each must end with its defined result, and the data file
// must be unchanged afterwards. Most run in process; the large files run
// through the binary, so that the real reads are exercised.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "intake/intake.h"
#include "io/exit_status.h"
#include "run/run.h"
#include "support/binary_runner.h"
#include "support/fake_platform.h"
#include "support/in_process_run.h"
#include "support/intake_of_data.h"
#include "support/scratch_folder_test.h"

namespace quorvane::testing {
namespace {

const std::string kSuccessLine = "\n                       OUTPUT FILES HAVE BEEN CREATED\n";
const std::string kQuit = "PRESS 'q' TO QUIT PROGRAM\n";
const std::string kFullRun = "kids.dat\ny\ne\n5\ny\nq\n";
const std::string kDescriptiveRun = "kids.dat\nn\nn\nq\n";

// The total-sample line of the main report for counts below ten million
// (each written in the plain form: a blank, the digits, a blank).
std::string summaryLine(long informants, long nominees, long groups) {
  return "NUMBER OF INFORMANTS =  " + std::to_string(informants) +
         " , NUMBER OF NOMINEES =  " + std::to_string(nominees) +
         "  , NUMBER OF GROUPS REPORTED=   " + std::to_string(groups) + " \r\n";
}

// A whole run on the in-memory platform; checks that the data is unchanged.
void runInProcess(InProcessRun& run, const std::string& data, const std::string& answers) {
  run.run(data, answers);
  EXPECT_EQ(run.platform.files["kids.dat"], data) << "the run changed its data file";
}

bool succeeded(const InProcessRun& run) {
  const std::string& out = run.platform.output;
  return run.status == kExitSuccess && out.find(kSuccessLine) != std::string::npos &&
         out.size() >= kQuit.size() &&
         out.compare(out.size() - kQuit.size(), kQuit.size(), kQuit) == 0;
}

// Intake alone, for the roster it builds.
Population intakeOf(const std::string& data) {
  return intakeOfData(data).population;
}

std::vector<std::string> rosterOf(const std::string& data) {
  Population tables = intakeOf(data);
  return std::vector<std::string>(tables.roster.begin() + 1, tables.roster.end());
}

std::string byteRange(int from, int to) {
  std::string text;
  for (int b = from; b <= to; ++b) text.push_back(static_cast<char>(b));
  return text;
}

// Every result file of one run equals the other's (the data files differ).
void expectSameResults(InProcessRun& run, InProcessRun& reference, const std::string& label) {
  for (const auto& [name, content] : reference.platform.files) {
    if (name == "kids.dat") continue;
    EXPECT_EQ(run.file(name), content) << name << " differs for " << label;
  }
  EXPECT_EQ(run.platform.files.size(), reference.platform.files.size()) << label;
}

// Runs each variant and expects the result files of the reference run.
void expectSameFiles(InProcessRun& reference, const std::vector<std::string>& variants) {
  for (const std::string& data : variants) {
    InProcessRun run;
    runInProcess(run, data, kFullRun);
    EXPECT_TRUE(succeeded(run));
    expectSameResults(run, reference, data);
  }
}

TEST(HostileData, EveryByteValueAndNulBytesFollowTheSeparatorRule) {
  // Bytes up to 32 separate words, byte 26 ends the data, "#" begins a
  // comment where a word would begin; every other byte is part of a word.
  std::vector<std::string> everySingleByte;
  std::string oneWordPerByte = "G";
  for (int b = 33; b <= 255; ++b) {
    if (b == '#') continue;
    everySingleByte.push_back(std::string(1, static_cast<char>(b)));
    oneWordPerByte += " " + everySingleByte.back();
  }
  std::string separatorsBetween = "G ";
  for (int b = 0; b <= 32; ++b) {
    if (b == 26 || b == '\r' || b == '\n') continue;
    separatorsBetween += "x" + std::to_string(b) + std::string(1, static_cast<char>(b));
  }
  std::vector<std::string> separated;
  for (int b = 0; b <= 32; ++b) {
    if (b != 26 && b != '\r' && b != '\n') separated.push_back("x" + std::to_string(b));
  }
  struct Case {
    const char* label;
    std::string data;
    std::vector<std::string> roster;
  };
  const std::vector<Case> cases = {
      {"bytes 0 to 255 in order: the data ends at byte 26", byteRange(0, 255), {}},
      {"bytes 33 to 255 form one word", "G " + byteRange(27, 255) + "\r\n", {byteRange(33, 255)}},
      {"every word byte as a word of its own", oneWordPerByte + " #" + byteRange(33, 255) + "\r\n",
       everySingleByte},
      {"every separator byte between words", separatorsBetween + "\r\n", separated},
      {"NUL bytes split words",
       std::string("G a\0b c\0\0d\r\nG e\0\r\n", 19),
       {"a", "b", "c", "d", "e"}},
      // A separator before "#" leaves it where a word would begin: a comment,
      // which also ends the record "G" as a lone word.
      {"a comment after a NUL byte", std::string("G \0#x y\r\n", 9), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rosterOf(c.data), c.roster) << c.label;
    InProcessRun run;
    runInProcess(run, c.data, kFullRun);
    EXPECT_TRUE(succeeded(run)) << c.label << "\n" << run.platform.output;
  }
}

TEST(HostileData, EndOfDataByteAloneAndLineEndsOfEveryKindAreOrdinaryData) {
  // A file holding only byte 26 is an empty data file; CR-only, LF-only and
  // mixed line ends read exactly as CR LF does.
  InProcessRun empty, endByte;
  runInProcess(empty, "", kFullRun);
  runInProcess(endByte, std::string(1, '\x1a'), kFullRun);
  ASSERT_TRUE(succeeded(empty)) << empty.platform.output;
  EXPECT_TRUE(succeeded(endByte));
  expectSameResults(endByte, empty, "a lone byte 26");
  EXPECT_NE(empty.file("kids_1_NET_OUT_05E.txt").find(summaryLine(0, 0, 0)), std::string::npos);

  const std::string crlf =
      "T LINES\r\nI 101\r\nG A1 B2 C3\r\n# note\r\nG D4 E5\r\nI 102\r\nG A1 C3\r\n";
  InProcessRun reference;
  runInProcess(reference, crlf, kFullRun);
  ASSERT_TRUE(succeeded(reference));
  EXPECT_NE(reference.file("kids_1_NET_OUT_05E.txt").find(summaryLine(2, 5, 3)), std::string::npos);
  // Data that ends in CR LF leaves one more (member-less) record after its
  // last line end than data ending in CR or LF alone, so variants are held
  // against a reference that ends the same way.
  const std::vector<std::string> endingInCrLf = {
      "T LINES\nI 101\nG A1 B2 C3\n# note\nG D4 E5\nI 102\nG A1 C3\r\n",
      "T LINES\rI 101\nG A1 B2 C3\r\n# note\rG D4 E5\nI 102\r\nG A1 C3\r\n",
      "T LINES \r\nI 101\t\rG A1 B2 C3 # c\nG D4 E5\x01\r\nI 102\rG A1 C3\r\n",
  };
  expectSameFiles(reference, endingInCrLf);
  InProcessRun lineFeeds;
  runInProcess(lineFeeds, "T LINES\nI 101\nG A1 B2 C3\n# note\nG D4 E5\nI 102\nG A1 C3\n",
               kFullRun);
  ASSERT_TRUE(succeeded(lineFeeds));
  EXPECT_NE(lineFeeds.file("kids_1_NET_OUT_05E.txt").find(summaryLine(2, 5, 3)), std::string::npos);
  expectSameFiles(lineFeeds,
                  {"T LINES\rI 101\rG A1 B2 C3\r# note\rG D4 E5\rI 102\rG A1 C3\r",
                   "T LINES\r\nI 101\rG A1 B2 C3\r\n# note\nG D4 E5\rI 102\r\nG A1 C3\n"});
}

TEST(HostileData, HugeWordIsKeptWhole) {
  const std::string word(10 << 20, 'w');
  // Alone it is a first word that ends its line: dropped, an empty run.
  InProcessRun alone;
  runInProcess(alone, word, kDescriptiveRun);
  EXPECT_TRUE(succeeded(alone));
  EXPECT_NE(alone.file("kids_Info.txt").find(summaryLine(0, 0, 0)), std::string::npos);
  // As a member it is one person, named byte for byte in every file.
  InProcessRun member;
  runInProcess(member, "G A " + word + "\r\nG A\r\n", kFullRun);
  EXPECT_TRUE(succeeded(member)) << member.platform.output.substr(0, 2000);
  EXPECT_NE(member.file("kids_1_NET_OUT_05E.txt").find("  N = A  N = " + word + " "),
            std::string::npos);
  EXPECT_EQ(member.file("kids_KAPPA_SUB_05E.txt"), "A-" + word + "\r\n=\r\n=\r\n=\r\n#\r\n");
}

TEST(HostileData, RosterHoldsTwentyThousandPersonsAndStopsAtTheNext) {
  // Without statistics and matrices the co-occurrence table (20000 x 20000
  // cells) is never built, so the full roster runs in seconds.
  for (int persons : {kMaxPersons, kMaxPersons + 1}) {
    std::string data;
    for (int p = 0; p < persons; ++p)
      data += (p % 10 == 0 ? "\r\nG" : "") + std::string(" P") + std::to_string(p);
    data += "\r\n";
    InProcessRun run;
    runInProcess(run, data, kDescriptiveRun);
    const std::string& out = run.platform.output;
    if (persons == kMaxPersons) {
      EXPECT_TRUE(succeeded(run)) << out;
      const long groups = (persons + 9) / 10;
      EXPECT_NE(run.file("kids_Info.txt").find(summaryLine(0, persons, groups)), std::string::npos);
    } else {
      EXPECT_EQ(run.status, kExitIncomplete);
      const std::string tail = "TOO MANY PERSONS: kids.dat NAMES MORE THAN 20000\n";
      ASSERT_GE(out.size(), tail.size());
      EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
      EXPECT_EQ(out.find("PRESS 'q'"), std::string::npos);
    }
  }
}

std::string fiveThousandGroup() {
  std::string data = "I 1\r\nG";
  for (int p = 0; p < 5000; ++p) data += " M" + std::to_string(p);
  return data + "\r\nI 2\r\nG M0 M1\r\n";
}

TEST(HostileData, GroupOfFiveThousandMembersGivesItsMatrices) {
  // Without statistics: intake, the 5000 x 5000 table and the matrices. (The
  // statistics run follows through the binary below.)
  InProcessRun run;
  runInProcess(run, fiveThousandGroup(), "kids.dat\nn\ny\nq\n");
  EXPECT_TRUE(succeeded(run)) << run.platform.output;
  const std::string& report = run.file("kids_Info.txt");
  EXPECT_NE(report.find(summaryLine(2, 5000, 2)), std::string::npos);
  // Each member is named once with 4999 partners; M0 and M1 once more. The
  // sums outgrow their masks' three positions and are written whole.
  EXPECT_NE(report.find("NOMINATIONS 5002          CO-OCCURENCES  24995002\r\n"),
            std::string::npos);
  std::size_t rows = 0;
  for (char c : run.file("kids_COOC4SPSS.txt")) rows += c == '\n';
  EXPECT_EQ(rows, 5000u);
}

// ---- Through the binary: fifty megabytes of real reads ---------------------

class HostileDataOnDisk : public ScratchFolderTest {
 protected:
  BinaryRun runOn(const std::string& data, const std::string& answers) {
    writeFileBytes(folder_ + "/kids.dat", data);
    BinaryRunOptions options;
    options.directory = folder_;
    options.input = answers;
    options.timeout = std::chrono::seconds(120);
    BinaryRun run = runBinary(options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.signal, 0) << "the run crashed";
    EXPECT_TRUE(readFileBytes(folder_ + "/kids.dat") == data) << "the run changed its data file";
    return run;
  }
};

// The statistics of 5000 persons are 25 million pairs and a main report of
// some 1.3 GB: a quarter of a minute in an optimised build, minutes in an
// unoptimised or sanitized one, where the test is skipped.
bool optimisedBuild() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return false;
#endif
#endif
#ifdef NDEBUG
  return true;
#else
  return false;
#endif
}

TEST_F(HostileDataOnDisk, GroupOfFiveThousandMembersCompletesWithStatisticsAndMatrices) {
  if (!optimisedBuild())
    GTEST_SKIP() << "the 5000-person statistics run needs an optimised build (make test)";
  // The report goes to /dev/null, so the test needs no 1.3 GB of disk.
  ASSERT_EQ(symlink("/dev/null", (folder_ + "/kids_1_NET_OUT_05E.txt").c_str()), 0);
  BinaryRun run = runOn(fiveThousandGroup(), kFullRun);
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_NE(run.output.find(kSuccessLine), std::string::npos);
  const std::string subjective = readFileBytes(folder_ + "/kids_KAPPA_SUB_05E.txt");
  std::size_t pairs = 0;
  for (char c : subjective) pairs += c == '-';
  EXPECT_EQ(pairs, 5000u * 4999u / 2u + 1u);  // the big group's pairs and the small one's
  for (const char* name : {"kids_COOC4WORD.txt", "kids_COOC4SPSS.txt", "kids_COOC4SPSS.sps",
                           "kids_KAPPA_OBJ_05E.txt", "kids_2_SCM_MAP_05E.txt"}) {
    EXPECT_TRUE(fileExists(folder_ + "/" + name)) << name;
  }
}

constexpr std::size_t kFiftyMegabytes = 50u << 20;

std::string randomBytes(std::uint32_t seed, bool withoutEndByte) {
  std::mt19937 generator(seed);
  std::string data(kFiftyMegabytes, '\0');
  for (char& c : data) {
    std::uint32_t b = generator() & 0xff;
    if (withoutEndByte && b == 26) b = 27;
    c = static_cast<char>(b);
  }
  return data;
}

TEST_F(HostileDataOnDisk, RandomBytesEndAtTheirFirstEndByteOrOverflowTheRoster) {
  // Random bytes hold a byte 26 within the first few hundred: the data ends
  // there, a small defined run.
  BinaryRun ended = runOn(randomBytes(20090307, false), kDescriptiveRun);
  EXPECT_EQ(ended.exitStatus, 0) << ended.output.substr(0, 4000);
  EXPECT_NE(ended.output.find(kSuccessLine), std::string::npos);
  // Without byte 26 nearly every random word is a new name: the 20001st
  // stops the run.
  BinaryRun overflow = runOn(randomBytes(20090308, true), kFullRun);
  EXPECT_EQ(overflow.exitStatus, 1);
  EXPECT_NE(overflow.output.find("\nTOO MANY PERSONS: kids.dat NAMES MORE THAN 20000\n"),
            std::string::npos);
  EXPECT_EQ(overflow.output.find("PRESS 'q'"), std::string::npos);
}

TEST_F(HostileDataOnDisk, SixteenMegabytesOfRandomRecordsAreReadToTheEnd) {
  // Records drawn from 300 names with random separators, line ends and
  // comments, some hundreds of buffer refills: the whole file must be read,
  // and the counts must match what was generated.
  std::mt19937 generator(7);
  const char* separators[] = {" ", "  ", "\t", " \x01 "};
  const char* lineEnds[] = {"\r\n", "\r", "\n", " \r\n", " # a comment\r\n"};
  std::set<int> used;
  long informants = 0, groups = 0;
  std::string data;
  const std::size_t size = 16u << 20;
  data.reserve(size + 100);
  while (data.size() < size) {
    if (generator() % 8 == 0) {
      data += "I inf" + std::to_string(++informants);
    } else {
      data += "G";
      ++groups;
      for (auto m = 2 + generator() % 5; m > 0; --m) {
        int name = static_cast<int>(generator() % 300);
        used.insert(name);
        data += separators[generator() % 4];
        data += "N" + std::to_string(name);
      }
    }
    data += lineEnds[generator() % 5];
  }
  BinaryRun run = runOn(data, kDescriptiveRun);
  EXPECT_EQ(run.exitStatus, 0) << run.output.substr(0, 4000);
  EXPECT_NE(run.output.find(kSuccessLine), std::string::npos);
  const std::string report = readFileBytes(folder_ + "/kids_Info.txt");
  EXPECT_NE(report.find(summaryLine(informants, static_cast<long>(used.size()), groups)),
            std::string::npos)
      << "expected " << summaryLine(informants, static_cast<long>(used.size()), groups);
}

}  // namespace
}  // namespace quorvane::testing
