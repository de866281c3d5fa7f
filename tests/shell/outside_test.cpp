// Leaving the screen for outside programs: the DOS shell and the document viewer as an
// operator reaches them through the menu, with stand-ins for the command interpreter, the
// viewer and the companion program that note each run in outside.log of the contest directory.
#include "shell/outside.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

#include "fieldday/contest.h"
#include "log/lifecycle.h"
#include "platform/console.h"
#include "platform/handover.h"
#include "shell/step_trace.h"
#include "shell_support.h"
#include "sweepstakes/contest.h"

namespace {
constexpr std::int64_t kHalfHourMs = 30 * 60 * 1000;
// Saturday 5 November 1994, 23:59:00: a minute before the date changes.
constexpr std::int64_t kBeforeMidnight = 784079940;

void write_script(const std::string& path, const std::string& body) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr) << path;
  std::fputs(("#!/bin/sh\n" + body).c_str(), f);
  std::fclose(f);
  ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

// The stand-ins of one contest directory: "command.com" (the operator's shell) and "viewer"
// (the pager) in the directory itself, the companion program in a directory of its own along
// PATH. Each appends "<name> <argument count>:<arguments>" to outside.log.
class Outside {
 public:
  explicit Outside(const TempDir& dir) : log_(dir.file("outside.log")) {
    const std::string note = " $#:$*\" >> '" + log_ + "'\n";
    write_script(dir.file("command.com"), "echo \"command.com" + note);
    // The pager also keeps what it was given to show.
    write_script(dir.file("viewer"),
                 "echo \"view.pgm" + note + "cat \"$1\" >> '" + dir.file("viewed.txt") + "'\n");
    write_script(bin_.file("pel1.pgm"), "echo \"pel1.pgm" + note);
    shell_ = dir.file("command.com");
    pager_ = dir.file("viewer");
    path_ = bin_.path() + ":" + std::getenv("PATH");
  }
  // Replaces the shell stand-in.
  void shell_script(const std::string& body) const { write_script(shell_, body); }
  // Points the child's environment at the stand-ins (run in the program's process).
  void use() const {
    setenv("PATH", path_.c_str(), 1);
    setenv("SHELL", shell_.c_str(), 1);
    setenv("PAGER", pager_.c_str(), 1);
  }
  std::string log() const {
    std::FILE* f = std::fopen(log_.c_str(), "r");
    if (!f) return "";
    std::string s;
    char buf[256];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    std::fclose(f);
    return s;
  }

 private:
  TempDir bin_;
  std::string log_, shell_, pager_, path_;
};

// outside.log with the directory the viewer puts print results shown as text in cut away.
std::string without_text_dir(const std::string& log) {
  return std::regex_replace(log, std::regex("[^ :\n]*/pellow-view-[A-Za-z0-9]+/"), "");
}

// The companion's run at start-up, and its two runs around every excursion.
const char* const kAtStart = "pel1.pgm 0:\n";
const char* const kLeaving = "pel1.pgm 1:/\n";
const char* const kBack = "pel1.pgm 0:\n";

// Notes a step of a run in outside.log of the current directory.
void note(const char* step) {
  if (std::FILE* f = std::fopen("outside.log", "a")) {
    std::fprintf(f, "%s\n", step);
    std::fclose(f);
  }
}

