// Pellow-SS end to end in an 80 x 25 tmux pane through the launcher: a contest started, five
// contacts typed (one a duplicate), quit, started again and continued; and the terminal going
// away while the contest runs. The log is walked with kfdump after each run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "scenario.h"
#include "shell/options.h"
#include "ss_support.h"
#include "tmux.h"

namespace {

std::string pelgo() {
  return shell_quote(bin_path("pelgo")) + " ss W1AW";
}

// Types one contact from the Call field and adds it; waits for "QSO Added." and clears.
void log_contact(TmuxSession& t, const std::string& call, const std::string& numb,
                 const std::string& sect) {
  ASSERT_TRUE(t.send_text(call));
  ASSERT_TRUE(t.send_keys({"Tab"}));
  ASSERT_TRUE(t.send_text(numb));
  ASSERT_TRUE(t.send_keys({"Tab"}));
  ASSERT_TRUE(t.send_text("A99" + sect));
  ASSERT_TRUE(t.send_keys({"F3"}));
  ASSERT_TRUE(t.wait_for("QSO Added.")) << call << "\n" << t.describe();
  ASSERT_TRUE(t.wait_gone("QSO Added.")) << t.describe();
  ASSERT_TRUE(t.send_keys({"F9"}));
}

bool wait_file_gone(const TempDir& dir, const std::string& name, int timeout_ms) {
  for (int waited = 0; waited < timeout_ms; waited += 20) {
    if (!dir.exists(name)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(EndToEnd, StartLogFiveWithADuplicateQuitAndContinue) {
  TempDir contest;
  contest.write("pelss.opt", options_bytes(1, 0.0, 0.0));  // half-second messages
  {
    TmuxSession t;
    ASSERT_TRUE(t.start(pelgo(), contest.path(), logger_pane_env())) << t.error();
    ASSERT_TRUE(t.wait_for("Start New Contest.", 8000)) << t.describe();
    ASSERT_TRUE(t.send_keys({"y"}));
    ASSERT_TRUE(t.wait_gone("Start New Contest.")) << t.describe();
    log_contact(t, "W1AW", "12", "CT");
    log_contact(t, "K1ABC", "34", "EMA");
    log_contact(t, "N2XYZ", "56", "NLI");
    // The duplicate: leaving the call field shows the earlier contact and the warning.
    ASSERT_TRUE(t.send_text("W1AW"));
    ASSERT_TRUE(t.send_keys({"Tab"}));
    ASSERT_TRUE(t.wait_for("Duplicate CALL.")) << t.describe();
    EXPECT_NE(t.rows()[6].find("12"), std::string::npos) << "its number received";
    ASSERT_TRUE(t.wait_gone("Duplicate CALL.")) << t.describe();
    ASSERT_TRUE(t.send_keys({"F9"}));
    log_contact(t, "W3LPL", "78", "MDC");
    // Four contacts in four sections: score 4 x 8 = 32, next number 5.
    ASSERT_TRUE(t.wait_until([](const std::string& s) {
      return s.find("Score.....:  32") != std::string::npos;
    })) << t.describe();
    EXPECT_EQ(glyph_at(t.rows()[6], 20), "5") << t.describe();
    ASSERT_TRUE(t.send_keys({"M-x"}));
    ASSERT_TRUE(t.wait_for("Quit Pellow-SS.")) << t.describe();
    ASSERT_TRUE(t.send_keys({"y"}));
    int status = -1;
    ASSERT_TRUE(t.wait_exit(5000, &status)) << t.describe();
    EXPECT_EQ(status, 0);
  }
  auto rows = entry_order(dump_log(contest));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].on_off(), "ON ");
  EXPECT_EQ(rows[3].on_off(), "OFF");
  EXPECT_EQ(rows[3].number_sent(), "4   ");

  TmuxSession t;
  ASSERT_TRUE(t.start(pelgo(), contest.path(), logger_pane_env())) << t.error();
  ASSERT_TRUE(t.wait_for("Continue Contest.", 8000)) << t.describe();
  ASSERT_TRUE(t.send_keys({"y"}));
  ASSERT_TRUE(t.wait_gone("Continue Contest.")) << t.describe();
  // The sections worked are coloured again from the log: CT black on cyan.
  ASSERT_TRUE(t.wait_until([&](const std::string&) {
    return t.cells()[4][35].attribute() == 0x30;
  })) << t.describe();
  log_contact(t, "K5ZD", "90", "NTX");
  ASSERT_TRUE(t.send_keys({"M-x"}));
  ASSERT_TRUE(t.wait_for("Quit Pellow-SS.")) << t.describe();
  ASSERT_TRUE(t.send_keys({"y"}));
  int status = -1;
  ASSERT_TRUE(t.wait_exit(5000, &status)) << t.describe();
  rows = entry_order(dump_log(contest));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[4].number_sent(), "5   ");
  EXPECT_EQ(rows[4].on_off(), "OFF") << "opened and closed the second period";
  EXPECT_EQ(rows[3].on_off(), "OFF");
}

TEST(EndToEnd, TheTerminalGoingAwayRunsTheQuitSteps) {
  TempDir contest;
  contest.write("pelss.opt", options_bytes(1, 0.0, 0.0));
  TmuxSession t;
  ASSERT_TRUE(t.start(pelgo(), contest.path(), logger_pane_env())) << t.error();
  ASSERT_TRUE(t.wait_for("Start New Contest.", 8000)) << t.describe();
  ASSERT_TRUE(t.send_keys({"y"}));
  ASSERT_TRUE(t.wait_gone("Start New Contest.")) << t.describe();
  log_contact(t, "W1AW", "12", "CT");
  log_contact(t, "K1ABC", "34", "EMA");
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  t.kill();  // the terminal hangs up under the running program
  ASSERT_TRUE(wait_file_gone(contest, "temp.$$$", 5000)) << "the quit steps did not finish";
  const auto rows = entry_order(dump_log(contest));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].on_off(), "OFF");
  const std::string options = contest.read("pelss.opt");
  ASSERT_EQ(options.size(), 25u);
  EXPECT_GT(options_op_seconds(options), 0.0);
  EXPECT_DOUBLE_EQ(options_points(options), 4.0);
}

