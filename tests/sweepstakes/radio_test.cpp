// Whole runs of Pellow-SS with the radio: against a real rig server (the rig control library's
// dummy rig) on a free loopback port, the rig's frequency, band and mode in a new contact's
// form, F3 storing them, a typed frequency tuning the rig and winning until the next clean
// form, the server stopped and started again while logging; against a UDP listener of the test
// standing in for the CW daemon, the exact requests of the messages with their fields, Esc
// stopping a message before it opens the menu, a second message waiting, and the speed keys;
// the Radio and CW Keyer dialogues writing their files; damaged and hostile settings files.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ports.h"
#include "radio/rig_link.h"
#include "radio_support.h"
#include "ss_support.h"

namespace {

constexpr int kModeRow = 14;
constexpr int kTitleRow = 0;
constexpr int kRigMarkCol = 13;
constexpr int kSpeedMarkCol = 20;

// Code of get_key for Ctrl+F1 ... Ctrl+F8 and Shift+F1 ... Shift+F8, and Alt+= / Alt+-.
int ctrl_f(int n) {
  return 0x5E + 128 + n - 1;
}
int shift_f(int n) {
  return 0x54 + 128 + n - 1;
}
constexpr int kAltEquals = 0x83;

std::string cells(const HeadlessConsole& con, int row, int col, int width) {
  return con.row_text(row).substr(static_cast<std::size_t>(col), static_cast<std::size_t>(width));
}

using radio_test::note_when;
using radio_test::pause_ms;
using radio_test::run_now;
using radio_test::start_rig_server;

// Messages stay until a key is pressed.
void keep_messages_of(const TempDir& dir) {
  dir.write("pelss.opt", options_bytes(5, 0.0, 0.0));
}

class RigRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!radio::rig_available()) GTEST_SKIP() << "built without the rig control library";
    if (!radio_test::rig_tools_installed())
      GTEST_SKIP() << "rigctld and rigctl (Debian libhamlib-utils) are not installed";
    port_ = free_loopback_port();
    ASSERT_GT(port_, 0);
    server_ = start_rig_server(port_);
    ASSERT_GT(server_, 0) << "the rig server did not start";
    prepare_contest(dir_);
    dir_.write("radio.ss",
               "rig=server\nrig_host=127.0.0.1\nrig_port=" + std::to_string(port_) + "\n");
  }
  void TearDown() override {
    radio_test::end_program(server_);
    const std::string later = dir_.read("server2.pid");
    if (!later.empty()) ::kill(std::stoi(later), SIGTERM);
  }
  bool rigctl(std::vector<std::string> command, std::string* out = nullptr) const {
    return radio_test::rigctl(port_, std::move(command), out);
  }

  TempDir dir_;
  int port_ = 0;
  pid_t server_ = -1;
};

// The form's Freq, Band and Mode cells.
std::string freq_of(const HeadlessConsole& con) {
  return cells(con, kFreqRow, kYoursCol, 7);
}
std::string band_of(const HeadlessConsole& con) {
  return cells(con, kBandRow, kYoursCol, 3);
}