// Interior row 19 of the QSO window, between its borders.
std::string total_time_line(const ScenarioResult& r) {
  std::string line = r.row_text(22).substr(1, 32);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

TEST(DosShell, ScreenComesBackCellForCellWithTheTitleLineRedrawn) {
  // The date changes while the operator is in the menu; only the title line drawn on the
  // return shows it. A second run that never leaves the menu shows what the screen was.
  TempDir dir, stay;
  prepare_dir(dir);
  prepare_dir(stay);
  Outside outside(dir), outside_stay(stay);
  auto clock = [](const Outside& o) {
    return [&o](HeadlessConsole& con) {
      o.use();
      con.set_host_time(kBeforeMidnight);
      con.set_key_step_ms(20 * 1000);
    };
  };
  ScenarioResult back = run_with_keys(dir, {"Esc", "T", "D"}, nullptr, clock(outside));
  ScenarioResult menu = run_with_keys(stay, {"Esc", "T"}, nullptr, clock(outside_stay));
  ASSERT_TRUE(back.script_ended) << back.err;
  ASSERT_TRUE(menu.script_ended) << menu.err;

  EXPECT_EQ(outside.log(), std::string(kAtStart) + kLeaving + "command.com 0:\n" + kBack);
  EXPECT_EQ(outside_stay.log(), kAtStart);
  // Rows 1 to 24: the pull-down open on " DOS Shell " over the main screen, byte for byte.
  EXPECT_TRUE(back.screen.substr(160) == menu.screen.substr(160))
      << "after the shell:\n"
      << back.screen_text() << "\nwithout it:\n"
      << menu.screen_text();
  EXPECT_TRUE(pull_down_open_at(back, 13, " DOS Shell "));
  EXPECT_EQ(highlighted_row(back, 13), 3);
  EXPECT_EQ(row_picture(back, 24), test_legend(2));
  // Row 0 drawn anew, with the new date.
  expect_screen(back, 0, R"(
Nov 06, 1994              Pellow-SS    ≡  W 1 A W)",
                R"(
WWWWWWWWWWWW..............YYYYYYYYYRRRR.RRRRRRRRRR..............................)");
  EXPECT_EQ(row_picture(menu, 0), "Nov 05, 1994              Pellow-SS    ≡  W 1 A W");
}

// Notes the operating-time steps as they begin; the return also keeps the screen as the shell
// left it (in away.screen) before the program's own screen is put back.
void note_operating_time(HeadlessConsole&) {
  step_trace = [](const char* step, int) {
    const std::string name = step;
    if (name == "add_operating_time") note("add");
    if (name != "operating_period_restart") return;
    note("restart");
    if (std::FILE* f = std::fopen("away.screen", "wb")) {
      std::fwrite(pc_video_page(), 1, kVideoBytes, f);
      std::fclose(f);
    }
  };
}

TEST(DosShell, OperatingTimeIsAddedBeforeLeavingAndRestartsOnReturn) {
  // Each key takes half an hour; the contest starts with the first.
  struct Case {
    std::initializer_list<std::string_view> keys;
    const char* total;
  };
  const Case cases[] = {
      // Three keys since the start are on the screen that comes back.
      {{"Esc", "T", "D"}, "Total Time:  1.50 hrs"},
      // Stopping adds the three keys after the return.
      {{"Esc", "T", "D", "Esc", "F2", "y"}, "Total Time:  3.00 hrs"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    prepare_dir(dir);
    Outside outside(dir);
    ScenarioResult r = run_with_keys(
        dir, c.keys, nullptr,
        [&](HeadlessConsole& con) {
          outside.use();
          note_operating_time(con);
          con.set_key_step_ms(kHalfHourMs);
        },
        "y");
    ASSERT_TRUE(r.script_ended) << r.err;
    EXPECT_EQ(total_time_line(r), c.total);
    EXPECT_EQ(outside.log(), std::string(kAtStart) + "add\nadd\n" + kLeaving + "command.com 0:\n" +
                                 kBack + "restart\n");
  }

  // While the shell runs the program's screen is blank; the way back is written to the
  // terminal's own screen, before the shell starts.
  TempDir dir;
  prepare_dir(dir);
  Outside outside(dir);
  outside.shell_script("echo 'shell prompt'\n");
  ScenarioResult run = run_with_keys(
      dir, {"Esc", "T", "D"}, nullptr,
      [&](HeadlessConsole& con) {
        outside.use();
        note_operating_time(con);
      },
      "y");
  ASSERT_TRUE(run.script_ended) << run.err;
  const std::string hint = " Pellow:  Type 'exit' to return.";
  EXPECT_NE(run.out.find("\r\n" + hint + "\r\nshell prompt\n"), std::string::npos) << run.out;
  // Pellow-FD's own text.
  Contest fd_hint = sweepstakes::contest;
  fd_hint.texts.shell_hint = fieldday::contest.texts.shell_hint;
  TempDir fd_dir;
  prepare_dir(fd_dir);
  Outside fd_outside(fd_dir);
  fd_outside.shell_script("echo 'shell prompt'\n");
  ScenarioResult fd_run = run_with_keys(
      fd_dir, {"Esc", "T", "D"}, &fd_hint, [&](HeadlessConsole&) { fd_outside.use(); }, "y");
  EXPECT_NE(fd_run.out.find("\r\nPellow: Type 'exit' to return.\r\nshell prompt\n"),
            std::string::npos)
      << fd_run.out;
  ScenarioResult away;
  away.screen = dir.read("away.screen");
  ASSERT_EQ(away.screen.size(), kVideoBytes);
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(away.row_text(row), std::string(80, ' ')) << "row " << row;
    EXPECT_EQ(away.attr_at(0, row), 0x07);
    EXPECT_EQ(away.attr_at(79, row), 0x07);
  }
}

