// A full or failing disk at the change (F4), the stamped change (Alt+F4) and the erase (F6)
// of Pellow-SS: a box names the log and says what was NOT done, the log stays as it was, and
// once the box is closed the same key on the same form does it.
#include <gtest/gtest.h>

#include <string>

#include "review_support.h"

namespace {

struct PathCase {
  const char* what;
  Keys act;             // on the second contact just added: the keys of the operation
  const char* trigger;  // the key that starts it
  int nth;              // ... counted from the start of the run
  Keys again;           // the keys that repeat it on the form left by the box
  const char* not_done;
  const char* done;   // what the run says when it is done
  const char* after;  // the log afterwards: call, check and time of each contact
};

// Call, check and hh:mm of each contact in entry order.
std::string contacts(const TempDir& dir) {
  std::string s;
  for (const LogRow& row : entry_order(dump_log(dir))) {
    s += row.call().substr(0, 3) + " " + row.fields[5] + " " + row.fields[9].substr(11, 5) + ";";
  }
  return s;
}

TEST(DiskFaults, ChangeStampedChangeAndEraseSayItWasNotDoneAndGoOnAfterwards) {
  const char* before = "A1A 99 21:00;B1B 99 21:00;";
  const PathCase paths[] = {
      {"change", Keys().key("Up").text("2").key("F4") /* Chek 99 to 29 */, "F4", 1,
       Keys().key("F4"), "The change was NOT saved.", "QSO entry Changed.",
       "A1A 99 21:00;B1B 29 21:00;"},
      {"stamped change", Keys().key("Alt+F4").text("123192").text("2359").key("F2"), "F2", 1,
       Keys().key("Alt+F4").text("123192").text("2359").key("F2"), "The change was NOT saved.",
       "QSO entry Changed.", "A1A 99 21:00;B1B 99 23:59;"},
      {"erase", Keys().key("F6").text("y"), "y", 2, Keys().key("F6").text("y"),
       "The contact was NOT erased.", "QSO Erased.", "A1A 99 21:00;"},
  };
  for (const PathCase& p : paths) {
    for (const DiskFaultCase& f : kDiskFaults) {
      SCOPED_TRACE(std::string(p.what) + ", " + f.what);
      const Keys keys = Keys()
                            .text("y")
                            .contact("A1A", "1")
                            .contact("B1B", "2", "A", "99", "CT", "", "", "", "")
                            .append(p.act);
      auto setup = [&](HeadlessConsole& con) { fault_at_key(con, f.fault, p.trigger, p.nth); };
      TempDir dir;
      prepare_contest(dir);
      ScenarioResult failed = run_ss(dir, keys, setup);
      if (f.fault == DiskFault::kFullAlways) {
        // The journal has room for these: a full disk does not stop them.
        EXPECT_EQ(contacts(dir), p.after);
        continue;
      }
      EXPECT_TRUE(screen_has(failed, std::string(f.words) + ": sweep.dat")) << failed.screen_text();
      EXPECT_TRUE(screen_has(failed, p.not_done)) << failed.screen_text();
      EXPECT_FALSE(screen_has(failed, p.done));
      EXPECT_EQ(contacts(dir), before) << "the log as it was";

      TempDir again;
      prepare_contest(again);
      ScenarioResult retried = run_ss(again, Keys(keys).key("Esc").append(p.again), setup);
      EXPECT_EQ(contacts(again), p.after);
    }
  }
}

}  // namespace
