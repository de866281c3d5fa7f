// Pellow-SS's aids end to end in an 80 x 25 tmux pane through the launcher: the check-partial
// list over the notepad as the call is typed, Alt+C taking a call from it, the history filling
// the exchange, and the line of the exchange as heard overriding it before F3 adds.
#include <gtest/gtest.h>

#include <string>

#include "scenario.h"
#include "ss_support.h"
#include "tmux.h"

namespace {

TEST(AidsEndToEnd, PartialListHistoryAndTheHeardLineInTheRealProgram) {
  TempDir contest;
  contest.write("pelss.opt", options_bytes(1, 0.0, 0.0));  // half-second messages
  contest.write("MASTER.SCP", "# calls\nW1AW\nK1W1AW\nVE3ABC\n");
  contest.write("callhist.csv", "Call,Check,Sect,Prec\nW1AW,74,CT,A\n");
  TmuxSession t;
  ASSERT_TRUE(
      t.start(shell_quote(bin_path("pelgo")) + " ss W1AW", contest.path(), logger_pane_env()))
      << t.error();
  ASSERT_TRUE(t.wait_for("Start New Contest.", 8000)) << t.describe();
  ASSERT_TRUE(t.send_keys({"y"}));
  ASSERT_TRUE(t.wait_gone("Start New Contest.")) << t.describe();

  ASSERT_TRUE(t.send_text("1AW"));
  ASSERT_TRUE(t.wait_for("Check Partial")) << t.describe();
  EXPECT_NE(t.rows()[17].find("K1W1AW"), std::string::npos) << t.describe();
  EXPECT_NE(t.rows()[18].find("W1AW"), std::string::npos) << t.describe();
  EXPECT_NE(t.rows()[24].find("Alt+C-TakeCall"), std::string::npos) << t.describe();
  // Alt+N to the second call, Alt+C takes it: the list goes, the notepad is back, the
  // history fills Prec, Chek and Sect.
  ASSERT_TRUE(t.send_keys({"M-n"}));
  ASSERT_TRUE(t.send_keys({"M-c"}));
  ASSERT_TRUE(t.wait_gone("Check Partial")) << t.describe();
  ASSERT_TRUE(t.wait_until([](const std::string& s) {
    return s.find("Chek: 74") != std::string::npos;
  })) << t.describe();
  EXPECT_NE(t.rows()[16].find("Notepad"), std::string::npos) << t.describe();
  EXPECT_NE(t.rows()[5].find("W1AW"), std::string::npos) << t.describe();

  // Back to Call, the blank opens the heard line: the check heard wins over the history's.
  ASSERT_TRUE(t.send_keys({"Up", "Space"}));
  ASSERT_TRUE(t.wait_for("Hear:")) << t.describe();
  ASSERT_TRUE(t.send_text("12 A 84"));
  ASSERT_TRUE(t.wait_until([](const std::string& s) {
    return s.find("Chek: 84") != std::string::npos && s.find("Numb: 12") != std::string::npos;
  })) << t.describe();
  ASSERT_TRUE(t.send_keys({"F3"}));
  ASSERT_TRUE(t.wait_for("QSO Added.")) << t.describe();
  ASSERT_TRUE(t.wait_gone("QSO Added.")) << t.describe();
  ASSERT_TRUE(t.send_keys({"M-x"}));
  ASSERT_TRUE(t.wait_for("Quit Pellow-SS.")) << t.describe();
  ASSERT_TRUE(t.send_keys({"y"}));
  int status = -1;
  ASSERT_TRUE(t.wait_exit(5000, &status)) << t.describe();
  EXPECT_EQ(status, 0);

  const auto rows = dump_log(contest);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].call(), "W1AW        ");
  EXPECT_EQ(rows[0].fields[3], "12  ");
  EXPECT_EQ(rows[0].fields[4], "A");
  EXPECT_EQ(rows[0].fields[5], "84");
  EXPECT_EQ(rows[0].section(), "CT ");
}

}  // namespace