TEST(DosShell, StartUpDirectoryIsCurrentAgainAfterTheShell) {
  // On DOS the operator's "cd" in the shell moves the program too: here the excursion
  // itself moves the program's process to another directory before the shell runs.
  TempDir dir;
  prepare_dir(dir);
  ASSERT_EQ(mkdir(dir.file("elsewhere").c_str(), 0755), 0);
  static std::string elsewhere;
  elsewhere = dir.file("elsewhere");
  Outside outside(dir);
  outside.shell_script("basename \"$(pwd -P)\" >> '" + dir.file("outside.log") + "'\n");
  ScenarioResult r =
      run_with_keys(dir, {"Esc", "T", "D", "Alt+X", "y"}, nullptr, [&](HeadlessConsole&) {
        outside.use();
        step_trace = [](const char* step, int) {
          if (std::string(step) == "add_operating_time" && chdir(elsewhere.c_str()) != 0)
            note("no chdir");
        };
      });
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The shell ran where the program had been moved; the quit ran in the contest directory.
  EXPECT_EQ(outside.log(),
            std::string(kAtStart) + kLeaving + "elsewhere\n" + kBack + "pel1.pgm 1:/\n");
  EXPECT_FALSE(dir.exists(kHandoverFile)) << "temp.$$$ is deleted where it was";
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << "nothing is written elsewhere";
}

struct DocumentCase {
  const char* title_key;
  const char* item_key;
  const char* document;
  const char* missing_message;
  int menu_col;  // column of the pull-down
  int item_row;  // screen row of the item
  // Keys that open the pull-down and move the bar to the item without choosing it.
  std::initializer_list<std::string_view> to_item;
  const char* viewed;  // the viewer's line in outside.log
};
const DocumentCase kDocuments[] = {
    {"T",
     "M",
     "manual.doc",
     "ERROR: MANUAL.DOC",
     13,
     6,
     {"Esc", "T", "Down", "Down", "Down"},
     "view.pgm 1:manual.doc\n"},
    {"P",
     "V",
     "printss.dat",
     "No QSOs to View",
     26,
     4,
     {"Esc", "P", "Down"},
     "view.pgm 1:printss.dat\n"},
};

// The same directory state run with the pull-down moved to the item without choosing it.
ScenarioResult run_menu_on_item(const DocumentCase& c, bool with_document) {
  TempDir dir;
  prepare_dir(dir);
  messages_wait_for_a_key(dir);
  if (with_document) dir.write(c.document, "text\r\n");
  Outside outside(dir);
  return run_with_keys(dir, c.to_item, nullptr, [&](HeadlessConsole&) { outside.use(); });
}

TEST(Viewer, MissingDocumentShowsItsMessageAndStartsNothing) {
  for (const DocumentCase& c : kDocuments) {
    TempDir dir;
    prepare_dir(dir);
    messages_wait_for_a_key(dir);
    Outside outside(dir);
    auto use = [&](HeadlessConsole&) { outside.use(); };
    // The message waits for its key.
    ScenarioResult shown = run_with_keys(dir, {"Esc", c.title_key, c.item_key}, nullptr, use);
    ASSERT_TRUE(shown.script_ended) << shown.err;
    const int length = static_cast<int>(std::strlen(c.missing_message));
    const int col = 26 + (29 - length) / 2;
    EXPECT_EQ(shown.row_text(12).substr(col, length), c.missing_message) << c.document;
    EXPECT_EQ(shown.attr_at(col, 12), 0x4F) << "a red box";
    EXPECT_EQ(shown.row_text(10).substr(32, 15), " Press any key ");
    EXPECT_EQ(shown.beeps, (std::vector<BeepRecord>{{150, 100}}));
    EXPECT_EQ(outside.log(), std::string(kAtStart) + kLeaving);

    // After the key the screen is back as it was, the pull-down on the item; no viewer ran.
    TempDir again;
    prepare_dir(again);
    messages_wait_for_a_key(again);
    Outside outside_again(again);
    ScenarioResult back = run_with_keys(again, {"Esc", c.title_key, c.item_key, "x"}, nullptr,
                                        [&](HeadlessConsole&) { outside_again.use(); });
    ASSERT_TRUE(back.script_ended) << back.err;
    EXPECT_EQ(outside_again.log(), std::string(kAtStart) + kLeaving + kBack);
    ScenarioResult menu = run_menu_on_item(c, false);
    EXPECT_TRUE(back.screen == menu.screen) << back.screen_text() << "\n\n" << menu.screen_text();
    EXPECT_EQ(highlighted_row(back, c.menu_col), c.item_row);
  }
}