TEST_F(RigRun, TheRigFillsANewContactAndF3StoresItsValues) {
  ASSERT_TRUE(rigctl({"F", "14035000", "M", "CW", "500"}));
  const std::string d = dir_.path();
  const int port = port_;
  auto script = [d, port](HeadlessConsole& con) {
    con.type("y");
    note_when(con, d, "seen_20", 1000, [&con] {
      return freq_of(con) == "14035  " && band_of(con) == "20 " &&
             cells(con, kModeRow, kYoursCol, 2) == "CW";
    });
    run_now(con, [port] { radio_test::rigctl(port, {"F", "7030000"}); });
    note_when(con, d, "seen_40", 1000,
              [&con] { return freq_of(con) == "7030   " && band_of(con) == "40 "; });
    Keys().contact("K1ABC", "12", "A", "99", "CT", "", "", "", "F9").feed(con);
    // A frequency typed and left tunes the rig; the band follows it; the rig moved by hand
    // afterwards changes neither until the next clean form.
    Keys()
        .text("W2XYZ")
        .key("Tab")
        .text("13")
        .key("Tab")
        .text("A")
        .text("99")
        .text("CT")
        .key("Tab")
        .key("Tab")
        .text("14250")
        .key("Tab")
        .feed(con);
    note_when(con, d, "tuned", 3000, [port] {
      std::string f;
      return radio_test::rigctl(port, {"f"}, &f) && f == "14250000\n";
    });
    note_when(con, d, "band_followed", 1000, [&con] { return band_of(con) == "20 "; });
    run_now(con, [port] { radio_test::rigctl(port, {"F", "21025000"}); });
    pause_ms(con, 800);
    note_when(con, d, "typed_kept", 1,
              [&con] { return freq_of(con) == "14250  " && band_of(con) == "20 "; });
    con.press("F3");
    con.press("F9");
    note_when(con, d, "clean_again", 1000,
              [&con] { return freq_of(con) == "21025  " && band_of(con) == "15 "; });
    Keys().quit().feed(con);
  };
  ScenarioResult r = run_ss(dir_, Keys(), script);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  for (const char* seen :
       {"seen_20", "seen_40", "tuned", "band_followed", "typed_kept", "clean_again"})
    EXPECT_TRUE(dir_.exists(seen)) << seen << "\n" << r.screen_text();
  EXPECT_NE(dir_.read("seen_20").find("Rig:OK"), std::string::npos) << dir_.read("seen_20");
  const std::vector<LogRow> rows = entry_order(dump_log(dir_));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].call(), "K1ABC       ");
  EXPECT_EQ(rows[0].fields[8], "7030   ");
  EXPECT_EQ(rows[0].fields[7], "40 ");
  EXPECT_EQ(rows[1].call(), "W2XYZ       ");
  EXPECT_EQ(rows[1].fields[8], "14250  ");
  EXPECT_EQ(rows[1].fields[7], "20 ");
}

TEST_F(RigRun, AServerThatStopsIsMarkedTypedValuesAreUsedAndItIsTakenUpAgain) {
  ASSERT_TRUE(rigctl({"F", "3550000", "M", "CW", "500"}));
  const std::string d = dir_.path();
  const int port = port_;
  const pid_t server = server_;
  auto script = [d, port, server](HeadlessConsole& con) {
    con.type("y");
    note_when(con, d, "up", 2000,
              [&con] { return cells(con, kTitleRow, kRigMarkCol, 6) == "Rig:OK"; });
    run_now(con, [server] { ::kill(server, SIGTERM); });
    note_when(con, d, "down", 5000,
              [&con] { return cells(con, kTitleRow, kRigMarkCol, 6) == "Rig:--"; });
    // Logged while the rig is away: the values typed.
    Keys().contact("K3LR", "7", "B", "88", "WPA", "", "3555", "80", "F9").feed(con);
    run_now(con, [d, port] {
      const pid_t again = start_rig_server(port);
      std::ofstream(d + "/server2.pid") << again;
      radio_test::rigctl(port, {"F", "14035000", "M", "CW", "500"});
    });
    note_when(con, d, "back", 10000,
              [&con] { return cells(con, kTitleRow, kRigMarkCol, 6) == "Rig:OK"; });
    note_when(con, d, "follows", 2000, [&con] { return freq_of(con) == "14035  "; });
    Keys().quit().feed(con);
  };
  ScenarioResult r = run_ss(dir_, Keys(), script);
  server_ = -1;  // ended by the run; reaped here
  ::waitpid(server, nullptr, 0);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  for (const char* seen : {"up", "down", "back", "follows"})
    EXPECT_TRUE(dir_.exists(seen)) << seen << "\n" << r.screen_text();
  const std::vector<LogRow> rows = dump_log(dir_);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].fields[8], "3555   ");
  EXPECT_EQ(rows[0].fields[7], "80 ");
}

