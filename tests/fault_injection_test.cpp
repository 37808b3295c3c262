// Faults injected into the in-memory platform: every create, every write and
// every commit of every result file of a statistics run with matrices fails
// in turn, and a read of the data file fails in the middle. The run must
// report exactly the failing file, keep that file's earlier version, finish
// every other file unchanged, leave no temporary file and fail its exit
// status; a data file cut short must never pass for a complete intake, nor
// touch any earlier result.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "io/exit_status.h"
#include "run/run.h"
#include "support/fake_platform.h"
#include "support/in_process_run.h"

namespace quorvane::testing {
namespace {

const std::string kDataName = "sweep.dat";
const std::string kAnswers = kDataName + "\ny\ne\n5\ny\nq\n";
const std::string kFailureLine =
    "\n                       NOT ALL OUTPUT FILES COULD BE WRITTEN - SEE ABOVE\n";
const std::string kQuitLine = "\nPRESS 'q' TO QUIT PROGRAM\n";

// Some dozens of persons in groups of two to six, so that the main report
// and the word-processor matrix outgrow one output buffer and take several
// writes each. A fixed linear congruential sequence keeps it the same on
// every machine.
std::string generatedData() {
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  std::string data = "T SWEEP\r\n";
  for (int informant = 0; informant < 40; ++informant) {
    data += "I inf" + std::to_string(informant) + "\r\n";
    for (int group = 0; group < 4; ++group) {
      data += "G";
      std::uint32_t size = 2 + next(5);
      for (std::uint32_t m = 0; m < size; ++m) data += " P" + std::to_string(next(60));
      data += "\r\n";
    }
  }
  return data;
}

using FaultedRun = InProcessRun;

void runWith(FaultedRun& run, const std::string& data,
             const std::map<std::string, FakeFault>& faults,
             const std::map<std::string, std::string>& earlier = {}) {
  run.platform.faults = faults;
  for (const auto& [name, content] : earlier) run.platform.files[name] = content;
  run.run(data, kAnswers, kDataName);
}

// The earlier result set a run starts from: a text of its own per file, so
// that any byte of the new run in its place shows.
std::map<std::string, std::string> earlierSet(const std::vector<std::string>& names) {
  std::map<std::string, std::string> earlier;
  for (const std::string& name : names) earlier[name] = "earlier run's " + name + "\r\n";
  return earlier;
}

std::vector<std::string> temporaryNames(const FakePlatform& platform) {
  std::vector<std::string> names;
  for (const auto& [name, content] : platform.files) {
    if (name.find(".partial") != std::string::npos) names.push_back(name);
  }
  return names;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

class FaultInjection : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = generatedData();
    runWith(reference_, data_, {});
    ASSERT_EQ(reference_.status, kExitSuccess) << reference_.platform.output;
  }

  // Every file the fault-free run made, the data file aside.
  std::vector<std::string> outputNames() const {
    std::vector<std::string> names;
    for (const auto& [name, content] : reference_.platform.files) {
      if (name != kDataName) names.push_back(name);
    }
    return names;
  }

  // One faulted run, checked against the fault-free one.
  void expectOnlyThisFileFails(const std::string& failing, const FakeFault& fault,
                               const std::string& label) {
    FaultedRun run;
    const std::map<std::string, std::string> earlier = earlierSet(outputNames());
    runWith(run, data_, {{failing, fault}}, earlier);
    const std::string& out = run.platform.output;
    EXPECT_EQ(run.status, kExitIncomplete) << label;
    EXPECT_NE(out.find(kFailureLine), std::string::npos) << label;
    EXPECT_EQ(out.find("OUTPUT FILES HAVE BEEN CREATED"), std::string::npos) << label;
    EXPECT_EQ(out.size() - out.rfind(kQuitLine), kQuitLine.size())
        << label << ": ends on the end screen";
    EXPECT_EQ(occurrences(out, "CANNOT WRITE " + failing + " (" + fault.reason + ")\n"), 1u)
        << label;
    EXPECT_EQ(occurrences(out, "CANNOT WRITE "), 1u) << label;
    for (const auto& [name, content] : reference_.platform.files) {
      if (name == failing) continue;
      EXPECT_EQ(run.platform.files[name], content) << label << ": " << name << " differs";
    }
    EXPECT_EQ(run.platform.files[failing], earlier.at(failing))
        << label << ": the earlier version was not kept";
    EXPECT_EQ(temporaryNames(run.platform), std::vector<std::string>{}) << label;
    ++casesRun_;
  }

