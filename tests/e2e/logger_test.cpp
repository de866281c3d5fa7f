// The real programs end to end in an 80 x 25 tmux pane: pelgo starts the Sweepstakes logger in
// a fresh contest directory, the title line and menu bar are read off the screen, the menus
// are driven with the keyboard, and after quitting the shell has its terminal back as before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "scenario.h"
#include "tmux.h"

namespace fs = std::filesystem;

namespace {

// Waits for the start-up question and answers no: the run goes on with the contest stopped.
void decline_start(TmuxSession& t) {
  ASSERT_TRUE(t.wait_for("Start New Contest.", 8000)) << t.describe();
  ASSERT_TRUE(t.send_keys({"n"}));
  ASSERT_TRUE(t.wait_gone("Start New Contest.")) << t.describe();
}

// From QSO entry: Esc opens the pull-down of " Window ", T moves on to " Tools ".
void open_tools_menu(TmuxSession& t) {
  ASSERT_TRUE(t.send_keys({"Escape"}));
  ASSERT_TRUE(t.wait_for(" Exit/Quit ")) << t.describe();
  ASSERT_TRUE(t.send_keys({"T"}));
  ASSERT_TRUE(t.wait_for(" DOS Shell ")) << t.describe();
}

TEST(Logger, PelgoStartsSweepstakesInThePaneWithTheCallOnTheTitleLine) {
  TempDir contest;
  TmuxSession t;
  ASSERT_TRUE(
      t.start(shell_quote(bin_path("pelgo")) + " ss W1AW", contest.path(), logger_pane_env()))
      << t.error();
  ASSERT_TRUE(t.wait_for("Pellow-SS", 8000)) << t.describe();
  ASSERT_TRUE(t.wait_for(" Window ")) << t.describe();
  const auto rows = t.rows();
  // Row 0: the date at the left, the name at column 26, then three blanks and the call as
  // shown for four characters (four blanks, each letter followed by a blank), with the bars
  // character at column 39 over one of the blanks.
  EXPECT_EQ(text_column(rows[0], "Pellow-SS"), 26) << t.describe();
  EXPECT_EQ(glyph_at(rows[0], 39), "\xE2\x89\xA1") << t.describe();
  EXPECT_EQ(text_column(rows[0], "W 1 A W"), 42) << t.describe();
  // Row 1: the menu bar, 13 columns per title, hot letters at 2 + 13 (k - 1).
  const char* titles[] = {"Window", "Tools", "Print", "Facts", "Logs", "Options"};
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(text_column(rows[1], titles[k]), 2 + 13 * k) << titles[k] << "\n" << t.describe();
  auto cells = t.cells();
  EXPECT_EQ(cells[0][26].attribute(), 0x0E);  // yellow on black
  EXPECT_EQ(cells[1][14].attribute(), 0x1F);  // the bar: bright white on blue
  EXPECT_EQ(cells[1][15].attribute(), 0x1C);  // a hot letter: light red on blue

  // Every shipped data file of Pellow-SS is now in the contest directory, byte for byte; those
  // of Pellow-FD alone are not.
  int shipped = 0;
  for (const auto& e : fs::directory_iterator(data_dir())) {
    if (!e.is_regular_file()) continue;
    const std::string name = e.path().filename().string();
    if (name.rfind("pelfd.", 0) == 0) {
      EXPECT_FALSE(contest.exists(name)) << name;
      continue;
    }
    ++shipped;
    EXPECT_TRUE(contest.exists(name)) << name;
    std::ifstream a(e.path(), std::ios::binary);
    std::string want((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
    EXPECT_EQ(contest.read(name), want) << name;
  }
  EXPECT_GT(shipped, 0) << "no shipped data files in " << data_dir();
}

TEST(Logger, MenusHelpAndQuitGiveTheShellItsTerminalBack) {
  TempDir contest;
  TmuxSession t;
  // The pane's shell records the terminal settings before and after the run, then shows that
  // a line typed afterwards is echoed and read as usual.
  const std::string command = "stty -a > stty.before; " + shell_quote(bin_path("pelgo")) +
                              " ss W1AW; echo \"pelgo-exit=$?\"; stty -a > stty.after; "
                              "printf 'type: '; read line; echo \"got<$line>\"; read x";
  ASSERT_TRUE(t.start(command, contest.path(), logger_pane_env())) << t.error();
  ASSERT_TRUE(t.wait_for("Pellow-SS", 8000)) << t.describe();
  // The start-up question: no contest is started.
  ASSERT_NO_FATAL_FAILURE(decline_start(t));

  // Esc opens the pull-down of " Window "; T moves to " Tools ".
  ASSERT_NO_FATAL_FAILURE(open_tools_menu(t));
  EXPECT_EQ(text_column(t.rows()[3], " DOS Shell "), 14) << t.describe();
  ASSERT_TRUE(t.wait_gone(" Exit/Quit ")) << t.describe();
  // Left goes back to " Window ", Right to " Tools " and on to " Print ".
  ASSERT_TRUE(t.send_keys({"Left"}));
  ASSERT_TRUE(t.wait_for(" Exit/Quit ")) << t.describe();
  ASSERT_TRUE(t.wait_gone(" DOS Shell ")) << t.describe();
  ASSERT_TRUE(t.send_keys({"Right"}));
  ASSERT_TRUE(t.wait_for(" Ending QSO ")) << t.describe();
  ASSERT_TRUE(t.send_keys({"Right"}));
  ASSERT_TRUE(t.wait_for(" Choose QSOs ")) << t.describe();
  EXPECT_EQ(text_column(t.rows()[3], " Choose QSOs "), 27) << t.describe();
  // F1 shows the help of the pull-down; Esc closes it and the pull-down is there again.
  ASSERT_TRUE(t.send_keys({"F1"}));
  ASSERT_TRUE(t.wait_for(" Help Screen ")) << t.describe();
  EXPECT_NE(t.capture().find("Esc-Cancel Help"), std::string::npos) << t.describe();
  ASSERT_TRUE(t.send_keys({"Escape"}));
  ASSERT_TRUE(t.wait_gone(" Help Screen ")) << t.describe();
  EXPECT_NE(t.capture().find(" Choose QSOs "), std::string::npos) << t.describe();

  // Alt+X asks to quit; y ends the program.
  ASSERT_TRUE(t.send_keys({"M-x"}));
  ASSERT_TRUE(t.wait_for("Quit Pellow-SS.")) << t.describe();
  ASSERT_TRUE(t.send_keys({"y"}));
  ASSERT_TRUE(t.wait_for("pelgo-exit=0", 5000)) << t.describe();
  EXPECT_EQ(t.display("#{alternate_on}"), "0");
  EXPECT_FALSE(contest.exists("temp.$$$"));

  // The terminal is as the shell left it, and a typed line is echoed and read.
  ASSERT_TRUE(t.wait_for("type: ")) << t.describe();
  EXPECT_EQ(contest.read("stty.after"), contest.read("stty.before"));
  EXPECT_NE(contest.read("stty.after").find(" icanon"), std::string::npos);
  ASSERT_TRUE(t.send_text("hello 73"));
  ASSERT_TRUE(t.send_keys({"Enter"}));
  ASSERT_TRUE(t.wait_for("got<hello 73>")) << t.describe();
  EXPECT_NE(t.capture().find("type: hello 73"), std::string::npos) << t.describe();
  bool visible = false;
  int col, row;
  ASSERT_TRUE(t.cursor(&col, &row, &visible));
  EXPECT_TRUE(visible);
  ASSERT_TRUE(t.send_keys({"Enter"}));
  int status = -1;
  ASSERT_TRUE(t.wait_exit(3000, &status)) << t.describe();
  EXPECT_EQ(status, 0);
}

TEST(Logger, DosShellHandsTheTerminalOverAndTheScreenComesBack) {
  TempDir contest;
  TmuxSession t;
  auto env = logger_pane_env();
  env.push_back("SHELL=/bin/sh");
  env.push_back("PS1=dos> ");
  ASSERT_TRUE(t.start(shell_quote(bin_path("pelgo")) + " ss W1AW", contest.path(), env))
      << t.error();
  ASSERT_NO_FATAL_FAILURE(decline_start(t));
  ASSERT_NO_FATAL_FAILURE(open_tools_menu(t));
  ASSERT_TRUE(t.send_keys({"D"}));
  // The shell runs on the ordinary screen in cooked mode: what is typed is echoed and run.
  ASSERT_TRUE(t.wait_for("dos> ")) << t.describe();
  EXPECT_EQ(t.display("#{alternate_on}"), "0");
  // The way back is written on the terminal's own screen, above the shell's prompt.
  EXPECT_TRUE(t.wait_for(" Pellow:  Type 'exit' to return.")) << t.describe();
  ASSERT_TRUE(t.send_text("cd /; echo dos-$((6*7))"));
  ASSERT_TRUE(t.send_keys({"Enter"}));
  ASSERT_TRUE(t.wait_for("dos-42")) << t.describe();
  ASSERT_TRUE(t.send_text("exit"));
  ASSERT_TRUE(t.send_keys({"Enter"}));
  // Back in the program: its screen redrawn, the pull-down on " DOS Shell " again.
  ASSERT_TRUE(t.wait_for("Pellow-SS")) << t.describe();
  ASSERT_TRUE(t.wait_for(" DOS Shell ")) << t.describe();
  EXPECT_EQ(t.display("#{alternate_on}"), "1");
  EXPECT_EQ(t.cells()[3][16].attribute(), 0x70) << t.describe();  // the highlight bar
  EXPECT_EQ(text_column(t.rows()[1], "Window"), 2) << t.describe();
  // The program still works in its own directory: quitting deletes temp.$$$ there.
  ASSERT_TRUE(t.send_keys({"M-x"}));
  ASSERT_TRUE(t.wait_for("Quit Pellow-SS.")) << t.describe();
  ASSERT_TRUE(t.send_keys({"y"}));
  int status = -1;
  ASSERT_TRUE(t.wait_exit(5000, &status)) << t.describe();
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(contest.exists("temp.$$$"));
  // The launcher shipped the reference pages the build compiled, and the manual.
  EXPECT_EQ(contest.read("screens.scr").size(), 70u * 4000u);
  EXPECT_TRUE(contest.exists("manual.doc"));
}

TEST(Logger, GarbageUnknownKeysATinyTerminalAndTerminationLeaveAllIntact) {
  for (const char* sig : {"TERM", "HUP"}) {
    SCOPED_TRACE(sig);
    TempDir contest;
    TmuxSession t;
    // pelgo runs under the pid it writes down, so that the test can signal it; it hands the
    // signal on to the logger.
    const std::string command = "stty -a > stty.before; sh -c 'echo $$ > pelgo.pid; exec " +
                                shell_quote(bin_path("pelgo")) +
                                " ss W1AW'; echo \"pelgo-exit=$?\"; stty -a > stty.after; "
                                "printf 'type: '; read line; echo \"got<$line>\"; read x";
    ASSERT_TRUE(t.start(command, contest.path(), logger_pane_env())) << t.error();
    ASSERT_TRUE(t.wait_for("Pellow-SS", 8000)) << t.describe();
    ASSERT_NO_FATAL_FAILURE(decline_start(t));
    const auto before = t.rows();

    // Control bytes, a stray byte of UTF-8, and escape sequences the decoder does not know
    // (an unused function key, an unknown final byte, a private mode report).
    ASSERT_TRUE(t.send_bytes(std::string("\x01\x02\x1c\x7f\xc3\x28\xff\xfe", 8)));
    ASSERT_TRUE(t.send_bytes("\x1b[99~\x1b[1;9Z\x1b[?62;c\x1bO~\x1b[200~"));
    // The program still reads keys as they are: Esc opens the " Window " pull-down.
    ASSERT_TRUE(t.send_keys({"Escape"}));
    ASSERT_TRUE(t.wait_for(" Exit/Quit ")) << t.describe();
    auto rows = t.rows();
    EXPECT_EQ(rows[0], before[0]) << t.describe();
    EXPECT_EQ(rows[1], before[1]) << t.describe();

    // A terminal of 20 x 10 shows the part that fits and the notice; back at 80 x 25 the whole
    // screen is there again.
    ASSERT_TRUE(t.resize(20, 10)) << t.describe();
    ASSERT_TRUE(t.wait_for(" Terminal is 20x10")) << t.capture();
    ASSERT_TRUE(t.resize(80, 25)) << t.describe();
    ASSERT_TRUE(t.wait_gone(" Terminal is ")) << t.describe();
    ASSERT_TRUE(t.wait_until([&](const std::string&) { return t.rows()[1] == before[1]; }))
        << t.describe();
    EXPECT_EQ(text_column(t.rows()[3], " QSO Entry "), 1) << t.describe();
    EXPECT_EQ(t.cells()[3][2].attribute(), 0x70) << t.describe();  // the highlight bar

    // The termination request: the program closes down as a quit would, without asking.
    const std::string pid = contest.read("pelgo.pid");
    ASSERT_FALSE(pid.empty());
    ASSERT_EQ(run_command("kill -" + std::string(sig) + " " + pid), 0);
    ASSERT_TRUE(t.wait_for("pelgo-exit=", 5000)) << t.describe();
    EXPECT_NE(t.capture().find("pelgo-exit=0"), std::string::npos) << t.describe();
    EXPECT_EQ(t.display("#{alternate_on}"), "0");
    EXPECT_FALSE(contest.exists("temp.$$$"));

    // The terminal is as before and reads a line as usual.
    ASSERT_TRUE(t.wait_for("type: ")) << t.describe();
    EXPECT_EQ(contest.read("stty.after"), contest.read("stty.before"));
    ASSERT_TRUE(t.send_text("73"));
    ASSERT_TRUE(t.send_keys({"Enter"}));
    ASSERT_TRUE(t.wait_for("got<73>")) << t.describe();
    ASSERT_TRUE(t.send_keys({"Enter"}));
    int status = -1;
    ASSERT_TRUE(t.wait_exit(3000, &status)) << t.describe();

    // The log files are sound and the options file whole.
    for (const char* file : {"sweep.dat", "rigss.dat"}) {
      std::string out;
      EXPECT_EQ(run_command(shell_quote(bin_path("kfdump")) + " " + contest.file(file), &out), 0)
          << file << ": " << out;
    }
    EXPECT_EQ(contest.read("pelss.opt").size(), 25u);
  }
}

}  // namespace
