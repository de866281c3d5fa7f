// Whole runs of Pellow-FD with the radio: the rig server's frequency, band and mode in the
// Field Day form and its log, and the CW messages with the Field Day exchange's fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fd_support.h"
#include "ports.h"
#include "radio/rig_link.h"
#include "radio_support.h"

namespace {

// Checks the radio side from outside the program: both tests write a radio.fd that points at a
// loopback port, feed keys to a headless run and compare what came out. The first sets a frequency
// and mode on a rig server, then looks for them on the screen and in the dumped log. The second
// listens on a UDP port in the keyer's place and compares what it received.
constexpr int kFdFreqRow = 8;
constexpr int kFdModeRow = 13;

// Trailing blanks stay in the result, so a check for "7040    " also fails on a longer number such
// as 70401.
std::string cells(const HeadlessConsole& con, int row, int col, int width) {
  return con.row_text(row).substr(static_cast<std::size_t>(col), static_cast<std::size_t>(width));
}

TEST(FieldDayRig, TheRigFillsTheFormAndTheLogTakesItsValues) {
  if (!radio::rig_available()) GTEST_SKIP() << "built without the rig control library";
  if (!radio_test::rig_tools_installed())
    GTEST_SKIP() << "rigctld and rigctl (Debian libhamlib-utils) are not installed";
  const int port = free_loopback_port();
  const pid_t server = radio_test::start_rig_server(port);
  ASSERT_GT(server, 0) << "the rig server did not start";
  ASSERT_TRUE(radio_test::rigctl(port, {"F", "7040000", "M", "LSB", "2400"}));
  TempDir dir;
  prepare_fd_contest(dir);
  dir.write("radio.fd", "rig=server\nrig_host=127.0.0.1\nrig_port=" + std::to_string(port) + "\n");
  const std::string d = dir.path();
  auto script = [d](HeadlessConsole& con) {
    con.type("y");
    // 7040000 Hz has to show as 7040 (kHz) with band 40, and LSB as its class PH.
    radio_test::note_when(con, d, "seen", 1000, [&con] {
      return cells(con, kFdFreqRow, kFdYoursCol, 8) == "7040    " &&
             cells(con, kFdBandRow, kFdYoursCol, 6) == "40    " &&
             cells(con, kFdModeRow, kFdYoursCol, 3) == "PH " && cells(con, 0, 13, 6) == "Rig:OK";
    });
    // The band is passed empty, so the values checked in the log cannot come from these keys.
    FdKeys().contact("K1ABC", "2A", "CT", "").feed(con);
    FdKeys().quit().feed(con);
  };
  ScenarioResult r = run_fd(dir, FdKeys(), script);
  // Ended before the checks, because a failing ASSERT below returns from the test at once.
  radio_test::end_program(server);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_TRUE(dir.exists("seen")) << r.screen_text();
  const std::vector<FdRow> rows = dump_fd_log(dir);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].frequency(), "7040    ");
  EXPECT_EQ(rows[0].band(), "40    ");
  EXPECT_EQ(rows[0].mode().substr(0, 2), "PH")
      << "the class of the rig's LSB, kept with the contact";
}

TEST(FieldDayCw, TheMessagesTakeTheClassAndSectionOfTheMineEntry) {
  radio_test::UdpListener daemon;
  ASSERT_GT(daemon.port(), 0);
  TempDir dir;
  prepare_fd_contest(dir);
  keep_fd_messages(dir);
  dir.write("radio.fd", "keyer=daemon\nkeyer_host=127.0.0.1\nkeyer_port=" +
                            std::to_string(daemon.port()) + "\nwpm=30\n");
  FdKeys keys;
  keys.text("y")
      .key("Esc")
      .text("O")
      .text("M")
      .text("W1AW")
      .key("Tab")
      .text("3A")
      .key("Tab")
      .text("CT")
      .key("Tab")
      .text("CW")
      .key("F2")
      .key("Enter")
      .key("Esc")
      .key("Esc")
      .key("F8")
      .text("K9XYZ")
      .key("#223")  // Ctrl+F2: the exchange
      .key("#217")  // Shift+F6: "AGN"
      .key("#225")  // Ctrl+F4: own call
      .key("Esc")   // stops them
      .key("Esc")   // the menu bar
      .key("Esc")
      .quit();
  ScenarioResult r = run_fd(dir, keys);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  // Kept as a string of its own: in one literal such as "\x1b230" the hex escape would swallow the
  // digits too.
  const std::string esc = "\x1b";
  // The 30 in the first item is the wpm of radio.fd; "K9XYZ 3A CT" joins the typed call to the
  // entry's class and section.
  const std::vector<std::string> want = {esc + "230", esc + "h1", "K9XYZ 3A CT", esc + "h2",
                                         "AGN",       esc + "h3", "W1AW",        esc + "4"};
  EXPECT_EQ(daemon.received(), want);
}

}  // namespace