TEST(EndToEnd, AfterKill9TheRestartShowsTheScoreSectionsAndTimeOfTheLog) {
  TempDir contest;
  contest.write("pelss.opt", options_bytes(1, 0.0, 0.0));
  {
    TmuxSession t;
    // pelgo runs under the pid it writes down; the logger is its child.
    const std::string command = "sh -c 'echo $$ > pelgo.pid; exec " + pelgo() + "'";
    ASSERT_TRUE(t.start(command, contest.path(), logger_pane_env())) << t.error();
    ASSERT_TRUE(t.wait_for("Start New Contest.", 8000)) << t.describe();
    ASSERT_TRUE(t.send_keys({"y"}));
    ASSERT_TRUE(t.wait_gone("Start New Contest.")) << t.describe();
    log_contact(t, "W1AW", "12", "CT");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    log_contact(t, "K1ABC", "34", "EMA");
    const std::string pid = contest.read("pelgo.pid");
    ASSERT_FALSE(pid.empty());
    std::string logger;
    ASSERT_EQ(
        run_command("cat /proc/" + pid.substr(0, pid.find('\n')) + "/task/*/children", &logger), 0);
    ASSERT_FALSE(logger.empty());
    ASSERT_EQ(run_command("kill -9 " + logger), 0);
    int status = -1;
    ASSERT_TRUE(t.wait_exit(5000, &status)) << t.describe();
  }
  ASSERT_TRUE(contest.exists("temp.$$$")) << "no quit step ran";
  const auto rows = entry_order(dump_log(contest));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].on_off(), "   ");
  const std::string options = contest.read("pelss.opt");
  ASSERT_EQ(options.size(), 25u);
  EXPECT_DOUBLE_EQ(options_points(options), 4.0);
  const double time = options_op_seconds(options);
  EXPECT_GE(time, static_cast<double>(log_stamp_seconds(rows[1].fields[9]) -
                                      log_stamp_seconds(rows[0].fields[9])));
  EXPECT_GT(time, 0.0);

  // Continued: two sections, 2 x 4 points, and the operating time up to the last contact.
  TmuxSession t;
  ASSERT_TRUE(t.start(pelgo(), contest.path(), logger_pane_env())) << t.error();
  ASSERT_TRUE(t.wait_for("Continue Contest.", 8000)) << t.describe();
  ASSERT_TRUE(t.send_keys({"y"}));
  ASSERT_TRUE(t.wait_gone("Continue Contest.")) << t.describe();
  char shown[40];
  std::snprintf(shown, sizeof shown, "Total Time:  %.2f hrs", time / 3600.0);
  ASSERT_TRUE(t.wait_until([&](const std::string& s) {
    return s.find("Score.....:  8 ") != std::string::npos &&
           s.find("Sections..:  2 ") != std::string::npos && s.find(shown) != std::string::npos;
  })) << t.describe();
  ASSERT_TRUE(t.send_keys({"M-x"}));
  ASSERT_TRUE(t.wait_for("Quit Pellow-SS.")) << t.describe();
  ASSERT_TRUE(t.send_keys({"y"}));
  int status = -1;
  ASSERT_TRUE(t.wait_exit(5000, &status)) << t.describe();
  EXPECT_EQ(status, 0);
}

