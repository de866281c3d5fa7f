// A full or failing disk, and failing reads and flushes, at F3, F4, Alt+F4 and F6 of Pellow-FD:
// a box names field.dat and says what was NOT done, the form keeps the contact, the log stays
// as it was, and once the box is closed the same key does it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fault_checks.h"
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

// A log whose tree has every block number: a contact that needs a new node is refused with the
// advice of a full log (never "press the key again": another try cannot store it), and nothing
// of it is stored. The run that ends at the first refusal shows its box. (With 13 contacts
// written, the third typed is the first refused: its keys still fit their leaves, its body
// needs a new one.)
TEST(FdDiskFaults, AContactRefusedByAFullLogGetsTheAdviceOfAFullLog) {
  const char* calls[] = {"N1AAA", "N1BBB", "N1CCC", "N1DDD", "N1EEE", "N1FFF", "N1GGG", "N1HHH"};
  bool refused = false;
  for (int n = 1; n <= 8 && !refused; ++n) {
    SCOPED_TRACE(n);
    TempDir dir;
    prepare_fd_contest(dir);
    write_fd_log(dir, 13);
    keep_fd_messages(dir);
    use_every_block(dir.file("field.dat"));
    FdKeys keys = FdKeys().text("y");
    for (int i = 0; i + 1 < n; ++i)
      keys.contact(calls[i], "3A", "CT", "40", "", "", "Space").key("F9");
    keys.contact(calls[n - 1], "3A", "CT", "40", "", "", "");
    ScenarioResult r = run_fd(dir, keys);
    if (fd_screen_has(r, "QSO Added.")) continue;
    refused = true;
    EXPECT_TRUE(fd_screen_has(r, "Log file full: field.dat (error -31).")) << r.screen_text();
    EXPECT_TRUE(fd_screen_has(r, "The contact was NOT saved.")) << r.screen_text();
    EXPECT_TRUE(fd_screen_has(r, "Start a new log in another directory.")) << r.screen_text();
    EXPECT_FALSE(fd_screen_has(r, "again")) << r.screen_text();
    EXPECT_TRUE(fd_screen_has(r, calls[n - 1])) << "the form keeps the contact";
    EXPECT_EQ(fd_figure(r, kFdQsosRow), std::to_string(13 + n - 1)) << "the refused is not counted";
  }
  EXPECT_TRUE(refused) << "every contact was added";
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

// A log too large for the engine to hold in memory, so that the keys below read the disk: 2,000
// contacts (the first in call order K0ZZ in CT), 8 sections and a country.
constexpr int kLargeLog = 2000;

TEST(FdDiskFaults, ReadsAndFlushesFailingAtAddChangeAndEraseLoseNothing) {
  using Path = FaultPath<FdKeys>;
  const FdKeys begin = FdKeys().key("Esc").text("T").text("B").key("Esc");
  const FdKeys stamp = FdKeys().key("Alt+F4").text("123192").text("2359").key("F2");
  const Path paths[] = {
      {"add", FdKeys().contact("N9NEW", "5A", "EMA", "40", "", "", ""), "F3", 1, FdKeys().key("F3"),
       "N9NEW", "EMA", "The contact was NOT saved.", 1, "EMA", 1},
      {"change", FdKeys(begin).key("Tab").key("Tab").text("WWA").key("F4"), "F4", 1,
       FdKeys().key("F4"), "K0ZZ", "WWA", "The change was NOT saved.", 1, "WWA", 0},
      {"stamped change", FdKeys(begin).append(stamp), "F2", 1, stamp, "K0ZZ", "CT ",
       "The change was NOT saved.", 2, "Thu Dec 31 23:59", 0},
      {"erase", FdKeys(begin).key("F6").text("y"), "y", 2, FdKeys().key("F6").text("y"), "K0ZZ",
       "CT ", "The contact was NOT erased.", 0, nullptr, -1},
  };
  TempDir base;
  write_fd_log(base, kLargeLog);
  const std::vector<FdRow> before = dump_fd_log(base);
  ASSERT_EQ(before.size(), static_cast<std::size_t>(kLargeLog));
  auto fresh = [&](const TempDir& dir) {
    prepare_fd_contest(dir);
    keep_fd_messages(dir);
    dir.write("field.dat", base.read("field.dat"));
  };
  auto expect_figures = [](const ScenarioResult& r, int contacts) {
    EXPECT_EQ(fd_figure(r, kFdQsosRow), std::to_string(contacts)) << r.screen_text();
    EXPECT_EQ(fd_figure(r, kFdSectionsRow), "8");
    EXPECT_EQ(fd_figure(r, kFdCountriesRow), "1");
  };
  int runs = 0, boxes = 0;  // the figures of the run, printed at its end
  for (const Path& p : paths) {
    for (const DiskFaultCase& f : kReadAndFlushFaults) {
      SCOPED_TRACE(std::string(p.what) + ", " + f.what);
      const FdKeys keys = FdKeys().text("y").append(p.act);
      auto setup = [&](HeadlessConsole& con) { fault_at_key(con, f.fault, p.trigger, p.nth); };
      TempDir dir;
      fresh(dir);
      ScenarioResult failed = run_fd(dir, keys, setup);
      const bool boxed = fault_box_shown(failed, f, "field.dat");
      runs++;
      boxes += boxed ? 1 : 0;
      // (An operation the fault did not stop is done: the log and the figures say so.)
      if (fault_stops_operation(f, failed)) {
        EXPECT_TRUE(boxed) << faulted_reads(failed) << " reads\n" << failed.screen_text();
      }
      if (boxed) {
        EXPECT_TRUE(fd_screen_has(failed, p.not_done)) << failed.screen_text();
        EXPECT_EQ(fd_row(failed, kFdCallRow).substr(kFdYoursCol).rfind(p.call, 0), 0u)
            << "the form keeps it\n"
            << failed.screen_text();
        EXPECT_EQ(failed.row_text(kFdSectRow).substr(kFdYoursCol, 3), p.sect);
        expect_figures(failed, kLargeLog);
        EXPECT_EQ(rows_but(dump_fd_log(dir), ""), rows_but(before, "")) << "the log as it was";
      } else {
        expect_operation_done(before, dump_fd_log(dir), p.call, p.field, p.value);
      }
      // With the fault gone (the box closed), the same key does it once; the figures follow.
      TempDir again;
      fresh(again);
      FdKeys retry = FdKeys(keys).key("Esc");
      if (boxed) retry.append(p.again);
      ScenarioResult done = run_fd(again, retry.key("F9"), setup);
      expect_operation_done(before, dump_fd_log(again), p.call, p.field, p.value);
      expect_figures(done, kLargeLog + p.more);
    }
  }
  std::printf("read and flush faults: %d runs, %d showed the box, %d were done\n", runs, boxes,
              runs - boxes);
}

}  // namespace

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