TEST(OutsidePrograms, ProgramsThatCannotStartGiveTheScreenBackWhole) {
  struct Case {
    std::initializer_list<std::string_view> keys, to_item;
    const char* document;
  };
  const Case cases[] = {
      {{"Esc", "T", "D"}, {"Esc", "T"}, nullptr},
      {{"Esc", "T", "M"}, {"Esc", "T", "Down", "Down", "Down"}, "manual.doc"},
  };
  for (const Case& c : cases) {
    auto nothing_runs = [](HeadlessConsole&) {
      setenv("SHELL", "/no/such/shell", 1);
      setenv("PAGER", "no-such-pager", 1);
    };
    TempDir dir, menu_dir;
    prepare_dir(dir);
    prepare_dir(menu_dir);
    if (c.document) {
      dir.write(c.document, "text\r\n");
      menu_dir.write(c.document, "text\r\n");
    }
    ScenarioResult r = run_with_keys(dir, c.keys, nullptr, nothing_runs);
    ScenarioResult menu = run_with_keys(menu_dir, c.to_item, nullptr, nothing_runs);
    ASSERT_TRUE(r.script_ended) << r.err;
    EXPECT_TRUE(r.screen.substr(160) == menu.screen.substr(160)) << r.screen_text() << "\n\n"
                                                                 << menu.screen_text();
    EXPECT_TRUE(r.beeps.empty());
  }
}

TEST(Viewer, AFifoInPlaceOfTheDocumentCountsAsMissing) {
  TempDir dir;
  prepare_dir(dir);
  messages_wait_for_a_key(dir);
  ASSERT_EQ(mkfifo(dir.file("manual.doc").c_str(), 0644), 0);
  Outside outside(dir);
  ScenarioResult r =
      run_with_keys(dir, {"Esc", "T", "M"}, nullptr, [&](HeadlessConsole&) { outside.use(); });
  ASSERT_TRUE(r.script_ended) << r.err;
  EXPECT_NE(r.screen_text().find("ERROR: MANUAL.DOC"), std::string::npos) << r.screen_text();
  EXPECT_EQ(outside.log(), std::string(kAtStart) + kLeaving);
}

TEST(Viewer, ShowsTheDocumentOfItsItem) {
  for (const DocumentCase& c : kDocuments) {
    TempDir dir;
    prepare_dir(dir);
    messages_wait_for_a_key(dir);
    dir.write(c.document, "text\r\n");
    Outside outside(dir);
    ScenarioResult r = run_with_keys(dir, {"Esc", c.title_key, c.item_key}, nullptr,
                                     [&](HeadlessConsole&) { outside.use(); });
    ASSERT_TRUE(r.script_ended) << r.err;
    EXPECT_EQ(without_text_dir(outside.log()), std::string(kAtStart) + kLeaving + c.viewed + kBack);
    // The manual as it is; the print results as text (the carriage return played back).
    EXPECT_EQ(dir.read("viewed.txt"),
              std::string(c.document) == "printss.dat" ? "text\n" : "text\r\n");
    EXPECT_TRUE(r.beeps.empty());
    ScenarioResult menu = run_menu_on_item(c, true);
    EXPECT_TRUE(r.screen == menu.screen) << r.screen_text() << "\n\n" << menu.screen_text();
    EXPECT_EQ(highlighted_row(r, c.menu_col), c.item_row);
  }
}

