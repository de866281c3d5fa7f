// Browsing, changing, erasing and searching end to end: Pellow-SS through the launcher in an
// 80 x 25 tmux pane. Four contacts logged, paged back in call order, one call changed with
// F4, one contact erased with F6, a search by a prefix; the log walked with kfdump afterwards
// must hold exactly the expected calls, and the score and sections shown must match it.
#include <gtest/gtest.h>

#include <string>

#include "scenario.h"
#include "ss_support.h"
#include "tmux.h"

namespace {

std::string pelgo() {
  return shell_quote(bin_path("pelgo")) + " ss W1AW";
}

void log_contact(TmuxSession& t, const std::string& call, const std::string& sect) {
  ASSERT_TRUE(t.send_text(call));
  ASSERT_TRUE(t.send_keys({"Tab"}));
  ASSERT_TRUE(t.send_text("12"));
  ASSERT_TRUE(t.send_keys({"Tab"}));
  ASSERT_TRUE(t.send_text("A99" + sect));
  ASSERT_TRUE(t.send_keys({"F3"}));
  ASSERT_TRUE(t.wait_for("QSO Added.")) << call << "\n" << t.describe();
  ASSERT_TRUE(t.wait_gone("QSO Added.")) << t.describe();
  ASSERT_TRUE(t.send_keys({"F9"}));
}

// The call field as the pane shows it.
std::string call_field(const TmuxSession& t) {
  const auto cells = t.cells();
  std::string call;
  for (int col = kYoursCol; col < kYoursCol + 12; ++col) call += cells[kCallRow][col].glyph;
  while (!call.empty() && call.back() == ' ') call.pop_back();
  return call;
}

// Presses a key and waits until the call field shows `call`.
void press_until_call(TmuxSession& t, const char* key, const std::string& call) {
  ASSERT_TRUE(t.send_keys({key}));
  ASSERT_TRUE(t.wait_until([&](const std::string&) { return call_field(t) == call; }))
      << key << " to " << call << "\n"
      << t.describe();
}

TEST(ReviewEndToEnd, PageChangeEraseAndSearchLeaveTheExpectedLog) {
  TempDir contest;
  contest.write("pelss.opt", options_bytes(1, 0.0, 0.0));  // half-second messages
  TmuxSession t;
  ASSERT_TRUE(t.start(pelgo(), contest.path(), logger_pane_env())) << t.error();
  ASSERT_TRUE(t.wait_for("Start New Contest.", 8000)) << t.describe();
  ASSERT_TRUE(t.send_keys({"y"}));
  ASSERT_TRUE(t.wait_gone("Start New Contest.")) << t.describe();
  log_contact(t, "W1AW", "CT");
  log_contact(t, "K1ABC", "EMA");
  log_contact(t, "N2XYZ", "NLI");
  log_contact(t, "W3LPL", "MDC");

  // Back through the calls from the last one added: W1AW, then N2XYZ.
  press_until_call(t, "PPage", "W1AW");
  press_until_call(t, "PPage", "N2XYZ");
  // N2XYZ becomes N9XYZ.
  ASSERT_TRUE(t.send_text("N9"));
  ASSERT_TRUE(t.send_keys({"F4"}));
  ASSERT_TRUE(t.wait_for("QSO entry Changed.")) << t.describe();
  ASSERT_TRUE(t.wait_gone("QSO entry Changed.")) << t.describe();
  // K1ABC goes.
  press_until_call(t, "PPage", "K1ABC");
  ASSERT_TRUE(t.send_keys({"F6"}));
  ASSERT_TRUE(t.wait_for("Erase current QSO.")) << t.describe();
  ASSERT_TRUE(t.send_keys({"y"}));
  ASSERT_TRUE(t.wait_for("QSO Erased.")) << t.describe();
  ASSERT_TRUE(t.wait_gone("QSO Erased.")) << t.describe();
  // W finds W1AW and W3LPL; Enter on the second brings W3LPL into the form.
  ASSERT_TRUE(t.send_text("W"));
  ASSERT_TRUE(t.send_keys({"F5"}));
  ASSERT_TRUE(t.wait_for("Find Results")) << t.describe();
  ASSERT_TRUE(t.send_keys({"Down"}));
  press_until_call(t, "Enter", "W3LPL");
  ASSERT_TRUE(t.send_keys({"Escape"}));
  ASSERT_TRUE(t.wait_gone("Find Results")) << t.describe();

  // Three contacts in three sections: score 3 x 6 = 18.
  ASSERT_TRUE(t.wait_until([](const std::string& s) {
    return s.find("Score.....:  18 ") != std::string::npos &&
           s.find("Sections..:  3 ") != std::string::npos;
  })) << t.describe();
  ASSERT_TRUE(t.send_keys({"M-x"}));
  ASSERT_TRUE(t.wait_for("Quit Pellow-SS.")) << t.describe();
  ASSERT_TRUE(t.send_keys({"y"}));
  int status = -1;
  ASSERT_TRUE(t.wait_exit(5000, &status)) << t.describe();
  EXPECT_EQ(status, 0);

  const auto rows = entry_order(dump_log(contest));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].call(), "W1AW        ");
  EXPECT_EQ(rows[1].call(), "N9XYZ       ");
  EXPECT_EQ(rows[2].call(), "W3LPL       ");
  EXPECT_DOUBLE_EQ(options_points(contest.read("pelss.opt")), 6.0);
}

}  // namespace
