// The hostile lists a study's files can be (byte-order marks, CR-only line
// ends, quotes, NUL, formulas, bidirectional and terminal controls, invalid
// UTF-8, UTF-16, duplicates, a data file given as CSV, semicolons, huge
// values): the fuzz target's seeds, each read as a roster, aliases and
// attributes, with the properties the fuzzer checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/list_properties.h"
#include "support/test_files.h"

namespace quorvane::testing {
namespace {

TEST(HostileLists, EverySeedIsReadOrRefusedByItsLine) {
  const std::string folder = std::string(QUORVANE_SOURCE_DIR) + "/tests/fuzz/corpus/lists";
  std::size_t seeds = 0;
  for (const std::string& name : filesIn(folder)) {
    ++seeds;
    EXPECT_EQ(listPropertyFault(readFileBytes(folder + "/" + name)), "") << name;
  }
  EXPECT_GE(seeds, 50u);
}

}  // namespace
}  // namespace quorvane::testing