TEST_F(RigRun, TheRadioDialogueWritesItsFileAndStartsTheLink) {
  dir_.write("radio.ss", "");  // nothing set up yet
  ASSERT_TRUE(rigctl({"F", "21200000", "M", "USB", "2400"}));
  const std::string d = dir_.path();
  auto pad = [](std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
  };
  const std::string server = pad("127.0.0.1:" + std::to_string(port_), 36);
  auto script = [d, server, pad](HeadlessConsole& con) {
    con.type("y");
    Keys()
        .key("Esc")
        .text("O")
        .text("R")  // " Radio "
        .text("SERVER")
        .key("Tab")
        .key("Tab")
        .key("Tab")
        .text(server)
        .text("DAEMON")
        .text(pad("127.0.0.1:6799", 36))
        .key("F2")
        .feed(con);
    note_when(con, d, "saved", 1, [&con] {
      return con.screen_text().find("Radio settings saved.") != std::string::npos;
    });
    Keys().key("Enter").key("Esc").feed(con);
    note_when(con, d, "phone", 2000, [&con] {
      return cells(con, kTitleRow, kRigMarkCol, 6) == "Rig:OK" && freq_of(con) == "21200  " &&
             band_of(con) == "15 " && cells(con, kModeRow, kYoursCol, 2) == "PH";
    });
    // A bad value is refused with its message and nothing is written.
    Keys().key("Esc").text("O").text("R").text("MAYBE ").key("F2").feed(con);
    note_when(con, d, "refused", 1, [&con] {
      return con.screen_text().find("Rig: OFF, MODEL or SERVER.") != std::string::npos;
    });
    Keys().key("Enter").key("Esc").key("Esc").quit().feed(con);
  };
  keep_messages_of(dir_);
  ScenarioResult r = run_ss(dir_, Keys(), script);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  for (const char* seen : {"saved", "phone", "refused"})
    EXPECT_TRUE(dir_.exists(seen)) << seen << "\n" << r.screen_text();
  EXPECT_EQ(dir_.read("radio.ss"),
            "# Radio settings of this contest directory (Options, Radio)\n"
            "rig=server\nmodel=0\ndevice=\nbaud=0\nrig_host=127.0.0.1\nrig_port=" +
                std::to_string(port_) +
                "\nkeyer=daemon\nkeyer_host=127.0.0.1\nkeyer_port=6799\nwpm=24\n");
}

// A UDP listener standing in for the CW daemon.
using Listener = radio_test::UdpListener;

// From QSO entry: a mine entry W1AW A 99 CT added, back in QSO entry with it.
Keys with_mine_entry() {
  return Keys()
      .key("Esc")
      .text("O")
      .text("M")
      .text("W1AW")
      .key("Tab")
      .text("A")
      .text("99")
      .text("CT")
      .key("Tab")
      .text("1")
      .text("CW")
      .key("F2")
      .key("Enter")
      .key("Esc")
      .key("Esc")
      .key("F8");
}

TEST(CwKeys, EachMessageGoesOutWithItsFieldsEscStopsItAndTheSpeedKeysSetIt) {
  Listener daemon;
  ASSERT_GT(daemon.port(), 0);
  TempDir dir;
  prepare_contest(dir);
  keep_messages_of(dir);
  dir.write("radio.ss", "keyer=daemon\nkeyer_host=127.0.0.1\nkeyer_port=" +
                            std::to_string(daemon.port()) + "\nwpm=24\n");
  const std::string d = dir.path();
  auto script = [d](HeadlessConsole& con) {
    con.type("y");
    with_mine_entry().text("K1ABC").feed(con);
    con.press_code(ctrl_f(2));   // the exchange
    con.press("Esc");            // stops it; the form stays
    con.press_code(shift_f(4));  // own call, from a terminal that sends Shift+F4
    con.type("Z");
    con.press_code(kAltEquals);
    con.press_code(ctrl_f(1));
    con.press_code(ctrl_f(3));  // waits for the first
    note_when(con, d, "sending", 1, [&con] {
      // The speed shown, bright on red while a message is sent.
      // The bottom row names the keys of a message being sent.
      return cells(con, kTitleRow, kSpeedMarkCol, 4) == "CW26" &&
             con.attr_at(kSpeedMarkCol, kTitleRow) == 0x4E &&
             con.row_text(24).find("Esc-StopCW") != std::string::npos;
    });
    con.press("Esc");  // both stopped
    note_when(con, d, "stopped", 1, [&con] {
      return con.attr_at(kSpeedMarkCol, kTitleRow) == 11 &&
             con.row_text(24).find("F4-Edit") != std::string::npos;
    });
    con.press("Esc");  // nothing is sent now: the menu bar
    Keys().key("Esc").quit().feed(con);
  };
  ScenarioResult r = run_ss(dir, Keys(), script);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_TRUE(dir.exists("sending")) << r.screen_text();
  EXPECT_TRUE(dir.exists("stopped")) << r.screen_text();
  const std::string esc = "\x1b";
  const std::vector<std::string> want = {
      esc + "224", esc + "h1", "K1ABC 1 A W1AW 99 CT", esc + "4",  esc + "h2", "W1AW",
      esc + "226", esc + "h3", "CQ SS W1AW W1AW",      esc + "h4", "TU W1AW",  esc + "4",
  };
  EXPECT_EQ(daemon.received(), want);
  // Esc while sending never left the form: the Z went on after the call.
  const std::vector<LogRow> none = dump_log(dir);
  EXPECT_TRUE(none.empty());
  EXPECT_NE(dir.read("sending").find("K1ABCZ"), std::string::npos) << dir.read("sending");
  // The speed is kept for the next run.
  EXPECT_NE(dir.read("radio.ss").find("\nwpm=26\n"), std::string::npos) << dir.read("radio.ss");
}

