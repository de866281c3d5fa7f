// Whole runs of the mine entry screen and F8: F8 before any entry is stored, adding entries
// (two with the same call), paging at both ends with its beeps, F8 wrapping to the first
// entry, erasing and then saving, and the QSO window's Mine column after each. The mine file
// is walked with kfdump after the runs.
#include "log/mine_entry.h"

#include <gtest/gtest.h>

#include <sstream>

#include "log/log_files.h"
#include "platform/pcfile.h"
#include "shell/startup.h"
#include "shell/step_trace.h"
#include "ss_support.h"
#include "sweepstakes/contest.h"
#include "sweepstakes/qso_record.h"
#include "sweepstakes/ss_entry.h"
#include "sweepstakes/ss_log.h"

namespace {

constexpr int kHigh = 700;
constexpr int kLow = 150;
constexpr int kMineFormCol = 62;  // screen column of the mine window's fields
constexpr int kMineCallRow = 5;   // screen row of its Call field (Prec, Chek, ... below)
constexpr int kMinePrecRow = 6;

// Messages wait for a key, so that a run whose keys end at a message shows it.
void keep_messages(const TempDir& dir) {
  dir.write("pelss.opt", options_bytes(5, 0.0, 0.0));
}

// The stored mine entries as kfdump lists them: call, precedence, check, section, points, mode.
std::vector<std::vector<std::string>> mine_rows(const TempDir& dir) {
  std::string out;
  const int status =
      run_command(bin_path("kfdump") + " --table ssmine '" + dir.file("rigss.dat") + "'", &out);
  EXPECT_EQ(status, 0) << out;
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    std::string cell;
    std::getline(cells, cell, '\t');  // the record number
    while (std::getline(cells, cell, '\t')) fields.push_back(cell);
    rows.push_back(fields);
  }
  return rows;
}

// From QSO entry to the mine entry screen.
Keys open_mine() {
  return Keys().key("Esc").text("O").text("M");
}

// An entry typed from the Call field: each value moves on by itself when it fills its field.
Keys entry(const std::string& call, const std::string& prec, const std::string& chek,
           const std::string& sect) {
  Keys k;
  k.text(call);
  if (call.size() < 12) k.key("Tab");
  k.text(prec).text(chek).text(sect);
  if (sect.size() < 3) k.key("Tab");
  k.text("1").text("CW");
  return k;
}

// From QSO entry: the mine screen with two entries added, "A 99 CT" and then "B 98 EMA".
Keys two_entries(const std::string& first_call, const std::string& second_call) {
  Keys k = open_mine();
  k.append(entry(first_call, "A", "99", "CT")).key("F2").key("F9");
  k.append(entry(second_call, "B", "98", "EMA")).key("F2");
  return k;
}

std::string field(const ScenarioResult& r, int col, int row, int width) {
  return r.row_text(row).substr(col, width);
}

TEST(MineEntry, F8BeforeAnyEntryAsksForOneAndAfterAnAddSwitchesSilently) {
  TempDir dir;
  prepare_contest(dir);
  keep_messages(dir);
  ScenarioResult first = run_ss(dir, Keys().text("y").key("F8"));
  EXPECT_TRUE(screen_has(first, "Setup Mine Entry first.")) << first.screen_text();
  EXPECT_EQ(first.attr_at(25, 10) >> 4, 1) << "a normal (blue) box";
  EXPECT_EQ(beeps_of(first, kLow), 1);

  // The mine screen: the window, its labels and title; an entry added.
  Keys keys;
  keys.text("y").append(open_mine()).append(entry("W1AW", "A", "99", "CT")).key("F2");
  ScenarioResult added = run_ss(dir, keys);
  EXPECT_TRUE(screen_has(added, "Mine entry Added.")) << added.screen_text();
  EXPECT_EQ(field(added, 59, 3, 12), " Mine Entry ");
  EXPECT_EQ(added.attr_at(60, 3), 0x1E) << "the title in yellow";
  EXPECT_EQ(field(added, 56, 5, 10), "Call: W1AW");
  EXPECT_EQ(field(added, 55, 10, 9), " Mode: CW");
  EXPECT_NE(row_trim(added, 24).find("F2-Add"), std::string::npos) << "legend record 5";

  // Back in QSO entry, F8 now goes to the entry without a message, in the same run and in
  // the next; the Mine column shows it.
  keys.key("Enter").key("Esc").key("Esc").key("F8");
  ScenarioResult same_run = run_ss(dir, keys);
  ScenarioResult next_run = run_ss(dir, Keys().text("y").key("F8"));
  for (const ScenarioResult* r : {&same_run, &next_run}) {
    EXPECT_FALSE(screen_has(*r, "Setup Mine")) << r->screen_text();
    EXPECT_EQ(beeps_of(*r, kLow), 0);
    EXPECT_EQ(field(*r, kMineCol, kCallRow, 4), "W1AW");
  }
  EXPECT_NE(field(same_run, 59, 3, 12), " Mine Entry ") << "the mine window is closed";
  ASSERT_EQ(mine_rows(dir).size(), 2u) << "one added in each of the two runs";
  EXPECT_EQ(mine_rows(dir)[0],
            (std::vector<std::string>{"W1AW        ", "A", "99", "CT ", "1", "CW"}));
}

