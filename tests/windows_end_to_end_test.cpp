// The real quorvane.exe on Windows: started through CreateProcess in a
// scratch folder with its answers piped in, as a script or another program
// would run it. The Windows counterpart of the end-to-end tests that need a
// pseudo-terminal or faketime. Built only for Windows.
#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/exe_runner_windows.h"

namespace quorvane::testing {
namespace {

std::string readFileBytes(const std::string& name) {
  HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

bool writeFileBytes(const std::string& name, const std::string& bytes) {
  HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  bool written = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
                 done == bytes.size();
  return CloseHandle(file) && written;
}

bool fileExists(const std::string& name) {
  return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A school of 1000 persons in classes of 25, from a fixed linear
// congruential sequence: large enough that its statistics pages take a
// while.
std::string generatedSchool() {
  std::uint32_t seed = 2009;
  auto next = [&seed](std::uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  std::string data = "T SCHOOL\r\n";
  for (std::uint32_t informant = 0; informant < 600; ++informant) {
    data += "I P" + std::to_string(informant) + "\r\n";
    for (int group = 0; group < 5; ++group) {
      std::uint32_t klass = next(40);
      std::uint32_t size = 2 + next(5);
      data += "G";
      for (std::uint32_t m = 0; m < size; ++m) data += " P" + std::to_string(klass * 25 + next(25));
      data += "\r\n";
    }
  }
  data += "I LAST\r\nG";
  for (std::uint32_t person = 0; person < 1000; ++person) data += " P" + std::to_string(person);
  data += "\r\n";
  return data;
}

// A fresh scratch folder with a copy of the class 4b example; removed with
// everything in it.
class WindowsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    char base[MAX_PATH + 1];
    GetTempPathA(sizeof base, base);
    folder_ = fullWindowsPath(std::string(base) + "quorvane-e2e-" +
                              std::to_string(GetCurrentProcessId()) + "-" +
                              std::to_string(GetTickCount64()));
    ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr)) << folder_;
    example_ = readFileBytes(fullWindowsPath(QUORVANE_EXAMPLES_DIR "/class4b.dat"));
    ASSERT_FALSE(example_.empty());
    ASSERT_TRUE(writeFileBytes(in("class4b.dat"), example_));
  }
  void TearDown() override { removeTree(folder_); }

  std::string in(const std::string& name) const { return folder_ + "\\" + name; }

  static void removeTree(const std::string& path) {
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        std::string child = path + "\\" + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          removeTree(child);
        else
          DeleteFileA(child.c_str());
      } while (FindNextFileA(search, &entry));
      FindClose(search);
    }
    RemoveDirectoryA(path.c_str());
  }

  std::string folder_;
  std::string example_;
};

void expectFinished(const ExeRun& run) {
  EXPECT_TRUE(run.started);
  EXPECT_FALSE(run.timedOut) << run.output;
}

