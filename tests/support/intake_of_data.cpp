#include "support/intake_of_data.h"

#include <gtest/gtest.h>

#include "io/io.h"
#include "run/data_file.h"
#include "support/fake_platform.h"

namespace quorvane::testing {

Intake intakeOfData(const std::string& data, RecordTrace* trace) {
  FakePlatform platform;
  Screen screen{&platform};
  OutputSet console{screen};
  platform.files["data.dat"] = data;
  InputFile input;
  OutputFile report;
  std::string reason;
  EXPECT_TRUE(openInput(input, platform, "data.dat", reason)) << reason;
  openOutput(report, console, "report.txt");
  Intake intake = readNominations(input, report, nullptr, trace);
  EXPECT_EQ(intake.outcome, IntakeOutcome::Complete);
  closeFile(report);
  return intake;
}

Incidence incidenceOfIntake(const Intake& intake) {
  return incidenceOf(intake);
}

}  // namespace quorvane::testing