TEST(EndToEnd, TimeStampsAreUtcWhateverTheTimeZone) {
  // The same contact logged under three time zones at once: each log holds the host's UTC.
  const char* zones[] = {"America/New_York", "Asia/Kolkata", "UTC"};
  TempDir contests[3];
  TmuxSession panes[3];
  const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
  for (int i = 0; i < 3; ++i) {
    contests[i].write("pelss.opt", options_bytes(1, 0.0, 0.0));
    auto env = logger_pane_env();
    env.push_back(std::string("TZ=") + zones[i]);
    ASSERT_TRUE(panes[i].start(pelgo(), contests[i].path(), env)) << panes[i].error();
  }
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(zones[i]);
    TmuxSession& t = panes[i];
    ASSERT_TRUE(t.wait_for("Start New Contest.", 8000)) << t.describe();
    ASSERT_TRUE(t.send_keys({"y"}));
    ASSERT_TRUE(t.wait_gone("Start New Contest.")) << t.describe();
    log_contact(t, "W1AW", "12", "CT");
    ASSERT_TRUE(t.send_keys({"M-x"}));
    ASSERT_TRUE(t.wait_for("Quit Pellow-SS.")) << t.describe();
    ASSERT_TRUE(t.send_keys({"y"}));
  }
  for (int i = 0; i < 3; ++i) {
    int status = -1;
    ASSERT_TRUE(panes[i].wait_exit(5000, &status)) << panes[i].describe();
  }
  const std::int64_t after = static_cast<std::int64_t>(std::time(nullptr));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(zones[i]);
    const auto rows = dump_log(contests[i]);
    ASSERT_EQ(rows.size(), 1u);
    const std::string& stamp = rows[0].fields[9];
    const std::int64_t t = log_stamp_seconds(stamp);
    // Within the seconds of the run, in UTC (the program's clock runs two seconds ahead of the
    // host's): a zone's offset would be hours away.
    EXPECT_GE(t, before) << stamp;
    EXPECT_LE(t, after + 3) << stamp;
  }
}

// Types a contact from the Call field up to its band (the frequency typed over what the form
// holds) and presses F3.
void type_contact(TmuxSession& t, const std::string& call, const std::string& freq,
                  const std::string& band) {
  ASSERT_TRUE(t.send_text(call));
  ASSERT_TRUE(t.send_keys({"Tab"}));
  ASSERT_TRUE(t.send_text("1"));
  ASSERT_TRUE(t.send_keys({"Tab"}));
  ASSERT_TRUE(t.send_text("A99CT"));
  ASSERT_TRUE(t.send_keys({"Tab", "Tab"}));
  ASSERT_TRUE(t.send_text(freq));
  ASSERT_TRUE(t.send_keys({"Tab"}));
  ASSERT_TRUE(t.send_text(band));
  ASSERT_TRUE(t.send_keys({"F3"}));
}