TEST_F(WindowsEndToEnd, PipedRunWithoutStatisticsWritesItsReportNextToTheData) {
  ExeRun run = runQuorvaneExe(folder_, "class4b.dat\nn\nn\nq\n");
  expectFinished(run);
  EXPECT_EQ(run.exitStatus, 0u) << run.output;
  EXPECT_NE(run.output.find("INPUT (DATA) FILE                                    ? class4b.dat\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(
      run.output.find("\n Open class4b_Info.txt in MS WORD, 8pt font, landscape, .5in margins\n"),
      std::string::npos)
      << run.output;
  // The console line end is LF, passed through unchanged: no CR is added.
  EXPECT_EQ(run.output.find('\r'), std::string::npos);

  std::string report = readFileBytes(in("class4b_Info.txt"));
  ASSERT_FALSE(report.empty());
  EXPECT_NE(report.find("\r\n"), std::string::npos);
  EXPECT_EQ(report.find("\r\r"), std::string::npos);
  for (const char* absent : {"class4b_COOC4WORD.txt", "class4b_COOC4SPSS.txt",
                             "class4b_COOC4SPSS.sps", "class4b_1_NET_OUT_05E.txt"}) {
    EXPECT_FALSE(fileExists(in(absent))) << absent;
  }
}

TEST_F(WindowsEndToEnd, CrLfAnswersBackslashFoldersAndADirectoryAnswerWorkAsOnPosix) {
  ASSERT_TRUE(CreateDirectoryA(in("my.data").c_str(), nullptr));
  ASSERT_TRUE(writeFileBytes(in("my.data\\class4b.dat"), example_));
  ExeRun run = runQuorvaneExe(folder_, "my.data\r\nmy.data\\class4b.dat\r\nn\r\nn\r\nq");
  expectFinished(run);
  EXPECT_EQ(run.exitStatus, 0u) << run.output;
  EXPECT_NE(run.output.find("? my.data\nCANNOT OPEN DATA FILE: my.data (Is a directory)\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find('\r'), std::string::npos);
  EXPECT_TRUE(fileExists(in("my.data\\class4b_Info.txt")));
  EXPECT_FALSE(fileExists(in("my_Info.txt")));
}

TEST_F(WindowsEndToEnd, InputEndingAtTheDataQuestionEndsWithStatusTwo) {
  ExeRun run = runQuorvaneExe(folder_, "missing.dat\n");
  expectFinished(run);
  EXPECT_EQ(run.exitStatus, 2u) << run.output;
  EXPECT_NE(run.output.find("CANNOT OPEN DATA FILE: missing.dat ("), std::string::npos)
      << run.output;
}

// An answers file and a data file saved with a UTF-8 byte-order mark.
TEST_F(WindowsEndToEnd, ByteOrderMarksOfAnswersAndDataAreSkipped) {
  ASSERT_TRUE(writeFileBytes(in("marked.dat"), "\xEF\xBB\xBF" + example_));
  ExeRun run = runQuorvaneExe(folder_, "\xEF\xBB\xBFmarked.dat\nn\nn\nq\n");
  expectFinished(run);
  EXPECT_EQ(run.exitStatus, 0u) << run.output;
  EXPECT_NE(run.output.find("? marked.dat\n"), std::string::npos) << run.output;
  std::string report = readFileBytes(in("marked_Info.txt"));
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report.find("\xEF\xBB\xBF"), std::string::npos);
}

// Started without standard output and error: the run ends as usual and the
// console lines go nowhere.
TEST_F(WindowsEndToEnd, RunWithoutConsoleOutputWritesItsFiles) {
  ExeRun run = runQuorvaneExe(folder_, "class4b.dat\nn\ny\nq\n", true);
  expectFinished(run);
  EXPECT_EQ(run.exitStatus, 0u) << run.output;
  EXPECT_EQ(run.output, "");
  for (const char* name : {"class4b_Info.txt", "class4b_COOC4WORD.txt", "class4b_COOC4SPSS.txt",
                           "class4b_COOC4SPSS.sps"}) {
    std::string bytes = readFileBytes(in(name));
    EXPECT_FALSE(bytes.empty()) << name;
    EXPECT_EQ(bytes.find("~ Writing"), std::string::npos) << name;
  }
}

// A result name too long for the folder is reported where the file would be
// made, before the phase that writes it, as on Linux: the report (9
// characters more than the data file's base) fits, the matrices (14 more) do
// not.
TEST_F(WindowsEndToEnd, AResultNameTooLongIsReportedWhereItsFileWouldBeMade) {
  const std::string base(242, 'a');
  // The test's own full paths would pass the 260 characters of the system's
  // narrow-character calls; the program, like a user, names the files
  // relative to its folder.
  char previous[MAX_PATH + 1];
  GetCurrentDirectoryA(sizeof previous, previous);
  ASSERT_TRUE(SetCurrentDirectoryA(folder_.c_str()));
  // Its files are removed by those names too, before the folder goes.
  struct Back {
    const char* folder;
    ~Back() {
      WIN32_FIND_DATAA entry;
      HANDLE search = FindFirstFileA("*", &entry);
      if (search != INVALID_HANDLE_VALUE) {
        do {
          if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            DeleteFileA(entry.cFileName);
        } while (FindNextFileA(search, &entry));
        FindClose(search);
      }
      SetCurrentDirectoryA(folder);
    }
  } back{previous};
  ASSERT_TRUE(writeFileBytes(base + ".dat", example_));
  ExeRun run = runQuorvaneExe(folder_, base + ".dat\nn\ny\nq\n");
  expectFinished(run);
  EXPECT_EQ(run.exitStatus, 1u) << run.output;
  const std::size_t failure = run.output.find("CANNOT WRITE " + base + "_COOC4WORD.txt (");
  const std::size_t phase =
      run.output.find("  ~ Writing co-occurence matrix for display in Word...");
  ASSERT_NE(failure, std::string::npos) << run.output;
  ASSERT_NE(phase, std::string::npos) << run.output;
  EXPECT_LT(failure, phase) << run.output;
  EXPECT_EQ(run.output.find("CANNOT WRITE " + base + "_Info.txt"), std::string::npos) << run.output;
  EXPECT_FALSE(readFileBytes(base + "_Info.txt").empty());
}

// No command writes a file it reads: a result name that is a data file, by
// its name or as a hard link to it, or the attribute file, is a usage error
// naming both, and every file stays as it was.
TEST_F(WindowsEndToEnd, AResultFileThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* label;
    const char* copy;  // a copy of class4b.dat made first, if any
    const char* link;  // a hard link to class4b.dat made first, if any
    const char* arguments;
    const char* message;
  };
  const Case cases[] = {
      {"a data file by name", "class4b_TABLES_05E.sps", "",
       "--tables -j 1 class4b.dat class4b_TABLES_05E.sps",
       "quorvane: class4b_TABLES_05E.sps, a result file of class4b.dat, is the data file "
       "class4b_TABLES_05E.sps of another run"},
      {"a study table linked to the data file", "", "study_PAIRS_05E.csv",
       "--tables --combined study class4b.dat",
       "quorvane: study_PAIRS_05E.csv, a result file of --combined study, is the data file "
       "class4b.dat"},
      {"a comparison file linked to the data file", "b.dat", "COMPARE_class4b_b_05E.txt",
       "--compare class4b.dat b.dat",
       "quorvane: COMPARE_class4b_b_05E.txt, a result file of --compare, is the data file "
       "class4b.dat"},
      {"the attribute file by name", "", "", "--attributes class4b_CONTEXT_05E.csv class4b.dat",
       "quorvane: class4b_CONTEXT_05E.csv, a result file of class4b.dat, is the attribute file "
       "class4b_CONTEXT_05E.csv"},
  };
  const std::string attributes = "name,x\r\nA1,1\r\n";
  for (const Case& c : cases) {
    const std::vector<std::string> made = {c.copy, c.link, "class4b_CONTEXT_05E.csv"};
    if (*c.copy != 0) {
      ASSERT_TRUE(writeFileBytes(in(c.copy), example_));
    }
    if (*c.link != 0) {
      ASSERT_TRUE(CreateHardLinkA(in(c.link).c_str(), in("class4b.dat").c_str(), nullptr))
          << c.label;
    }
    ASSERT_TRUE(writeFileBytes(in("class4b_CONTEXT_05E.csv"), attributes));
    ExeRun run = runQuorvaneExe(folder_, "", false, c.arguments);
    expectFinished(run);
    EXPECT_EQ(run.exitStatus, 2u) << c.label << "\n" << run.output;
    EXPECT_EQ(run.output, std::string(c.message) + "\n") << c.label;
    EXPECT_EQ(readFileBytes(in("class4b.dat")), example_) << c.label;
    if (*c.copy != 0) {
      EXPECT_EQ(readFileBytes(in(c.copy)), example_) << c.label;
    }
    EXPECT_EQ(readFileBytes(in("class4b_CONTEXT_05E.csv")), attributes) << c.label;
    for (const std::string& name : made) {
      if (!name.empty()) DeleteFileA(in(name).c_str());
    }
    // Nothing else was written.
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(in("*").c_str(), &entry);
    std::vector<std::string> left;
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = entry.cFileName;
        if (name != "." && name != ".." && name != "class4b.dat") left.push_back(name);
      } while (FindNextFileA(search, &entry));
      FindClose(search);
    }
    EXPECT_TRUE(left.empty()) << c.label << ": " << (left.empty() ? "" : left.front());
  }
}

