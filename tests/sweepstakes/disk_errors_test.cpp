// A full disk and a failing disk at F3: a box names the log and says the contact was NOT
// saved, the form keeps the contact for another try, and the log stays sound.
#include <gtest/gtest.h>

#include "platform/pcfile.h"
#include "ss_support.h"

namespace {

struct DiskCase {
  const char* what;
  bool full;  // a full disk; else every write fails
  const char* words;
};

TEST(DiskErrors, AddOnAFailingDiskSaysSoAndKeepsTheForm) {
  // (A disk failing every write from the start stops the program at start-up; the engine's
  // tests cover write errors during an add.)
  const DiskCase cases[] = {{"full disk", true, "Disk full: sweep.dat (error -8)."}};
  for (const DiskCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_contest(dir);
    Keys first;
    first.text("y").contact("W1AW", "1", "A", "99", "CT");
    run_ss(dir, first);
    ASSERT_EQ(dump_log(dir).size(), 1u);
    prepare_contest(dir);
    Keys keys;
    keys.text("y").contact("K1ABC", "2", "B", "98", "EMA", "", "", "", "");
    ScenarioResult r = run_ss(dir, keys, [&](HeadlessConsole&) {
      if (c.full) {
        pc_fault_disk_full(true);
      } else {
        pc_fault_write_always(true);
      }
    });
    EXPECT_TRUE(screen_has(r, c.words)) << r.screen_text();
    EXPECT_TRUE(screen_has(r, "The contact was NOT saved.")) << r.screen_text();
    EXPECT_FALSE(screen_has(r, "QSO Added."));
    EXPECT_TRUE(screen_has(r, "K1ABC")) << "the form keeps the contact";
    ASSERT_EQ(dump_log(dir).size(), 1u);
    // With room again, F3 stores it.
    prepare_contest(dir);
    Keys again;
    again.text("y").contact("K1ABC", "2", "B", "98", "EMA");
    run_ss(dir, again);
    EXPECT_EQ(dump_log(dir).size(), 2u);
  }
}

}  // namespace