TEST(MineEntry, TwoEntriesWithOneCallPagingAtTheEndsAndF8Wrapping) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y").append(two_entries("W1AW", "W1AW"));
  keys.key("PgDn");            // on the last entry: the low beep, it stays
  keys.key("PgUp");            // to the first
  keys.key("PgUp");            // on the first: the high beep, it stays
  keys.key("Esc").key("Esc");  // to the menu, to QSO entry
  ScenarioResult r = run_ss(dir, keys);
  EXPECT_EQ(beeps_of(r, kLow), 1);
  EXPECT_EQ(beeps_of(r, kHigh), 1);
  EXPECT_EQ(field(r, kMineCol, kCallRow + 2, 1), "A") << "the first entry is current";
  const auto rows = mine_rows(dir);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][1], "A");
  EXPECT_EQ(rows[1][1], "B");

  // A new run starts on the first entry; F8 goes to the second, and from the last to the first.
  struct Case {
    int presses;
    const char* prec;
  };
  for (const Case& c : {Case{0, "A"}, Case{1, "B"}, Case{2, "A"}}) {
    Keys k;
    k.text("y");
    for (int i = 0; i < c.presses; ++i) k.key("F8");
    ScenarioResult run = run_ss(dir, k);
    EXPECT_EQ(field(run, kMineCol, kCallRow + 2, 1), c.prec) << c.presses << " F8";
  }
}

TEST(MineEntry, PageStaysOnTheEntryAtEachEnd) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y").append(two_entries("K1AA", "W1AW"));
  keys.key("Esc").key("Esc");
  run_ss(dir, keys);

  struct Case {
    const char* what;
    std::vector<const char*> pages;
    const char* call;
    int high, low;
  };
  const Case cases[] = {
      {"the screen opens on the first entry", {}, "K1AA", 0, 0},
      {"PgUp on the first entry", {"PgUp"}, "K1AA", 1, 0},
      {"PgDn to the last", {"PgDn"}, "W1AW", 0, 0},
      {"PgDn on the last entry", {"PgDn", "PgDn"}, "W1AW", 0, 1},
      {"and back", {"PgDn", "PgDn", "PgUp"}, "K1AA", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Keys k;
    k.text("y").append(open_mine());
    for (const char* p : c.pages) k.key(p);
    ScenarioResult r = run_ss(dir, k);
    EXPECT_EQ(field(r, kMineFormCol, kMineCallRow, 4), c.call) << r.screen_text();
    EXPECT_EQ(beeps_of(r, kHigh), c.high);
    EXPECT_EQ(beeps_of(r, kLow), c.low);
  }
}

TEST(MineEntry, EraseThenSaveFindsNoEntryAndChangesAreSaved) {
  TempDir dir;
  prepare_contest(dir);
  Keys setup;
  setup.text("y").append(two_entries("K1AA", "W1AW"));
  run_ss(dir, setup.key("Esc").key("Esc"));

  // F4 saves a change of the entry shown.
  Keys change;
  change.text("y").append(open_mine()).key("Tab").text("Q").key("F4");
  keep_messages(dir);
  ScenarioResult saved = run_ss(dir, change);
  EXPECT_TRUE(screen_has(saved, "Mine entry Saved.")) << saved.screen_text();
  auto rows = mine_rows(dir);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], "K1AA        ");
  EXPECT_EQ(rows[0][1], "Q");

  // F6 erases it and blanks the form; F4 then has no entry to save.
  Keys erase;
  erase.text("y").append(open_mine()).key("F6").key("Enter").key("F4");
  ScenarioResult r = run_ss(dir, erase);
  EXPECT_TRUE(screen_has(r, "No entry to Save.")) << r.screen_text();
  EXPECT_EQ(field(r, kMineFormCol, kMineCallRow, 4), "    ");
  EXPECT_EQ(field(r, kMineFormCol, kMinePrecRow, 1), " ");
  rows = mine_rows(dir);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "W1AW        ");

  Keys erased;
  erased.text("y").append(open_mine()).key("F6");
  ScenarioResult e = run_ss(dir, erased);
  EXPECT_TRUE(screen_has(e, "Mine entry Erased.")) << e.screen_text();
  EXPECT_TRUE(mine_rows(dir).empty());
}