TEST(CwKeys, TheRealDaemonSendsTheMessageAndTheMarkFollowsItsAnswer) {
  if (!radio_test::on_path("cwdaemon")) GTEST_SKIP() << "cwdaemon is not installed";
  const int port = free_loopback_port();
  const radio_test::Started daemon({radio_test::find_program("cwdaemon"), "-n", "-d", "null", "-x",
                                    "n", "-p", std::to_string(port), "-y", "n"});
  ASSERT_GT(daemon.pid(), 0);
  radio_test::within(1000, [] { return false; });  // the daemon comes up
  TempDir dir;
  prepare_contest(dir);
  dir.write("radio.ss", "keyer=daemon\nkeyer_host=127.0.0.1\nkeyer_port=" + std::to_string(port) +
                            "\nwpm=40\n");
  const std::string d = dir.path();
  auto script = [d](HeadlessConsole& con) {
    con.type("y");
    con.press_code(shift_f(5));  // "?": 300 ms at 40 wpm
    note_when(con, d, "sending", 1,
              [&con] { return con.attr_at(kSpeedMarkCol, kTitleRow) == 0x4E; });
    // Long before a message without an answer counts as sent (its time and three seconds).
    note_when(con, d, "answered", 2500,
              [&con] { return con.attr_at(kSpeedMarkCol, kTitleRow) == 11; });
    Keys().quit().feed(con);
  };
  ScenarioResult r = run_ss(dir, Keys(), script);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_TRUE(dir.exists("sending")) << r.screen_text();
  EXPECT_TRUE(dir.exists("answered")) << r.screen_text();
}

TEST(CwKeys, TheCwKeyerDialogueKeepsTheMessagesAndRefusesAnUnknownField) {
  TempDir dir;
  prepare_contest(dir);
  keep_messages_of(dir);
  auto pad = [](std::string s) {
    s.resize(60, ' ');
    return s;
  };
  const std::string d = dir.path();
  auto script = [d, pad](HeadlessConsole& con) {
    Keys().text("y").key("Esc").text("O").text("K").text(pad("CQ TEST $FOO")).key("F2").feed(con);
    note_when(con, d, "refused", 1,
              [&con] { return con.screen_text().find("F1: no field $FOO.") != std::string::npos; });
    Keys()
        .key("Enter")  // the form again from F1
        .text(pad("CQ TEST $MYCALL $MYCALL TEST"))
        .text(pad("$CALL 5NN $SECT"))
        .key("F2")
        .feed(con);
    note_when(con, d, "saved", 1,
              [&con] { return con.screen_text().find("CW messages saved.") != std::string::npos; });
    Keys().key("Enter").key("Esc").feed(con);
  };
  ScenarioResult r = run_ss(dir, Keys(), script);
  EXPECT_TRUE(dir.exists("refused")) << r.screen_text();
  EXPECT_TRUE(dir.exists("saved")) << r.screen_text();
  EXPECT_EQ(dir.read("cwmsg.ss"),
            "# CW messages of Ctrl+F1 ... Ctrl+F8 (Options, CW Keyer)\n"
            "F1=CQ TEST $MYCALL $MYCALL TEST\n"
            "F2=$CALL 5NN $SECT\n"
            "F3=TU $MYCALL\n"
            "F4=$MYCALL\n"
            "F5=?\n"
            "F6=AGN\n"
            "F7=$CALL\n"
            "F8=NR $NR $NR\n");
}