  std::string data_;
  FaultedRun reference_;
  int casesRun_ = 0;
};

TEST_F(FaultInjection, EveryCreateAndEveryWriteOfEveryResultFileFailsInTurn) {
  const std::vector<std::string> names = outputNames();
  std::string listing;
  for (const std::string& name : names)
    listing += name + " (" + std::to_string(reference_.platform.writeCounts[name]) + " writes) ";
  ASSERT_EQ(names.size(), 7u) << "a statistics run with matrices writes seven files: " << listing;
  // The sweep only means something if some file is written in several parts.
  int mostWrites = 0;
  for (const std::string& name : names)
    mostWrites = std::max(mostWrites, reference_.platform.writeCounts[name]);
  ASSERT_GE(mostWrites, 3) << "the generated data is too small to split any file";

  for (const std::string& name : names) {
    FakeFault create;
    create.failCreate = true;
    create.reason = "Permission denied";
    expectOnlyThisFileFails(name, create, name + " create");
    const int writes = reference_.platform.writeCounts[name];
    ASSERT_GE(writes, 1) << name;
    for (int k = 1; k <= writes; ++k) {
      FakeFault write;
      write.failWriteNumber = k;
      write.reason = k % 2 ? "No space left on device" : "Input/output error";
      expectOnlyThisFileFails(name, write, name + " write " + std::to_string(k));
    }
    // The rename at the end fails, as on Windows when another program has
    // the file open.
    FakeFault commit;
    commit.failCommit = true;
    commit.reason =
        "The process cannot access the file because it is being used by another process";
    expectOnlyThisFileFails(name, commit, name + " commit");
  }
  RecordProperty("FaultCases", casesRun_);
}

TEST_F(FaultInjection, FailingReadOfTheDataIsReportedAndStopsTheRun) {
  // The fake hands the data over in blocks of seven bytes, the first one to
  // the open; read number `blocks` is the one that meets the end of the file.
  // The read fails at the start, in the middle, on the last block and on the
  // read that would have found the end.
  const int blocks = static_cast<int>((data_.size() + 6) / 7);
  for (int k : {1, blocks / 2, blocks - 1, blocks}) {
    FaultedRun run;
    FakeFault fault;
    fault.failReadNumber = k;
    fault.reason = "Input/output error";
    const std::map<std::string, std::string> earlier = earlierSet(outputNames());
    runWith(run, data_, {{kDataName, fault}}, earlier);
    const std::string& out = run.platform.output;
    const std::string stop =
        "  ~ Writing informants and their nominations...\n"
        "CANNOT READ DATA FILE: sweep.dat (Input/output error)\n";
    EXPECT_EQ(run.status, kExitIncomplete) << k;
    ASSERT_GE(out.size(), stop.size());
    EXPECT_EQ(out.substr(out.size() - stop.size()), stop) << "read " << k;
    EXPECT_EQ(out.find("PRESS 'q'"), std::string::npos) << k;
    EXPECT_EQ(run.platform.files[kDataName], data_);
    for (const auto& [name, content] : earlier) {
      EXPECT_EQ(run.platform.files[name], content) << "read " << k << ": " << name;
    }
    EXPECT_EQ(temporaryNames(run.platform), std::vector<std::string>{}) << k;
  }
  // A read past the end of the data is never made, so that fault is no fault.
  FaultedRun past;
  FakeFault fault;
  fault.failReadNumber = blocks + 1;
  runWith(past, data_, {{kDataName, fault}});
  EXPECT_EQ(past.status, kExitSuccess) << past.platform.output;
}

}  // namespace
}  // namespace quorvane::testing
