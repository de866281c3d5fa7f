// A full or failing disk at F3 of Pellow-FD: a box names field.dat and says the contact was NOT
// saved, the form keeps it, the log stays as it was, and once the box is closed F3 stores it.
#include <gtest/gtest.h>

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

}  // namespace