TEST(VoiceMessages, AFileNameIsPlayedInTurnAndEscStopsIt) {
  // A player of the test: it notes what it was given and plays for three seconds.
  TempDir bin;
  bin.write("aplay", "#!/bin/sh\necho \"$@\" >> \"$PLAYED\"\nexec sleep 3\n");
  ASSERT_EQ(::chmod(bin.file("aplay").c_str(), 0755), 0);
  TempDir dir;
  prepare_contest(dir);
  dir.write("cwmsg.ss", "F1=cq.wav\nF2=TU.WAV\nF3=gone.wav\n");
  dir.write("cq.wav", "RIFF");
  dir.write("TU.WAV", "RIFF");
  const std::string d = dir.path();
  const std::string played = dir.file("played.txt");
  auto script = [d, played](HeadlessConsole& con) {
    con.type("y");
    con.press_code(ctrl_f(1));
    con.press_code(ctrl_f(2));  // waits for the first
    note_when(con, d, "first", 2000, [&con, played] {
      std::ifstream in(played);
      std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      return all == "-q -- ./cq.wav\n" && con.row_text(24).find("Esc-StopCW") != std::string::npos;
    });
    pause_ms(con, 300);
    con.press("Esc");  // the first ends, the second is dropped
    note_when(con, d, "stopped", 2000,
              [&con] { return con.row_text(24).find("F4-Edit") != std::string::npos; });
    pause_ms(con, 300);
    con.press_code(ctrl_f(2));
    note_when(con, d, "second", 2000, [played] {
      std::ifstream in(played);
      std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      return all == "-q -- ./cq.wav\n-q -- ./TU.WAV\n";
    });
    con.press("Esc");
    con.press_code(ctrl_f(3));  // a file that is not there
    note_when(con, d, "missing", 1, [&con] {
      return con.screen_text().find("WAV file not found.") != std::string::npos;
    });
    Keys().key("Enter").quit().feed(con);
  };
  keep_messages_of(dir);
  const std::string path = bin.path() + ":" + std::getenv("PATH");
  ScenarioResult r = run_ss_with(dir, Keys(), script, [path, played] {
    ::setenv("PATH", path.c_str(), 1);
    ::setenv("PLAYED", played.c_str(), 1);
  });
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  for (const char* seen : {"first", "stopped", "second", "missing"})
    EXPECT_TRUE(dir.exists(seen)) << seen << "\n" << r.screen_text();
  EXPECT_EQ(dir.read("played.txt"), "-q -- ./cq.wav\n-q -- ./TU.WAV\n");
}

TEST(RadioFiles, DamagedOrHostileSettingsAreToldAndTheProgramRunsOn) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> plant;
    const char* told;
  };
  const Case cases[] = {
      {"settings linked to an endless device",
       [](const TempDir& d) { ASSERT_EQ(::symlink("/dev/zero", d.file("radio.ss").c_str()), 0); },
       "Bad RADIO.SS: see Options."},
      {"settings as a pipe nobody writes",
       [](const TempDir& d) { ASSERT_EQ(::mkfifo(d.file("radio.ss").c_str(), 0644), 0); },
       "Bad RADIO.SS: see Options."},
      {"settings of garbage",
       [](const TempDir& d) { d.write("radio.ss", "rig=sideways\nrig_port=99999\n\x01\x02"); },
       "Bad RADIO.SS: see Options."},
      {"messages linked to an endless device",
       [](const TempDir& d) { ASSERT_EQ(::symlink("/dev/zero", d.file("cwmsg.ss").c_str()), 0); },
       "Bad CWMSG.SS: see Options."},
      {"messages of garbage", [](const TempDir& d) { d.write("cwmsg.ss", "F9=nine\nF1=\x01\n"); },
       "Bad CWMSG.SS: see Options."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_contest(dir);
    keep_messages_of(dir);
    c.plant(dir);
    // The message waits for a key at start-up: the script ends there.
    ScenarioResult told = run_ss(dir, Keys());
    EXPECT_TRUE(screen_has(told, c.told)) << told.screen_text();
    ScenarioResult r = run_ss(dir, Keys().key("Enter").text("y").quit());
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  }
}

}  // namespace
