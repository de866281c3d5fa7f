// A full or failing disk at the add (F3), the change (F4), the stamped change (Alt+F4) and the
// erase (F6), and failing reads and flushes at those keys, in each program: a box names the log
// and says what was NOT done, the form keeps the contact, the log stays as it was, and once the
// box is closed the same key on the same form does it.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fault_checks.h"
#include "fd_support.h"
#include "platform/pcfile.h"
#include "review_support.h"

namespace {

// A contact of a log as kfdump lists it, the call first.
struct ContactRow : DumpedRecord {
  const std::string& call() const { return fields[0]; }
};

using Setup = std::function<void(HeadlessConsole&)>;

KeyItems operator+(KeyItems a, const KeyItems& b) {
  a.add_all(b);
  return a;
}

// Keys that are the same in both programs.
struct AnyKeys : KeyScript<AnyKeys> {};

// What the table needs of a program.
struct Program {
  const char* name;
  const char* log;  // the log's file name
  void (*prepare)(const TempDir&);
  void (*keep_messages)(const TempDir&);
  ScenarioResult (*run)(const TempDir&, const KeyItems&, const Setup&);
  std::vector<ContactRow> (*dump)(const TempDir&);
  // The small log of two contacts as text, and the keys that start the contest and log them
  // (the second left on the form).
  std::string (*contacts)(const TempDir&);
  KeyItems two_contacts;
  // A first contact logged by a run of its own that stops with the log open, and the keys of
  // a second one left on the form by the failed F3; what the log and the screen show once the
  // second is stored.
  KeyItems first_contact;
  KeyItems second_contact;
  void (*expect_second_stored)(const TempDir&, const ScenarioResult&);
  // A log too large for the engine to hold in memory, so that the keys read the disk; the
  // figures of the QSO window with `contacts` in it.
  void (*write_large_log)(const TempDir&, int count);
  void (*expect_figures)(const ScenarioResult&, int contacts);
  int call_row, sect_row, yours_col;  // the form's Call and Sect fields on the screen
};

template <class K>
ScenarioResult run_with(ScenarioResult (*run)(const TempDir&, const K&, const Setup&),
                        const TempDir& dir, const KeyItems& keys, const Setup& setup) {
  return run(dir, K(), [&](HeadlessConsole& con) {
    if (setup) setup(con);
    keys.feed(con);
  });
}

std::vector<ContactRow> rows_of(std::vector<DumpedRecord> records) {
  std::vector<ContactRow> rows;
  for (DumpedRecord& r : records) rows.push_back(ContactRow{std::move(r)});
  return rows;
}

// Call, check and hh:mm of each contact in entry order.
std::string ss_contacts(const TempDir& dir) {
  std::string s;
  for (const LogRow& row : entry_order(dump_log(dir))) {
    s += row.call().substr(0, 3) + " " + row.fields[5] + " " + row.fields[9].substr(11, 5) + ";";
  }
  return s;
}

// Call and band of each contact of field.dat, in record order.
std::string fd_contacts(const TempDir& dir) {
  std::string s;
  for (const FdRow& row : dump_fd_log(dir)) s += row.call().substr(0, 3) + " " + row.band() + ";";
  return s;
}

// Sweepstakes scores 2 points a contact, times the 8 sections of the large log.
std::string ss_score(int contacts) {
  return std::to_string(contacts * 2 * 8);
}

const Program kSweepstakes = {
    "Pellow-SS",
    "sweep.dat",
    [](const TempDir& dir) { prepare_contest(dir); },
    keep_messages,
    [](const TempDir& dir, const KeyItems& keys, const Setup& setup) {
      return run_with(run_ss, dir, keys, setup);
    },
    [](const TempDir& dir) { return rows_of(dump_records(dir, "sweep.dat", "ss", 12)); },
    ss_contacts,
    Keys()
        .text("y")
        .contact("A1A", "1")
        .contact("B1B", "2", "A", "99", "CT", "", "", "", "")
        .items(),
    Keys().text("y").contact("W1AW", "1").items(),
    Keys().text("y").contact("K1ABC", "2", "B", "98", "EMA", "", "", "", "").items(),
    [](const TempDir& dir, const ScenarioResult&) {
      const auto rows = entry_order(dump_log(dir));
      ASSERT_EQ(rows.size(), 2u);
      EXPECT_EQ(rows[1].call(), "K1ABC       ");
      EXPECT_EQ(rows[1].number_sent(), "2   ") << "the number the failed try would have sent";
    },
    [](const TempDir& dir, int count) { write_ss_log(dir, count); },
    [](const ScenarioResult& r, int contacts) {
      EXPECT_EQ(figure(r, kScoreRow), ss_score(contacts)) << r.screen_text();
      EXPECT_EQ(figure(r, kSectionsRow), "8");
    },
    kCallRow,
    kSectRow,
    kYoursCol,
};

const Program kFieldDay = {
    "Pellow-FD",
    "field.dat",
    [](const TempDir& dir) { prepare_fd_contest(dir); },
    keep_fd_messages,
    [](const TempDir& dir, const KeyItems& keys, const Setup& setup) {
      return run_with(run_fd, dir, keys, setup);
    },
    [](const TempDir& dir) { return rows_of(dump_records(dir, "field.dat", "fd", 10)); },
    fd_contacts,
    FdKeys()
        .text("y")
        .contact("A1A", "1A", "CT", "20")
        .contact("B1B", "2A", "CT", "40", "", "", "")
        .items(),
    FdKeys().text("y").contact("W1XYZ", "1A", "EMA", "40").items(),
    FdKeys().text("y").contact("K1ABC", "2A", "CT", "20", "", "", "").items(),
    [](const TempDir& dir, const ScenarioResult& retried) {
      const std::vector<FdRow> rows = dump_fd_log(dir);
      ASSERT_EQ(rows.size(), 2u);
      EXPECT_TRUE(rows[0].call() == "K1ABC       " || rows[1].call() == "K1ABC       ");
      EXPECT_EQ(fd_figure(retried, kFdQsosRow), "2") << "counted once";
    },
    write_fd_log,
    [](const ScenarioResult& r, int contacts) {
      EXPECT_EQ(fd_figure(r, kFdQsosRow), std::to_string(contacts)) << r.screen_text();
      EXPECT_EQ(fd_figure(r, kFdSectionsRow), "8");
      EXPECT_EQ(fd_figure(r, kFdCountriesRow), "1");
    },
    kFdCallRow,
    kFdSectRow,
    kFdYoursCol,
};

const Program* const kPrograms[] = {&kSweepstakes, &kFieldDay};

KeyItems keys(const AnyKeys& k) {
  return k.items();
}

TEST(DiskFaults, AddMeetingEachFaultKeepsTheFormAndF3StoresItAfterwards) {
  for (const Program* program : kPrograms) {
    const Program& pr = *program;
    // A run of its own logs the first contact and stops with the log open: the next start
    // cuts the room the growth had reserved, so that the next add needs more.
    auto first_contact = [&](const TempDir& dir) {
      pr.prepare(dir);
      pr.run(dir, pr.first_contact, {});
      pr.prepare(dir);
    };
    for (const DiskFaultCase& f : kDiskFaults) {
      SCOPED_TRACE(std::string(pr.name) + ", " + f.what);
      auto setup = [&](HeadlessConsole& con) {
        // The journal takes its room at start-up and the log keeps some for its growth: a
        // disk that fills up later stops an add only once that room is used up. Here it is
        // full from the start.
        if (f.fault == DiskFault::kFullAlways) pc_fault_disk_full(true);
        fault_at_key(con, f.fault, "F3", 1);
      };
      TempDir dir;
      first_contact(dir);
      ScenarioResult failed = pr.run(dir, pr.second_contact, setup);
      EXPECT_TRUE(screen_has(failed, std::string(f.words) + ": " + pr.log)) << failed.screen_text();
      EXPECT_TRUE(screen_has(failed, "The contact was NOT saved.")) << failed.screen_text();
      EXPECT_TRUE(screen_has(failed, "K1ABC")) << "the form keeps the contact";
      ASSERT_EQ(pr.dump(dir).size(), 1u);

      TempDir again;
      first_contact(again);
      ScenarioResult retried =
          pr.run(again, pr.second_contact + keys(AnyKeys().key("Esc").key("F3")), setup);
      pr.expect_second_stored(again, retried);
    }
  }
}

TEST(DiskFaults, ChangeStampedChangeAndEraseSayItWasNotDoneAndGoOnAfterwards) {
  struct PathCase {
    const Program* program;
    const char* what;
    KeyItems act;         // on the second contact just added: the keys of the operation
    const char* trigger;  // the key that starts it
    int nth;              // ... counted from the start of the run
    KeyItems again;       // the keys that repeat it on the form left by the box
    const char* not_done;
    const char* done;    // what the run says when it is done
    const char* before;  // the log before (call, check and time, or call and band)
    const char* after;   // ... and afterwards
  };
  const KeyItems change = keys(AnyKeys().key("F4"));
  const KeyItems stamp = keys(AnyKeys().key("Alt+F4").text("123192").text("2359").key("F2"));
  const KeyItems erase = keys(AnyKeys().key("F6").text("y"));
  const char* ss_before = "A1A 99 21:00;B1B 99 21:00;";
  const char* fd_before = "A1A 20    ;B1B 40    ;";
  const PathCase paths[] = {
      {&kSweepstakes, "change", keys(AnyKeys().key("Up").text("2").key("F4")) /* Chek 99 to 29 */,
       "F4", 1, change, "The change was NOT saved.", "QSO entry Changed.", ss_before,
       "A1A 99 21:00;B1B 29 21:00;"},
      {&kSweepstakes, "stamped change", stamp, "F2", 1, stamp, "The change was NOT saved.",
       "QSO entry Changed.", ss_before, "A1A 99 21:00;B1B 99 23:59;"},
      {&kSweepstakes, "erase", erase, "y", 2, erase, "The contact was NOT erased.", "QSO Erased.",
       ss_before, "A1A 99 21:00;"},
      {&kFieldDay, "change", change, "F4", 1, change, "The change was NOT saved.",
       "QSO entry Changed.", fd_before, fd_before},
      {&kFieldDay, "erase", erase, "y", 2, erase, "The contact was NOT erased.", "QSO Erased.",
       fd_before, "A1A 20    ;"},
  };
  for (const PathCase& p : paths) {
    const Program& pr = *p.program;
    for (const DiskFaultCase& f : kDiskFaults) {
      SCOPED_TRACE(std::string(pr.name) + ", " + p.what + ", " + f.what);
      const KeyItems act = pr.two_contacts + p.act;
      auto setup = [&](HeadlessConsole& con) { fault_at_key(con, f.fault, p.trigger, p.nth); };
      TempDir dir;
      pr.prepare(dir);
      ScenarioResult failed = pr.run(dir, act, setup);
      if (f.fault == DiskFault::kFullAlways) {
        // The journal has room for these: a full disk does not stop them.
        EXPECT_EQ(pr.contacts(dir), p.after);
        continue;
      }
      EXPECT_TRUE(screen_has(failed, std::string(f.words) + ": " + pr.log)) << failed.screen_text();
      EXPECT_TRUE(screen_has(failed, p.not_done)) << failed.screen_text();
      EXPECT_FALSE(screen_has(failed, p.done));
      EXPECT_EQ(pr.contacts(dir), p.before) << "the log as it was";

      TempDir again;
      pr.prepare(again);
      ScenarioResult retried = pr.run(again, act + keys(AnyKeys().key("Esc")) + p.again, setup);
      EXPECT_EQ(pr.contacts(again), p.after);
      EXPECT_FALSE(screen_has(retried, p.not_done)) << retried.screen_text();
    }
  }
}

// The large log: 2,000 contacts (the first in call order K0ZZ in CT) in 8 sections (Field Day:
// and a country).
constexpr int kLargeLog = 2000;

TEST(DiskFaults, ReadsAndFlushesFailingAtAddChangeAndEraseLoseNothing) {
  struct Path {
    const Program* program;
    FaultPath<KeyItems> path;
  };

  const KeyItems begin = begin_qso().items();  // " Begin QSO " of the Window menu
  const KeyItems stamp = keys(AnyKeys().key("Alt+F4").text("123192").text("2359").key("F2"));
  const KeyItems f3 = keys(AnyKeys().key("F3"));
  const KeyItems f4 = keys(AnyKeys().key("F4"));
  const KeyItems erase = keys(AnyKeys().key("F6").text("y"));
  const Path paths[] = {
      {&kSweepstakes,
       {"add", Keys().contact("N9NEW", "5", "B", "98", "EMA", "", "", "", "").items(), "F3", 1, f3,
        "N9NEW", "EMA", "The contact was NOT saved.", 1, "EMA", 1}},
      {&kSweepstakes,
       {"change",
        begin + keys(AnyKeys().key("Tab").key("Tab").key("Tab").key("Tab").text("WWA").key("F4")),
        "F4", 1, f4, "K0ZZ", "WWA", "The change was NOT saved.", 1, "WWA", 0}},
      {&kSweepstakes,
       {"stamped change", begin + stamp, "F2", 1, stamp, "K0ZZ", "CT ", "The change was NOT saved.",
        9, "Thu Dec 31 23:59", 0}},
      {&kSweepstakes,
       {"erase", begin + erase, "y", 2, erase, "K0ZZ", "CT ", "The contact was NOT erased.", 0,
        nullptr, -1}},
      {&kFieldDay,
       {"add", FdKeys().contact("N9NEW", "5A", "EMA", "40", "", "", "").items(), "F3", 1, f3,
        "N9NEW", "EMA", "The contact was NOT saved.", 1, "EMA", 1}},
      {&kFieldDay,
       {"change", begin + keys(AnyKeys().key("Tab").key("Tab").text("WWA").key("F4")), "F4", 1, f4,
        "K0ZZ", "WWA", "The change was NOT saved.", 1, "WWA", 0}},
      {&kFieldDay,
       {"stamped change", begin + stamp, "F2", 1, stamp, "K0ZZ", "CT ", "The change was NOT saved.",
        2, "Thu Dec 31 23:59", 0}},
      {&kFieldDay,
       {"erase", begin + erase, "y", 2, erase, "K0ZZ", "CT ", "The contact was NOT erased.", 0,
        nullptr, -1}},
  };
  // One large log per program, written once.
  std::map<const Program*, std::unique_ptr<TempDir>> bases;
  std::map<const Program*, std::vector<ContactRow>> befores;
  for (const Program* pr : kPrograms) {
    bases[pr] = std::make_unique<TempDir>();
    pr->write_large_log(*bases[pr], kLargeLog);
    befores[pr] = pr->dump(*bases[pr]);
    ASSERT_EQ(befores[pr].size(), static_cast<std::size_t>(kLargeLog)) << pr->name;
  }
  int runs = 0, boxes = 0;  // the figures of the run, printed at its end
  for (const Path& row : paths) {
    const Program& pr = *row.program;
    const FaultPath<KeyItems>& p = row.path;
    const std::vector<ContactRow>& before = befores[row.program];
    auto fresh = [&](const TempDir& dir) {
      pr.prepare(dir);
      pr.keep_messages(dir);
      dir.write(pr.log, bases[row.program]->read(pr.log));
    };
    for (const DiskFaultCase& f : kReadAndFlushFaults) {
      SCOPED_TRACE(std::string(pr.name) + ", " + p.what + ", " + f.what);
      const KeyItems act = keys(AnyKeys().text("y")) + p.act;
      auto setup = [&](HeadlessConsole& con) { fault_at_key(con, f.fault, p.trigger, p.nth); };
      TempDir dir;
      fresh(dir);
      ScenarioResult failed = pr.run(dir, act, setup);
      const bool boxed = fault_box_shown(failed, f, pr.log);
      runs++;
      boxes += boxed ? 1 : 0;
      // (An operation the fault did not stop is done: the log and the figures say so.)
      if (fault_stops_operation(f, failed)) {
        EXPECT_TRUE(boxed) << faulted_reads(failed) << " reads\n" << failed.screen_text();
      }
      if (boxed) {
        EXPECT_TRUE(screen_has(failed, p.not_done)) << failed.screen_text();
        EXPECT_EQ(failed.row_text(pr.call_row).substr(pr.yours_col).rfind(p.call, 0), 0u)
            << "the form keeps it\n"
            << failed.screen_text();
        EXPECT_EQ(failed.row_text(pr.sect_row).substr(pr.yours_col, 3), p.sect);
        pr.expect_figures(failed, kLargeLog);
        EXPECT_EQ(rows_but(pr.dump(dir), ""), rows_but(before, "")) << "the log as it was";
      } else {
        expect_operation_done(before, pr.dump(dir), p.call, p.field, p.value);
      }
      // With the fault gone (the box closed), the same key does it once; the figures follow.
      TempDir again;
      fresh(again);
      KeyItems retry = act + keys(AnyKeys().key("Esc"));
      if (boxed) retry = retry + p.again;
      ScenarioResult done = pr.run(again, retry + keys(AnyKeys().key("F9")), setup);
      expect_operation_done(before, pr.dump(again), p.call, p.field, p.value);
      pr.expect_figures(done, kLargeLog + p.more);
    }
  }
  std::printf("read and flush faults: %d runs, %d showed the box, %d were done\n", runs, boxes,
              runs - boxes);
}

}  // namespace
