// Base fixture of the platform tests that work on files: each test runs with a fresh temporary
// directory as its current directory, and the directory current before it is current again after.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "scenario.h"

class FreshDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char buf[PATH_MAX];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    old_cwd_ = buf;
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(old_cwd_.c_str()), 0); }

  TempDir dir_;  // the current directory while the test runs

 private:
  std::string old_cwd_;
};
