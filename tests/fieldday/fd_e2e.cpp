// Pellow-FD end to end in an 80 x 25 tmux pane through the launcher: a Field Day started, the
// same call on two bands and a third time on the first (refused), a country, quit; started
// again, the figures recounted from the log, continued and quit. The log is walked with kfdump
// after each run.
#include <gtest/gtest.h>

#include <string>

#include "fd_support.h"
#include "scenario.h"
#include "tmux.h"

namespace {

std::string pelgo() {
  return shell_quote(bin_path("pelgo")) + " fd W1AW";
}

// Types one contact from the Call field (Call, Exch, Sect, Freq skipped, Band) and adds it.
void type_contact(TmuxSession& t, const std::string& call, const std::string& exch,
                  const std::string& sect, const std::string& band) {
  ASSERT_TRUE(t.send_text(call));
  ASSERT_TRUE(t.send_keys({"Tab"}));
  ASSERT_TRUE(t.send_text(exch));
  ASSERT_TRUE(t.send_keys({"Tab"}));
  ASSERT_TRUE(t.send_text(sect));
  ASSERT_TRUE(t.send_keys({"Tab", "Tab"}));
  ASSERT_TRUE(t.send_text(band));
  ASSERT_TRUE(t.send_keys({"F3"}));
}

void log_contact(TmuxSession& t, const std::string& call, const std::string& exch,
                 const std::string& sect, const std::string& band) {
  type_contact(t, call, exch, sect, band);
  ASSERT_TRUE(t.wait_for("QSO Added.")) << call << "\n" << t.describe();
  ASSERT_TRUE(t.wait_gone("QSO Added.")) << t.describe();
  ASSERT_TRUE(t.send_keys({"F9"}));
}

// The figure on a screen row of the QSO window ("QSOs......:" and the rows below it).
std::string figure(const TmuxSession& t, int row) {
  std::string s = t.rows()[row];
  const int col = text_column(s, ":");
  if (col < 0) return "";
  std::string value;
  for (int c = col + 1; c < col + 20; ++c) {
    const std::string g = glyph_at(s, c);
    if (g != " " && !g.empty()) value += g;
  }
  return value;
}

void quit(TmuxSession& t) {
  ASSERT_TRUE(t.send_keys({"M-x"}));
  ASSERT_TRUE(t.wait_for("Quit Pellow-FD.")) << t.describe();
  ASSERT_TRUE(t.send_keys({"y"}));
  int status = -1;
  ASSERT_TRUE(t.wait_exit(5000, &status)) << t.describe();
  EXPECT_EQ(status, 0);
}

TEST(FdEndToEnd, TheSameCallOnTwoBandsACountryAndARestart) {
  TempDir contest;
  contest.write("pelfd.opt", fd_options_bytes(1, 0, 0, 0.0));  // half-second messages
  {
    TmuxSession t;
    ASSERT_TRUE(t.start(pelgo(), contest.path(), logger_pane_env())) << t.error();
    ASSERT_TRUE(t.wait_for("Start New Field Day.", 8000)) << t.describe();
    ASSERT_TRUE(t.send_keys({"y"}));
    ASSERT_TRUE(t.wait_gone("Start New Field Day.")) << t.describe();
    ASSERT_TRUE(t.wait_for("Field Day Contest")) << t.describe();
    log_contact(t, "N0CALL", "2A", "CT", "20");
    log_contact(t, "N0CALL", "2A", "CT", "40");
    type_contact(t, "N0CALL", "2A", "CT", "20");
    ASSERT_TRUE(t.wait_for("Duplicate Contact.")) << t.describe();
    ASSERT_TRUE(t.wait_gone("Duplicate Contact.")) << t.describe();
    ASSERT_TRUE(t.send_keys({"F9"}));
    log_contact(t, "JA1XYZ", "1A", "JAPAN", "15");
    ASSERT_TRUE(t.wait_until([&](const std::string&) {
      return figure(t, kFdQsosRow) == "3" && figure(t, kFdCountriesRow) == "1" &&
             figure(t, kFdSectionsRow) == "1";
    })) << t.describe();
    quit(t);
  }
  auto rows = dump_fd_log(contest);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].on_off(), "ON ");
  EXPECT_EQ(rows[2].on_off(), "OFF");
  EXPECT_EQ(rows[2].section().substr(0, 5), "JAPAN");

  TmuxSession t;
  ASSERT_TRUE(t.start(pelgo(), contest.path(), logger_pane_env())) << t.error();
  ASSERT_TRUE(t.wait_for("Continue Field Day.", 8000)) << t.describe();
  ASSERT_TRUE(t.send_keys({"y"}));
  ASSERT_TRUE(t.wait_gone("Continue Field Day.")) << t.describe();
  ASSERT_TRUE(t.wait_until([&](const std::string&) {
    return figure(t, kFdQsosRow) == "3" && figure(t, kFdCountriesRow) == "1" &&
           figure(t, kFdSectionsRow) == "1";
  })) << t.describe();
  log_contact(t, "K1ABC", "3A", "EMA", "20");
  quit(t);
  rows = dump_fd_log(contest);
  ASSERT_EQ(rows.size(), 4u);
}

}  // namespace