// F2, F4 and F6 of the mine screen meeting each fault: a box names rigss.dat and says what was
// NOT done, the file stays as it was, and once the box is closed the same key does it.
TEST(MineEntry, EachFaultOfTheDiskIsToldAndTheKeyWorksOnceItIsGone) {
  struct PathCase {
    const char* what;
    Keys act;  // in the mine screen holding K1AA (the add: a blank one)
    const char* key;
    const char* not_done;
    std::vector<std::string> after;  // the calls stored afterwards
  };
  const PathCase paths[] = {
      {"add",
       Keys().key("F9").append(entry("W1AW", "A", "99", "CT")).key("F2"),
       "F2",
       "The entry was NOT saved.",
       {"K1AA        ", "W1AW        "}},
      {"change", Keys().text("W").key("F4"), "F4", "The change was NOT saved.", {"W1AA        "}},
      {"erase", Keys().key("F6"), "F6", "The entry was NOT erased.", {}},
  };
  for (const PathCase& p : paths) {
    for (const DiskFaultCase& f : kDiskFaults) {
      SCOPED_TRACE(std::string(p.what) + ", " + f.what);
      auto prepared = [](const TempDir& dir) {
        prepare_contest(dir);
        run_ss(dir, Keys()
                        .text("y")
                        .append(open_mine())
                        .append(entry("K1AA", "A", "99", "CT"))
                        .key("F2"));  // ends with the file open: no room kept for growth
        prepare_contest(dir);
        keep_messages(dir);
      };
      auto setup = [&](HeadlessConsole& con) {
        if (f.fault == DiskFault::kFullAlways) pc_fault_disk_full(true);  // from the start
        fault_at_key(con, f.fault, p.key, 1);
      };
      const Keys keys = Keys().text("y").append(open_mine()).append(p.act);
      TempDir dir;
      prepared(dir);
      ScenarioResult failed = run_ss(dir, keys, setup);
      std::vector<std::string> calls;
      for (const auto& row : mine_rows(dir)) calls.push_back(row[0]);
      EXPECT_TRUE(screen_has(failed, std::string(f.words) + ": rigss.dat")) << failed.screen_text();
      EXPECT_TRUE(screen_has(failed, p.not_done)) << failed.screen_text();
      EXPECT_EQ(calls, std::vector<std::string>{"K1AA        "}) << "the file as it was";

      TempDir again;
      prepared(again);
      run_ss(again, Keys(keys).key("Esc").key(p.key), setup);
      calls.clear();
      for (const auto& row : mine_rows(again)) calls.push_back(row[0]);
      EXPECT_EQ(calls, p.after);
    }
  }
}

// A program with a smaller mine screen of its own (as Field Day's): its window, four fields,
// labels and texts all come from its table.
TEST(MineEntry, AnotherProgramsTableGivesTheWindowFieldsAndTexts) {
  static char exchange[4] = "   ";  // a variable the Sweepstakes record does not store
  static const MineField fields[] = {
      {7, 1, "____________", mine.my_call, 'A'},
      {7, 2, "___", exchange, 'A'},
      {7, 3, "___", mine.my_section, 'A'},
      {7, 4, "__", mine.my_mode, 'A'},
  };
  static MineScreen screen = sweepstakes::mine_screen;
  screen.height = 7;
  screen.labels = "Call:\n Exch:\n Sect:\n Mode:";
  screen.fields = fields;
  screen.field_count = 4;
  screen.saved = "Mine entry Changed.";
  screen.no_entry = "No Mine entry.";
  screen.setup_first = "Setup Mine entry.";
  static Contest log = sweepstakes::contest;
  log.mine_screen = &screen;
  // The other screen takes the place of the program's own as soon as the log files are open.
  static const Contest* const other = &log;
  auto run = [&](const TempDir& dir, const Keys& keys) {
    return run_ss(dir, keys, [](HeadlessConsole&) {
      step_trace = [](const char* step, int) {
        if (std::string(step) == "load_notepad") current_contest = other;
      };
    });
  };
  TempDir dir;
  prepare_contest(dir);
  keep_messages(dir);
  ScenarioResult f8 = run(dir, Keys().text("y").key("F8"));
  EXPECT_TRUE(screen_has(f8, "Setup Mine entry.")) << f8.screen_text();

  ScenarioResult f4 = run(dir, Keys().text("y").append(open_mine()).key("F4"));
  EXPECT_TRUE(screen_has(f4, "No Mine entry.")) << f4.screen_text();
  EXPECT_EQ(field(f4, 55, 6, 9), " Exch:   ");
  EXPECT_EQ(field(f4, 55, 8, 9), " Mode:   ");
  EXPECT_EQ(f4.char_at(54, 9), 0xC0) << "the window's bottom corner: seven rows high";

  ScenarioResult saved =
      run(dir, Keys().text("y").append(open_mine()).text("K1AA").key("F2").key("Enter").key("F4"));
  EXPECT_TRUE(screen_has(saved, "Mine entry Changed.")) << saved.screen_text();
}

}  // namespace
