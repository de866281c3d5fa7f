// A full or failing disk at F3, F4 and F6 of Pellow-FD: a box names field.dat and says what was
// NOT done, the form keeps the contact, the log stays as it was, and once the box is closed the
// same key does it.
#include <gtest/gtest.h>

#include <string>

#include "fd_support.h"
#include "platform/pcfile.h"

namespace {

TEST(FdDiskFaults, AddMeetingEachFaultKeepsTheFormAndF3StoresItAfterwards) {
  // A run of its own logs the first contact and stops with the log open: the next start cuts
  // the room the growth had reserved.
  auto first_contact = [](const TempDir& dir) {
    prepare_fd_contest(dir);
    run_fd(dir, FdKeys().text("y").contact("W1XYZ", "1A", "EMA", "40"));
    prepare_fd_contest(dir);
  };
  for (const DiskFaultCase& f : kDiskFaults) {
    SCOPED_TRACE(f.what);
    auto setup = [&](HeadlessConsole& con) {
      if (f.fault == DiskFault::kFullAlways) pc_fault_disk_full(true);  // from the start
      fault_at_key(con, f.fault, "F3", 1);
    };
    const FdKeys keys = FdKeys().text("y").contact("K1ABC", "2A", "CT", "20", "", "", "");
    TempDir dir;
    first_contact(dir);
    ScenarioResult failed = run_fd(dir, keys, setup);
    EXPECT_TRUE(fd_screen_has(failed, std::string(f.words) + ": field.dat"))
        << failed.screen_text();
    EXPECT_TRUE(fd_screen_has(failed, "The contact was NOT saved.")) << failed.screen_text();
    EXPECT_TRUE(fd_screen_has(failed, "K1ABC")) << "the form keeps the contact";
    ASSERT_EQ(dump_fd_log(dir).size(), 1u);

    TempDir again;
    first_contact(again);
    ScenarioResult retried = run_fd(again, FdKeys(keys).key("Esc").key("F3"), setup);
    const std::vector<FdRow> rows = dump_fd_log(again);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].call() == "K1ABC       " || rows[1].call() == "K1ABC       ");
    EXPECT_EQ(fd_figure(retried, kFdQsosRow), "2") << "counted once";
  }
}

// Call and band of each contact of field.dat, in record order.
std::string fd_contacts(const TempDir& dir) {
  std::string s;
  for (const FdRow& row : dump_fd_log(dir)) s += row.call().substr(0, 3) + " " + row.band() + ";";
  return s;
}

TEST(FdDiskFaults, ChangeAndEraseSayItWasNotDoneAndGoOnAfterwards) {
  struct PathCase {
    const char* what;
    const char* trigger;  // the key that starts the operation
    int nth;              // ... counted from the start of the run
    const char* not_done;
    const char* done;
    const char* after;  // the log afterwards
  };
  const char* before = "A1A 20    ;B1B 40    ;";
  const PathCase paths[] = {
      {"change", "F4", 1, "The change was NOT saved.", "QSO entry Changed.", before},
      {"erase", "y", 2, "The contact was NOT erased.", "QSO Erased.", "A1A 20    ;"},
  };
  for (const PathCase& p : paths) {
    for (const DiskFaultCase& f : kDiskFaults) {
      SCOPED_TRACE(std::string(p.what) + ", " + f.what);
      FdKeys act =
          std::string(p.what) == "change" ? FdKeys().key("F4") : FdKeys().key("F6").text("y");
      const FdKeys keys = FdKeys()
                              .text("y")
                              .contact("A1A", "1A", "CT", "20")
                              .contact("B1B", "2A", "CT", "40", "", "", "")
                              .append(act);
      auto setup = [&](HeadlessConsole& con) { fault_at_key(con, f.fault, p.trigger, p.nth); };
      TempDir dir;
      prepare_fd_contest(dir);
      ScenarioResult failed = run_fd(dir, keys, setup);
      if (f.fault == DiskFault::kFullAlways) {
        // The journal has room for these: a full disk does not stop them.
        EXPECT_EQ(fd_contacts(dir), p.after);
        continue;
      }
      EXPECT_TRUE(fd_screen_has(failed, std::string(f.words) + ": field.dat"))
          << failed.screen_text();
      EXPECT_TRUE(fd_screen_has(failed, p.not_done)) << failed.screen_text();
      EXPECT_FALSE(fd_screen_has(failed, p.done));
      EXPECT_EQ(fd_contacts(dir), before) << "the log as it was";

      TempDir again;
      prepare_fd_contest(again);
      ScenarioResult retried = run_fd(again, FdKeys(keys).key("Esc").append(act), setup);
      EXPECT_EQ(fd_contacts(again), p.after);
      EXPECT_FALSE(fd_screen_has(retried, p.not_done)) << retried.screen_text();
    }
  }
}

}  // namespace
