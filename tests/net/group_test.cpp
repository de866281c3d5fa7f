// Stations of one Field Day group sharing their contacts through a broker the test starts on a
// free loopback port: the other station's duplicate on the same band, its own contacts kept
// apart, an erase heard by the group, the broker stopped and started again while both log, a
// station joining late, a station renamed, a broker that never comes, and hostile messages
// dropped and counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "fieldday/fd_band.h"
#include "fieldday/fd_review.h"
#include "log/log_files.h"
#include "net/group_log.h"
#include "net/net_hooks.h"
#include "net/net_settings.h"
#include "net/station_link.h"
#include "net_support.h"

namespace {

#define SKIP_WITHOUT_BROKER(broker) \
  if (!(broker).available()) GTEST_SKIP() << (broker).why_not();

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// A step that pauses until fieldnet.dat holds `n` contacts.
StationStep until_group_holds(long n, int seconds = 15) {
  return pause_until([n] { return net::group_count() == n; }, seconds);
}

// Writes the title row and the attribute of the connection mark into `path`.
StationStep title_row(const std::string& path) {
  return [path](HeadlessConsole& con) {
    con.wait_until(
        [path, &con] {
          std::ofstream(path) << con.row_text(0) << " "
                              << static_cast<int>(con.attr_at(net::kStatusColumn + 18, 0));
          return true;
        },
        1);
  };
}

// Logs a contact: F3, the key that closes the message box, F9 for a clean form.
FdKeys logged(const char* call, const char* exch, const char* sect, const char* band) {
  return FdKeys().contact(call, exch, sect, band, "", "", "").key("Space").key("F9");
}

// Erases the contact the form shows: F6 and its confirmation.
StationStep erase_shown() {
  return keys(FdKeys().key("F6").text("y"));
}

TEST(NetGroup, AnotherStationsContactIsADupeOnItsBandOnly) {
  TestBroker broker;
  SKIP_WITHOUT_BROKER(broker);
  TempDir a, b, shared;
  prepare_fd_contest(a);
  prepare_fd_contest(b);
  const std::string b_checked = shared.file("b_checked"), b_done = shared.file("b_done"),
                    refusal = shared.file("refusal"), a_title = shared.file("a_title");
  ScenarioRun run_a = start_station(
      a, broker.address(), "STN-A",
      {keys(FdKeys().contact("N0CALL", "3A", "CT", "20", "", "", "").key("Space")),
       wait_marker(b_checked), erase_shown(), keys(FdKeys().key("Space")), wait_marker(b_done),
       until_group_holds(2), title_row(a_title), keys(FdKeys().quit())});
  ScenarioRun run_b = start_station(
      b, broker.address(), "STN-B",
      {until_group_holds(1), keys(FdKeys().contact("N0CALL", "1D", "EMA", "20", "", "", "")),
       save_screen(refusal), keys(FdKeys().key("Space").key("F9")),
       keys(logged("N0CALL", "1D", "EMA", "40")), make_marker(b_checked), until_group_holds(0),
       keys(logged("N0CALL", "1D", "EMA", "20")), make_marker(b_done), keys(FdKeys().quit())});
  ScenarioResult ra = finish_scenario(run_a);
  ScenarioResult rb = finish_scenario(run_b);
  EXPECT_EQ(ra.exit_code, 0) << ra.screen_text() << ra.err;
  EXPECT_EQ(rb.exit_code, 0) << rb.screen_text() << rb.err;
  EXPECT_NE(slurp(refusal).find("Worked by STN-A on 20."), std::string::npos) << slurp(refusal);
  // The title row: the group's contacts (B's two, A's none) and the connection mark, green.
  EXPECT_NE(slurp(a_title).find("Group:     2  Net:on  10"), std::string::npos) << slurp(a_title);
  // B's own log holds what its operator logged, never A's contact.
  const auto b_rows = dump_fd_log(b);
  ASSERT_EQ(b_rows.size(), 2u);
  for (const FdRow& r : b_rows) EXPECT_EQ(r.exchange(), "1D ");
  EXPECT_EQ(sorted(own_lines(b)), (std::vector<std::string>{"N0CALL 20", "N0CALL 40"}));
  EXPECT_TRUE(dump_fd_log(a).empty()) << "A erased its contact";
  // A's erase cleared it from B's group file; B's contacts stand in A's.
  EXPECT_TRUE(dump_group_file(b).empty());
  EXPECT_EQ(sorted(dump_group_file(a)),
            (std::vector<std::string>{"N0CALL 20 STN-B", "N0CALL 40 STN-B"}));
}

// The group's check is the duplicate rule of the log: the same call on the same band and mode
// class. A's N0CALL on 20CW makes B's 20M CW a group duplicate, never B's 20SSB; the class
// travels with the contact (A's 40 by its rig in CW is one on B's 40 CW, not on B's 40 SSB).
TEST(NetGroup, AnotherStationsContactIsADupeOnItsBandAndModeClassOnly) {
  TestBroker broker;
  SKIP_WITHOUT_BROKER(broker);
  TempDir a, b, shared;
  prepare_fd_contest(a);
  prepare_fd_contest(b);
  const std::string a_done = shared.file("a_done"), on_20 = shared.file("on_20"),
                    on_40 = shared.file("on_40"), b_done = shared.file("b_done");
  // A's rig is in CW; B has none.
  const auto joined = fieldday::rig_mode_now;
  fieldday::rig_mode_now = [] { return "CW"; };
  ScenarioRun run_a = start_station(
      a, broker.address(), "STN-A",
      {keys(logged("N0CALL", "3A", "CT", "20CW")), keys(logged("W9XX", "3A", "CT", "40")),
       make_marker(a_done), wait_marker(b_done), keys(FdKeys().quit())});
  fieldday::rig_mode_now = joined;
  ScenarioRun run_b = start_station(
      b, broker.address(), "STN-B",
      {wait_marker(a_done), until_group_holds(2), keys(logged("N0CALL", "1D", "EMA", "20SSB")),
       keys(FdKeys().contact("N0CALL", "1D", "EMA", "20M CW", "", "", "")), save_screen(on_20),
       keys(FdKeys().key("Space").key("F9")), keys(logged("W9XX", "1D", "EMA", "40 SSB")),
       keys(FdKeys().contact("W9XX", "1D", "EMA", "40 CW", "", "", "")), save_screen(on_40),
       keys(FdKeys().key("Space").key("F9")), make_marker(b_done), keys(FdKeys().quit())});
  ScenarioResult ra = finish_scenario(run_a);
  ScenarioResult rb = finish_scenario(run_b);
  EXPECT_EQ(ra.exit_code, 0) << ra.screen_text() << ra.err;
  EXPECT_EQ(rb.exit_code, 0) << rb.screen_text() << rb.err;
  EXPECT_NE(slurp(on_20).find("Worked by STN-A on 20m CW."), std::string::npos) << slurp(on_20);
  EXPECT_NE(slurp(on_40).find("Worked by STN-A on 40m CW."), std::string::npos) << slurp(on_40);
  // B logged its two phone contacts only.
  const auto b_rows = dump_fd_log(b);
  ASSERT_EQ(b_rows.size(), 2u);
  for (const FdRow& r : b_rows) EXPECT_EQ(r.mode(), "PH");
  EXPECT_EQ(sorted(dump_group_file(b)),
            (std::vector<std::string>{"N0CALL 20CW STN-A", "W9XX 40 STN-A"}));
}

TEST(NetGroup, BothConvergeAfterTheBrokerWasDownAndALateStationGetsEverything) {
  TestBroker broker;
  SKIP_WITHOUT_BROKER(broker);
  TempDir a, b, c, shared;
  for (const TempDir* d : {&a, &b, &c}) prepare_fd_contest(*d);
  const std::string down = shared.file("down"), up = shared.file("up"),
                    a_logged = shared.file("a_logged"), b_logged = shared.file("b_logged"),
                    a_heard = shared.file("a_heard"), b_heard = shared.file("b_heard"),
                    b_converged = shared.file("b_converged");
  // Both log one contact with the broker up; while it is down A erases its first contact and
  // both log another; when it is up again both must hold each other's current log.
  ScenarioRun run_a =
      start_station(a, broker.address(), "A",
                    {keys(FdKeys().contact("K1AAA", "2A", "CT", "20", "", "", "").key("Space")),
                     until_group_holds(1), make_marker(a_heard), wait_marker(down), erase_shown(),
                     keys(FdKeys().key("Space").key("F9")), keys(logged("K1BBB", "2A", "CT", "40")),
                     make_marker(a_logged), wait_marker(up), until_group_holds(2, 40),
                     // A stays on the air until B has seen the broker's old copy of K1AAA cleared.
                     wait_marker(b_converged, 40), keys(FdKeys().quit())});
  ScenarioRun run_b = start_station(
      b, broker.address(), "B",
      {keys(logged("W2CCC", "2A", "CT", "20")), until_group_holds(1), make_marker(b_heard),
       wait_marker(down), keys(logged("W2DDD", "2A", "CT", "40")), make_marker(b_logged),
       wait_marker(up),
       pause_until(
           [] {
             const auto all = net::group_contacts();
             return all.size() == 1 && std::string(all[0].call, 5) == "K1BBB";
           },
           40),
       make_marker(b_converged), keys(FdKeys().quit())});
  // Both have heard each other's first contact: take the broker down, and up again when
  // both have done their work.
  for (int i = 0; i < 300 && !(std::ifstream(a_heard) && std::ifstream(b_heard)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  broker.stop();
  std::ofstream(down) << "1";
  for (int i = 0; i < 600 && !(std::ifstream(a_logged) && std::ifstream(b_logged)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(broker.start());
  std::ofstream(up) << "1";
  ScenarioResult ra = finish_scenario(run_a);
  ScenarioResult rb = finish_scenario(run_b);
  EXPECT_EQ(ra.exit_code, 0) << ra.screen_text();
  EXPECT_EQ(rb.exit_code, 0) << rb.screen_text();
  EXPECT_EQ(sorted(own_lines(a)), (std::vector<std::string>{"K1BBB 40"}));
  EXPECT_EQ(sorted(own_lines(b)), (std::vector<std::string>{"W2CCC 20", "W2DDD 40"}));
  EXPECT_EQ(sorted(dump_group_file(a)), (std::vector<std::string>{"W2CCC 20 B", "W2DDD 40 B"}));
  EXPECT_EQ(sorted(dump_group_file(b)), (std::vector<std::string>{"K1BBB 40 A"}))
      << "the contact A erased while the broker was down is gone";

  // A third station joins after both have quit: the broker holds the current logs of both.
  ScenarioResult rc =
      run_station(c, broker.address(), "C", {until_group_holds(3, 20), keys(FdKeys().quit())});
  EXPECT_EQ(rc.exit_code, 0) << rc.screen_text();
  EXPECT_EQ(sorted(dump_group_file(c)),
            (std::vector<std::string>{"K1BBB 40 A", "W2CCC 20 B", "W2DDD 40 B"}));
  EXPECT_TRUE(dump_fd_log(c).empty());
}

// A station whose network was off turns it on in the middle of its run, with a contact shown:
// the link then holds the contacts logged before (it sends them at each connection), and the
// contact shown is still the one F6 erases.
TEST(NetGroup, TurnedOnMidRunTheLinkHoldsTheEarlierContactsAndTheShownOneStays) {
  TestBroker broker;
  SKIP_WITHOUT_BROKER(broker);
  TempDir a, shared;
  prepare_fd_contest(a);
  write_fd_log(a, 3);  // K0ZZ, K7919ZZ, K15838ZZ, one second apart
  a.write("pelfd.opt", fd_options_bytes(5, 0, 0, 0.0));  // messages wait for a key
  const std::string shown = shared.file("shown"), held = shared.file("held");
  const std::string port = std::to_string(broker.port());
  ScenarioResult r = run_scenario(
      a.path(),
      [&](HeadlessConsole& con) {
        unsetenv(net::kNetSwitchVariable);
        unsetenv(net::kStationSwitchVariable);
        con.script({"y", "PgUp", "PgUp"});  // the second contact of the browse order
        save_screen(shown)(con);
        con.script({"Esc", "O", "N", "Del", "Del", "Del"});
        con.type("ON");
        con.script({"Tab", "127.0.0.1", "Tab", "Del", "Del", "Del", "Del", "Del"});
        con.type(port);
        con.script({"Tab", "Del", "Del", "Del", "Del", "Del", "Del", "Del", "Del", "A", "F2"});
        con.script({"Space"});
        pause_until([held] {
          if (!net::link_connected() || net::own_count() != 3) return false;
          std::ofstream(held) << "1";  // only once the link holds all three
          return true;
        })(con);
        con.script({"Esc", "F6", "y"});  // the menu closed, back in the form
        con.script({"Space", "Alt+X"});
        con.type("y");
      },
      fd_program);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_TRUE(std::ifstream(held).good()) << "the link did not hold the earlier contacts";
  const std::string screen = slurp(shown);
  const std::string call_row = screen.substr(static_cast<std::size_t>(kFdCallRow) * 81, 80);
  std::vector<std::string> left = {"K0ZZ 20", "K7919ZZ 20", "K15838ZZ 20"};
  const auto it = std::find_if(left.begin(), left.end(), [&](const std::string& line) {
    return call_row.find(line.substr(0, line.find(' ')) + " ") != std::string::npos;
  });
  ASSERT_NE(it, left.end()) << screen;
  left.erase(it);
  EXPECT_EQ(sorted(own_lines(a)), sorted(left)) << "F6 erased another contact than the one shown";
}

TEST(NetGroup, ARenamedStationsContactsStandOnceUnderItsNewName) {
  TestBroker broker;
  SKIP_WITHOUT_BROKER(broker);
  TempDir a, b, shared;
  prepare_fd_contest(a);
  prepare_fd_contest(b);
  const std::string renamed = shared.file("renamed"), seen = shared.file("seen");
  // Options, Network: Tab to the Station field, the new name, F2, the box closed.
  ScenarioRun run_a = start_station(a, broker.address(), "A",
                                    {keys(logged("N0CALL", "2A", "CT", "20")),
                                     keys(FdKeys()
                                              .key("Esc")
                                              .text("O")  // Options
                                              .text("N")  // Network
                                              .key("Tab")
                                              .key("Tab")
                                              .key("Tab")
                                              .text("A2")
                                              .key("Del")
                                              .key("Del")
                                              .key("Del")
                                              .key("Del")
                                              .key("Del")
                                              .key("Del")
                                              .key("F2")
                                              .key("Space")),
                                     make_marker(renamed), keys(FdKeys().quit())});
  ScenarioRun run_b =
      start_station(b, broker.address(), "B",
                    {until_group_holds(1), wait_marker(renamed),
                     pause_until(
                         [] {
                           const auto all = net::group_contacts();
                           return all.size() == 1 && std::string(all[0].station) == "A2      ";
                         },
                         10),
                     keys(FdKeys().quit())});
  ScenarioResult ra = finish_scenario(run_a);
  ScenarioResult rb = finish_scenario(run_b);
  EXPECT_EQ(ra.exit_code, 0) << ra.screen_text();
  EXPECT_EQ(rb.exit_code, 0) << rb.screen_text();
  EXPECT_EQ(dump_group_file(b), (std::vector<std::string>{"N0CALL 20 A2"}));
}

TEST(NetGroup, ABrokerDownForTheWholeContestCostsOnlyTheSharedDupes) {
  TestBroker broker;  // started only to have a port nothing listens on once it is stopped
  SKIP_WITHOUT_BROKER(broker);
  const std::string address = broker.address();
  broker.stop();
  TempDir a, shared;
  prepare_fd_contest(a);
  const std::string title = shared.file("title");
  ScenarioResult r = run_station(
      a, address, "A",
      {keys(logged("N0CALL", "2A", "CT", "20")), keys(logged("N0CALL", "2A", "CT", "40")),
       keys(FdKeys().contact("N0CALL", "2A", "CT", "20", "", "", "")), keys(FdKeys().key("Space")),
       title_row(title), keys(FdKeys().quit())});
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(fd_beeps_of(r, 700), 1) << "the own log's duplicate rule still holds";
  EXPECT_EQ(sorted(own_lines(a)), (std::vector<std::string>{"N0CALL 20", "N0CALL 40"}));
  EXPECT_NE(slurp(title).find("unreachable   Net:--  12"), std::string::npos) << slurp(title);
}

#ifdef PELLOW_TEST_PUBLISHER
TEST(NetGroup, HostileMessagesAreDroppedAndCounted) {
  TestBroker broker;
  SKIP_WITHOUT_BROKER(broker);
  TempDir b, shared;
  prepare_fd_contest(b);
  const std::string good =
      "PFD 1\ncall=N0CALL\nsect=CT\ntime=Sat Jun 27 18:04:11 2026\nday=0000000000100010110110010\n"
      "exch=2A\nfreq=\nband=20\noper=\nmark=\n";
  const std::string key = "Sat_Jun_27_18:04:11_2026";
  std::string bad_version = good;
  bad_version.replace(0, 5, "PFD 9");
  std::string bad_field = good;
  bad_field.replace(bad_field.find("band=20"), 7, "band=\x01\x02");
  ASSERT_TRUE(
      publish_raw(broker.port(), {
                                     {"pellow/fd/W1AW/EVIL/" + key, bad_version},
                                     {"pellow/fd/W1AW/HUGE/" + key, std::string(1 << 20, 'Z')},
                                     {"pellow/fd/W1AW/BAD/" + key, bad_field},
                                     {"pellow/fd/K9XYZ/OTHER/" + key, good},
                                     {"pellow/fd/W1AW/STN-B/" + key, good},
                                     {"pellow/fd/W1AW/GOOD/" + key, good},
                                 }));
  const std::string counts = shared.file("counts");
  ScenarioResult r = run_station(
      b, broker.address(), "STN-B",
      {until_group_holds(1), pause_until([] { return net::net_dropped_count() >= 4; }, 5),
       pause_until(
           [counts] {
             std::ofstream(counts)
                 << net::net_dropped_count() << " " << net::net_refused(net::Refusal::bad_version)
                 << " " << net::net_refused(net::Refusal::too_long) << " "
                 << net::net_refused(net::Refusal::bad_field) << " "
                 << net::net_refused(net::Refusal::own_station);
             return true;
           },
           1),
       keys(FdKeys().quit())});
  EXPECT_EQ(r.exit_code, 0) << r.screen_text() << r.err;
  // The other contest's message never arrives (another subscription); the rest are refused.
  EXPECT_EQ(slurp(counts), "4 1 1 1 1");
  EXPECT_EQ(dump_group_file(b), (std::vector<std::string>{"N0CALL 20 GOOD"}));
  EXPECT_TRUE(dump_fd_log(b).empty());
}
#endif

}  // namespace