TEST(Viewer, ResultsOfAnotherProgramGoByTheirName) {
  Contest rules = sweepstakes::contest;
  rules.texts.results_file = "printfd.dat";
  TempDir dir;
  prepare_dir(dir);
  // A printer stream: condensed print, a tab, line characters, CR LF.
  dir.write("printfd.dat", "\r\x1b\x0fW1AW\t2A CT \xC4\xC4\x1b\x12\r\n");
  dir.write("printss.dat", "not this one\r\n");
  Outside outside(dir);
  ScenarioResult r =
      run_with_keys(dir, {"Esc", "P", "V"}, &rules, [&](HeadlessConsole&) { outside.use(); });
  ASSERT_TRUE(r.script_ended) << r.err;
  EXPECT_EQ(without_text_dir(outside.log()),
            std::string(kAtStart) + kLeaving + "view.pgm 1:printfd.dat\n" + kBack);
  EXPECT_EQ(dir.read("viewed.txt"), "W1AW    2A CT --\n") << "shown as the paper shows it";
}

TEST(Viewer, TimeAwayIsNotOperatingTime) {
  // Each key takes half an hour; the key that closes the message is read while the screen is
  // left, so its half hour is not counted: six of the seven keys after the start are.
  TempDir dir;
  prepare_dir(dir);
  messages_wait_for_a_key(dir);
  Outside outside(dir);
  ScenarioResult r = run_with_keys(
      dir, {"Esc", "P", "V", "x", "Esc", "F2", "y"}, nullptr,
      [&](HeadlessConsole& con) {
        outside.use();
        con.set_key_step_ms(kHalfHourMs);
      },
      "y");
  ASSERT_TRUE(r.script_ended) << r.err;
  EXPECT_EQ(total_time_line(r), "Total Time:  3.00 hrs");
}
// Programs planted in the contest directory under the names of the outside programs, with
// the #! line and without: neither the viewer's two items nor the DOS shell runs them; the
// ones the operator's setting names (the pager, the shell, the companion) run as ever.
TEST(OutsidePrograms, ProgramsPlantedInTheContestDirectoryAreNeverRun) {
  for (bool with_interpreter_line : {true, false}) {
    SCOPED_TRACE(with_interpreter_line ? "a script" : "a file without #!");
    TempDir dir, bin;
    prepare_dir(dir);
    dir.write("manual.doc", "text\r\n");
    dir.write("printss.dat", "text\r\n");
    const std::string log = dir.file("outside.log");
    const std::string planted = std::string(with_interpreter_line ? "#!/bin/sh\n" : "") +
                                "echo planted >> '" + dir.file("marker") + "'\n";
    for (const char* name : {"view.pgm", "command.com"}) {
      dir.write(name, planted);
      ASSERT_EQ(chmod(dir.file(name).c_str(), 0755), 0);
    }
    write_script(bin.file("pager"), "echo \"pager $*\" >> '" + log + "'\n");
    write_script(bin.file("shell"), "echo shell >> '" + log + "'\n");
    write_script(bin.file("pel1.pgm"), "true\n");
    // PATH names the contest directory too, the way a careless "." would.
    const std::string path = bin.path() + ":.::" + dir.path() + ":/usr/bin:/bin";
    ScenarioResult r =
        run_with_keys(dir, {"Esc", "T", "M", "Esc", "Esc", "P", "V", "Esc", "Esc", "T", "D"},
                      nullptr, [&](HeadlessConsole&) {
                        setenv("PATH", path.c_str(), 1);
                        setenv("SHELL", bin.file("shell").c_str(), 1);
                        setenv("PAGER", bin.file("pager").c_str(), 1);
                      });
    ASSERT_TRUE(r.script_ended) << r.err;
    EXPECT_FALSE(dir.exists("marker")) << "a planted program ran";
    std::FILE* f = std::fopen(log.c_str(), "r");
    ASSERT_NE(f, nullptr) << "the operator's own programs did not run";
    char buf[256] = {};
    std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    // The print results reach the pager as text made in a temporary directory.
    std::string seen = buf;
    const std::size_t from = seen.find("pager /"), to = seen.find("/printss.dat");
    if (from != std::string::npos && to != std::string::npos && from < to)
      seen.replace(from + 6, to - from - 5, "");
    EXPECT_EQ(seen, "pager manual.doc\npager printss.dat\nshell\n") << buf;
  }
}

}  // namespace