TEST_F(WindowsEndToEnd, ResultFileHeldOpenElsewhereIsReportedAndKept) {
  const std::string report = in("class4b_Info.txt");
  ASSERT_TRUE(writeFileBytes(report, "earlier results\r\n"));
  // Another program has the old report open and shares it with everyone.
  HANDLE other = CreateFileA(report.c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  ExeRun run = runQuorvaneExe(folder_, "class4b.dat\nn\nn\nq\n");
  CloseHandle(other);
  expectFinished(run);
  EXPECT_EQ(run.exitStatus, 1u) << run.output;
  std::size_t line = run.output.find("CANNOT WRITE class4b_Info.txt (");
  ASSERT_NE(line, std::string::npos) << run.output;
  std::string rest = run.output.substr(line);
  std::string reason = rest.substr(31, rest.find('\n') - 32);
  EXPECT_FALSE(reason.empty()) << rest;
  EXPECT_NE(reason.back(), '.') << rest;
  EXPECT_EQ(rest[rest.find('\n') - 1], ')') << rest;
  EXPECT_NE(run.output.find("NOT ALL OUTPUT FILES COULD BE WRITTEN - SEE ABOVE"), std::string::npos)
      << run.output;
  EXPECT_EQ(readFileBytes(report), "earlier results\r\n");
}

TEST_F(WindowsEndToEnd, TerminatedRunLeavesTheEarlierResultsAsTheyWere) {
  ASSERT_TRUE(writeFileBytes(in("school.dat"), generatedSchool()));
  const std::vector<std::string> results = {"school_1_NET_OUT_05E.txt", "school_KAPPA_SUB_05E.txt",
                                            "school_KAPPA_OBJ_05E.txt", "school_2_SCM_MAP_05E.txt",
                                            "school_COOC4WORD.txt",     "school_COOC4SPSS.txt",
                                            "school_COOC4SPSS.sps"};
  for (const char* point : {"  ~ Writing informants and their nominations...\n",
                            "  ~ Computing and writing network statistics...\n",
                            "DONE WITH SUBJ KAPPA OUTPUT  - ALMOST DONE \n"}) {
    for (const std::string& name : results)
      ASSERT_TRUE(writeFileBytes(in(name), "earlier result " + name + "\r\n"));
    std::string output;
    bool seen = terminateQuorvaneExeAt(folder_, "school.dat\ny\ne\n5\ny\nq\n", point, output);
    ASSERT_TRUE(seen) << point << output;
    if (output.find("PRESS 'q'") != std::string::npos) {
      ADD_FAILURE() << point << ": the run ended before it could be terminated";
      continue;
    }
    for (const std::string& name : results)
      EXPECT_EQ(readFileBytes(in(name)), "earlier result " + name + "\r\n") << point << name;
  }
}

TEST_F(WindowsEndToEnd, CompleteRunReplacesTheEarlierResultsAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(writeFileBytes(in("class4b_Info.txt"), "earlier results\r\n"));
  ExeRun run = runQuorvaneExe(folder_, "class4b.dat\nn\nn\nq\n");
  expectFinished(run);
  EXPECT_EQ(run.exitStatus, 0u) << run.output;
  std::string report = readFileBytes(in("class4b_Info.txt"));
  EXPECT_NE(report, "earlier results\r\n");
  EXPECT_NE(report.find("class4b.dat"), std::string::npos);
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(in(".*.partial").c_str(), &entry);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "left behind: " << entry.cFileName;
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

}  // namespace
}  // namespace quorvane::testing

#endif  // _WIN32