// `width` cells of a screen row from `col` on, as text.
std::string cells(const TmuxSession& t, int row, int col, int width) {
  std::string s;
  for (int c = col; c < col + width; ++c) s += glyph_at(t.rows()[static_cast<std::size_t>(row)], c);
  return s;
}

TEST(EndToEnd, TheCleanFormsBandAndFrequencyAndAFrequencyOutsideTheBand) {
  TempDir contest;
  contest.write("pelss.opt", options_bytes(1, 0.0, 0.0));  // half-second messages
  TmuxSession t;
  ASSERT_TRUE(t.start(pelgo(), contest.path(), logger_pane_env())) << t.error();
  ASSERT_TRUE(t.wait_for("Start New Contest.", 8000)) << t.describe();
  ASSERT_TRUE(t.send_keys({"y"}));
  ASSERT_TRUE(t.wait_gone("Start New Contest.")) << t.describe();
  // K1AA on 14040 and 20; K2BB on 15 with the frequency blanked (seven blanks fill it).
  type_contact(t, "K1AA", "14040", "20");
  ASSERT_TRUE(t.wait_for("QSO Added.")) << t.describe();
  ASSERT_TRUE(t.wait_gone("QSO Added.")) << t.describe();
  ASSERT_TRUE(t.send_keys({"F9"}));
  ASSERT_TRUE(t.send_text("K2BB"));
  ASSERT_TRUE(t.send_keys({"Tab"}));
  ASSERT_TRUE(t.send_text("2"));
  ASSERT_TRUE(t.send_keys({"Tab"}));
  ASSERT_TRUE(t.send_text("A99CT"));
  ASSERT_TRUE(t.send_keys({"Tab", "Tab"}));
  ASSERT_TRUE(t.send_text("       15"));
  ASSERT_TRUE(t.send_keys({"F3"}));
  ASSERT_TRUE(t.wait_for("QSO Added.")) << t.describe();
  ASSERT_TRUE(t.wait_gone("QSO Added.")) << t.describe();
  // PgUp shows K1AA; F9 gives K2BB's band and no frequency, not K1AA's 14040.
  ASSERT_TRUE(t.send_keys({"PgUp"}));
  ASSERT_TRUE(t.wait_until([&](const std::string&) {
    return cells(t, kCallRow, kYoursCol, 4) == "K1AA";
  })) << t.describe();
  ASSERT_TRUE(t.send_keys({"F9"}));
  ASSERT_TRUE(t.wait_until([&](const std::string&) {
    return cells(t, kCallRow, kYoursCol, 4) == "    " &&
           cells(t, kFreqRow, kYoursCol, 7) == "       " &&
           cells(t, kBandRow, kYoursCol, 3) == "15 ";
  })) << t.describe();
  // 14040 on 15: refused with the cursor on Freq; 21040 is stored.
  type_contact(t, "K3CC", "14040", "");
  ASSERT_TRUE(t.wait_for("Freq not in BAND.")) << t.describe();
  ASSERT_TRUE(t.wait_gone("Freq not in BAND.")) << t.describe();
  int col = -1, row = -1;
  ASSERT_TRUE(t.wait_until([&](const std::string&) {
    return t.cursor(&col, &row) && row == kFreqRow && col == kYoursCol;
  })) << col
      << "," << row << "\n"
      << t.describe();
  ASSERT_TRUE(t.send_text("21040"));
  ASSERT_TRUE(t.send_keys({"F3"}));
  ASSERT_TRUE(t.wait_for("QSO Added.")) << t.describe();
  ASSERT_TRUE(t.send_keys({"M-x"}));
  ASSERT_TRUE(t.wait_for("Quit Pellow-SS.")) << t.describe();
  ASSERT_TRUE(t.send_keys({"y"}));
  int status = -1;
  ASSERT_TRUE(t.wait_exit(5000, &status)) << t.describe();
  EXPECT_EQ(status, 0);
  const auto rows = entry_order(dump_log(contest));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].fields[8], "       ");
  EXPECT_EQ(rows[2].call(), "K3CC        ");
  EXPECT_EQ(rows[2].fields[7], "15 ");
  EXPECT_EQ(rows[2].fields[8], "21040  ");
}

}  // namespace
