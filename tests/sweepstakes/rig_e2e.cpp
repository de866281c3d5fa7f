// Pellow-SS end to end with the radio, in an 80 x 25 tmux pane through the launcher with
// --rig against a real rig server (the library's dummy rig) and a keyer daemon stood in for by
// a UDP listener: the rig's values on the screen and in the log, Ctrl+F2 as tmux sends it
// reaching the keyer with its fields, the server going away marked on the title row, and quit
// ending at once.
#include <gtest/gtest.h>

#include <string>

#include "ports.h"
#include "radio/rig_link.h"
#include "radio_support.h"
#include "scenario.h"
#include "shell/options.h"
#include "ss_support.h"
#include "tmux.h"

namespace {

TEST(RigEndToEnd, TheRigReadThroughTheLauncherSwitchAndTheCwKeysOfTheTerminal) {
  if (!radio::rig_available()) GTEST_SKIP() << "built without the rig control library";
  if (!radio_test::rig_tools_installed())
    GTEST_SKIP() << "rigctld and rigctl (Debian libhamlib-utils) are not installed";
  const int port = free_loopback_port();
  pid_t server = radio_test::start_rig_server(port);
  ASSERT_GT(server, 0) << "the rig server did not start";
  ASSERT_TRUE(radio_test::rigctl(port, {"F", "14035000", "M", "CW", "500"}));
  radio_test::UdpListener daemon;
  ASSERT_GT(daemon.port(), 0);

  TempDir contest;
  contest.write("pelss.opt", options_bytes(1, 0.0, 0.0));  // half-second messages
  contest.write("radio.ss", "keyer=daemon\nkeyer_host=127.0.0.1\nkeyer_port=" +
                                std::to_string(daemon.port()) + "\n");
  TmuxSession t;
  const std::string command =
      shell_quote(bin_path("pelgo")) + " ss W1AW --rig 127.0.0.1:" + std::to_string(port);
  ASSERT_TRUE(t.start(command, contest.path(), logger_pane_env())) << t.error();
  ASSERT_TRUE(t.wait_for("Start New Contest.", 8000)) << t.describe();
  ASSERT_TRUE(t.send_keys({"y"}));
  ASSERT_TRUE(t.wait_gone("Start New Contest.")) << t.describe();
  ASSERT_TRUE(t.wait_until([](const std::string& s) {
    return s.find("Rig:OK CW24") != std::string::npos &&
           s.find(" Freq: 14035") != std::string::npos &&
           s.find(" Band: 20") != std::string::npos && s.find(" Mode: CW") != std::string::npos;
  })) << t.describe();

  ASSERT_TRUE(t.send_text("K1ABC"));
  ASSERT_TRUE(t.send_keys({"C-F2"}));
  EXPECT_EQ(daemon.next(),
            "\x1b"
            "224");
  EXPECT_EQ(daemon.next(), "\x1bh1");
  EXPECT_EQ(daemon.next(), "K1ABC 1 W1AW") << "no mine entry: its fields are left out";
  ASSERT_TRUE(t.send_keys({"Escape"}));
  EXPECT_EQ(daemon.next(),
            "\x1b"
            "4");
  ASSERT_TRUE(t.send_keys({"Tab"}));
  ASSERT_TRUE(t.send_text("12"));
  ASSERT_TRUE(t.send_keys({"Tab"}));
  ASSERT_TRUE(t.send_text("A99CT"));
  ASSERT_TRUE(t.send_keys({"F3"}));
  ASSERT_TRUE(t.wait_for("QSO Added.")) << t.describe();
  ASSERT_TRUE(t.wait_gone("QSO Added.")) << t.describe();

  radio_test::end_program(server);
  ASSERT_TRUE(t.wait_for("Rig:--", 5000)) << t.describe();
  ASSERT_TRUE(t.send_keys({"M-x"}));
  ASSERT_TRUE(t.wait_for("Quit Pellow-SS.")) << t.describe();
  ASSERT_TRUE(t.send_keys({"y"}));
  int status = -1;
  ASSERT_TRUE(t.wait_exit(3000, &status)) << t.describe();
  EXPECT_EQ(status, 0);
  const auto rows = dump_log(contest);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].fields[8], "14035  ");
  EXPECT_EQ(rows[0].fields[7], "20 ");
}

}  // namespace
