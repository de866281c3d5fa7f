// Field Day's start-up on a failing disk or a damaged log: a read failing once never makes a
// full log look new, files that do not open are named or offered for rebuilding, and reads
// failing while the sections are recounted are told in a box.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fd_support.h"
#include "platform/pcfile.h"

namespace {

// A read of the log failing once at start-up, whichever read it is: a log of 54 contacts is
// never taken for a new Field Day, its count stands and the log is left as it is; every read
// failing ends the run with a sentence naming field.dat.
TEST(FdStartupReads, AReadFailingOnceNeverMakesAFullLogLookNew) {
  TempDir base;
  write_fd_log(base, 54);
  const std::string log = base.read("field.dat");
  for (int nth = 1; nth <= 14; nth++) {
    SCOPED_TRACE("read " + std::to_string(nth));
    TempDir dir;
    prepare_fd_contest(dir);
    dir.write("field.dat", log);
    const auto fault = [nth](HeadlessConsole&) { pc_fault_read(nth, false); };
    ScenarioResult asked = run_fd(dir, FdKeys(), fault);  // the script ends at the question
    EXPECT_TRUE(fd_screen_has(asked, "Continue Field Day.")) << asked.out << asked.exit_code;
    EXPECT_FALSE(fd_screen_has(asked, "Start New Field Day."));
    ScenarioResult r = run_fd(dir, FdKeys().text("y"), fault);
    EXPECT_EQ(fd_figure(r, kFdQsosRow), "54") << r.screen_text();
    EXPECT_EQ(dir.read("field.dat"), log);
  }
  TempDir dir;
  prepare_fd_contest(dir);
  dir.write("field.dat", log);
  ScenarioResult r =
      run_fd(dir, FdKeys().text("y"), [](HeadlessConsole&) { pc_fault_read_always(true); });
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_NE(r.out.find("Read error on field.dat"), std::string::npos) << r.out;
  EXPECT_EQ(dir.read("field.dat"), log);
}

// Field Day's log and mine file: one that is not a record file is named in a sentence and left
// as it is; one whose header was damaged is shown in the damage box with the rebuild offered.
TEST(FdStartupReads, AFileThatDoesNotOpenIsNamedOrOfferedForRebuilding) {
  for (const char* name : {"field.dat", "rigfd.dat"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    prepare_fd_contest(dir);
    const std::string junk(4000, 'x');
    dir.write(name, junk);
    ScenarioResult r = run_fd(dir, FdKeys());
    EXPECT_EQ(r.exit_code, 255);
    EXPECT_NE(r.out.find(std::string(name) + " is not a record file of this program"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(dir.read(name), junk);
  }
  TempDir base;
  write_fd_log(base, 20);
  std::string log = base.read("field.dat");
  log[12] = 'd';  // a signature letter
  TempDir dir;
  prepare_fd_contest(dir);
  dir.write("field.dat", log);
  ScenarioResult asked = run_fd(dir, FdKeys());
  EXPECT_TRUE(fd_screen_has(asked, "20 contacts can be read, 0 cannot.")) << asked.out;
  ScenarioResult r = run_fd(dir, FdKeys().text("y"));
  EXPECT_TRUE(fd_screen_has(r, "field.dat was rebuilt: 20 contacts kept, 0 lost."));
  EXPECT_EQ(dir.read("field.bad"), log);
}

}  // namespace

namespace {

// Reads failing while the sections are recounted as Field Day is continued: a box names the
// log and says the sections could not be counted.
TEST(FdStartupReads, SectionsRecountedOnAFailingDiskSaySoInABox) {
  TempDir dir;
  prepare_fd_contest(dir);
  write_fd_log(dir, 300);
  ScenarioResult r = run_fd(dir, FdKeys().text("y"), [](HeadlessConsole& con) {
    fault_at_key(con, DiskFault::kReadAlways, "y", 1);
  });
  EXPECT_TRUE(fd_screen_has(r, "The sections could not be counted.")) << r.screen_text();
  EXPECT_TRUE(fd_screen_has(r, "field.dat")) << r.screen_text();
}

}  // namespace
