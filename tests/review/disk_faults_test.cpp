// A full or failing disk at the change (F4), the stamped change (Alt+F4) and the erase (F6)
// of Pellow-SS, and failing reads and flushes at those keys and at the add (F3): a box names
// the log and says what was NOT done, the log stays as it was, and once the box is closed the
// same key on the same form does it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fault_checks.h"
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

// A log too large for the engine to hold in memory, so that the keys below read the disk: 2,000
// contacts (the first K0ZZ in CT) in 8 sections, 2 points each.
constexpr int kLargeLog = 2000;

TEST(DiskFaults, ReadsAndFlushesFailingAtAddChangeAndEraseLoseNothing) {
  using Path = FaultPath<Keys>;
  const Keys to_sect = Keys().key("Tab").key("Tab").key("Tab").key("Tab");  // Call to Sect
  const Keys stamp = Keys().key("Alt+F4").text("123192").text("2359").key("F2");
  const Path paths[] = {
      {"add", Keys().contact("N9NEW", "5", "B", "98", "EMA", "", "", "", ""), "F3", 1,
       Keys().key("F3"), "N9NEW", "EMA", "The contact was NOT saved.", 1, "EMA", 1},
      {"change", begin_qso().append(to_sect).text("WWA").key("F4"), "F4", 1, Keys().key("F4"),
       "K0ZZ", "WWA", "The change was NOT saved.", 1, "WWA", 0},
      {"stamped change", begin_qso().append(stamp), "F2", 1, stamp, "K0ZZ", "CT ",
       "The change was NOT saved.", 9, "Thu Dec 31 23:59", 0},
      {"erase", begin_qso().key("F6").text("y"), "y", 2, Keys().key("F6").text("y"), "K0ZZ", "CT ",
       "The contact was NOT erased.", 0, nullptr, -1},
  };
  auto score = [](int contacts) { return std::to_string(contacts * 2 * 8); };
  TempDir base;
  write_ss_log(base, kLargeLog);
  const std::vector<LogRow> before = dump_log(base);
  ASSERT_EQ(before.size(), static_cast<std::size_t>(kLargeLog));
  auto fresh = [&](const TempDir& dir) {
    prepare_contest(dir);
    keep_messages(dir);
    dir.write("sweep.dat", base.read("sweep.dat"));
  };
  int runs = 0, boxes = 0;  // the figures of the run, printed at its end
  for (const Path& p : paths) {
    for (const DiskFaultCase& f : kReadAndFlushFaults) {
      SCOPED_TRACE(std::string(p.what) + ", " + f.what);
      const Keys keys = Keys().text("y").append(p.act);
      auto setup = [&](HeadlessConsole& con) { fault_at_key(con, f.fault, p.trigger, p.nth); };
      TempDir dir;
      fresh(dir);
      ScenarioResult failed = run_ss(dir, keys, setup);
      const bool boxed = fault_box_shown(failed, f, "sweep.dat");
      runs++;
      boxes += boxed ? 1 : 0;
      // (An operation the fault did not stop is done: the log and the figures say so.)
      if (fault_stops_operation(f, failed)) {
        EXPECT_TRUE(boxed) << faulted_reads(failed) << " reads\n" << failed.screen_text();
      }
      if (boxed) {
        EXPECT_TRUE(screen_has(failed, p.not_done)) << failed.screen_text();
        EXPECT_EQ(call_shown(failed).rfind(p.call, 0), 0u) << "the form keeps it\n"
                                                           << failed.screen_text();
        EXPECT_EQ(failed.row_text(kSectRow).substr(kYoursCol, 3), p.sect);
        EXPECT_EQ(figure(failed, kScoreRow), score(kLargeLog));
        EXPECT_EQ(figure(failed, kSectionsRow), "8");
        EXPECT_EQ(rows_but(dump_log(dir), ""), rows_but(before, "")) << "the log as it was";
      } else {
        expect_operation_done(before, dump_log(dir), p.call, p.field, p.value);
      }
      // With the fault gone (the box closed), the same key does it once; the figures follow.
      TempDir again;
      fresh(again);
      Keys retry = Keys(keys).key("Esc");
      if (boxed) retry.append(p.again);
      ScenarioResult done = run_ss(again, retry.key("F9"), setup);
      expect_operation_done(before, dump_log(again), p.call, p.field, p.value);
      EXPECT_EQ(figure(done, kScoreRow), score(kLargeLog + p.more)) << done.screen_text();
      EXPECT_EQ(figure(done, kSectionsRow), "8");
    }
  }
  std::printf("read and flush faults: %d runs, %d showed the box, %d were done\n", runs, boxes,
              runs - boxes);
}

}  // namespace
