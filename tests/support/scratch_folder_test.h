// A GoogleTest fixture with a scratch folder of its own: made fresh before
// each test and removed with everything in it after, on every build.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/test_files.h"

namespace quorvane::testing {

// A fixture that adds a step to SetUp calls ScratchFolderTest::SetUp first
// and returns when it failed (HasFatalFailure); one that adds a step to
// TearDown calls ScratchFolderTest::TearDown last.
class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = makeScratchFolder();
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override { removeTree(folder_); }

  // A name in the scratch folder.
  std::string path(const std::string& name) const { return folder_ + "/" + name; }

  std::string folder_;
};

}  // namespace quorvane::testing
