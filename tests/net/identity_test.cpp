// Who may write what in a Field Day group: a station name that another connected station
// already uses, the reasons a station is off the network as the title row and the Network
// dialogue give them, a group duplicate logged anyway, a broker with one user per station and
// the shipped ACL, own topics written by another client, the group view rebuilt from the
// broker, and a contact logged just before quitting.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "net/group_log.h"
#include "net/net_hooks.h"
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

FdKeys logged(const char* call, const char* band) {
  return FdKeys().contact(call, "2A", "CT", band, "", "", "").key("Space").key("F9");
}

StationStep until_connected(int seconds = 15) {
  return pause_until([] { return net::net_active() && net::group_is_open(); }, seconds);
}

// Writes the title row into `path` when the script comes there.
StationStep save_title(const std::string& path) {
  return [path](HeadlessConsole& con) {
    con.wait_until(
        [path, &con] {
          std::ofstream(path) << con.row_text(0);
          return true;
        },
        1);
  };
}

// A box the network shows by itself (while the program waits for a key) saved into `path`
// and closed with Space: the box takes the keys of the script that follow the pause.
std::vector<StationStep> box_shown(const std::string& path, int seconds = 15) {
  return {pause_until([path] { return ::access(path.c_str(), F_OK) == 0; }, seconds),
          save_screen(path), keys(FdKeys().key("Space"))};
}

// The title row's 20 cells of the group line.
std::string group_line(const std::string& screen) {
  return screen.substr(net::kStatusColumn, net::kStatusCells);
}

// The Network dialogue opened from QSO entry, its screen saved, closed with Esc.
std::vector<StationStep> dialogue_screen(const std::string& path) {
  return {keys(FdKeys().key("Esc").text("O").text("N")), save_screen(path),
          keys(FdKeys().key("Esc").key("Esc"))};
}

// A station that keeps the name of one already connected says so, stays off the network and
// clears nothing of the first one's: a third station still finds the first one's contact.
TEST(NetIdentity, ASecondStationOfTheSameNameStaysOffAndClearsNothing) {
  TestBroker broker;
  SKIP_WITHOUT_BROKER(broker);
  TempDir first, second, third, shared;
  for (const TempDir* d : {&first, &second, &third}) prepare_fd_contest(*d);
  const std::string first_on = shared.file("first_on"), second_done = shared.file("second_done"),
                    second_screen = shared.file("second_screen"),
                    second_title = shared.file("second_title");
  ScenarioRun run_first =
      start_station(first, broker.address(), "STN2",
                    {keys(logged("K1AAA", "20")), until_screen_shows("Net:on"),
                     make_marker(first_on), wait_marker(second_done, 40), keys(FdKeys().quit())});
  ASSERT_TRUE(wait_for_file(first_on));
  // The second logs a contact of its own while off the network; it never reaches the group.
  std::vector<StationStep> second_steps = box_shown(second_screen);
  for (const StationStep& s :
       {keys(logged("W9ZZZ", "40")), pause_until([] { return false; }, 2), save_title(second_title),
        make_marker(second_done), keys(FdKeys().quit())})
    second_steps.push_back(s);
  ScenarioRun run_second = start_station(second, broker.address(), "STN2", second_steps);
  ScenarioResult r2 = finish_scenario(run_second);
  ScenarioResult r1 = finish_scenario(run_first);
  EXPECT_EQ(r1.exit_code, 0) << r1.screen_text();
  EXPECT_EQ(r2.exit_code, 0) << r2.screen_text();
  EXPECT_NE(slurp(second_screen).find("Station name STN2 is in use."), std::string::npos)
      << slurp(second_screen);
  EXPECT_EQ(group_line(slurp(second_title)), "name in use   Net:--") << slurp(second_title);
  EXPECT_EQ(own_lines(second), (std::vector<std::string>{"W9ZZZ 40"}));
  EXPECT_TRUE(dump_group_file(second).empty()) << "off the network: nothing taken in";

  ScenarioResult r3 =
      run_station(third, broker.address(), "STN3",
                  {until_connected(), pause_until([] { return false; }, 3), keys(FdKeys().quit())});
  EXPECT_EQ(r3.exit_code, 0) << r3.screen_text();
  EXPECT_EQ(dump_group_file(third), (std::vector<std::string>{"K1AAA 20 STN2"}))
      << "the first station's contact stands, the second's never went out";
}

// Why a station is off the network: the title row's group line and the dialogue's state.
TEST(NetIdentity, TheTitleRowAndTheDialogueSayWhyAStationIsOff) {
  TestBroker open_broker;
  SKIP_WITHOUT_BROKER(open_broker);
  TestBroker login_broker(BrokerLogins{{{"A", "pa"}, {"B", "pb"}}, true});
  ASSERT_TRUE(login_broker.available()) << login_broker.why_not();
  TestBroker gone;
  const std::string gone_address = gone.address();
  gone.stop();
  struct Case {
    const char* what;
    std::string address;
    std::string station;
    std::string net_fd;  // lines of net.fd beside the switches
    const char* line;    // the title row's group line
    const char* state;   // the dialogue's state
    const char* box;     // the box shown when it happens, or nullptr
  };
  const Case cases[] = {
      {"wrong password", login_broker.address(), "A", "user=A\npassword=wrong\n",
       "login refused Net:--", "State: refused: user or password", nullptr},
      {"no broker", gone_address, "A", "", "unreachable   Net:--", "State: broker not reachable",
       nullptr},
      {"TLS to a plain listener", open_broker.address(), "A", "cafile=ca.pem\n",
       "TLS failed    Net:--", "State: TLS failed (certificate, CA, host)", nullptr},
      {"user is not the station", login_broker.address(), "D", "user=B\npassword=pb\n",
       "not allowed   Net:--", "State: writes refused: user not D", "Broker: user is not station"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir, shared;
    prepare_fd_contest(dir);
    dir.write("net.fd", c.net_fd);
    dir.write("ca.pem", slurp(fixture_path("net/ca.pem")));
    const std::string title = shared.file("title"), dialogue = shared.file("dialogue");
    std::vector<StationStep> steps;
    const std::string box = shared.file("box");
    if (c.box)
      for (const StationStep& s : box_shown(box)) steps.push_back(s);
    steps.push_back(until_screen_shows(c.line, 10));
    steps.push_back(save_title(title));
    for (const StationStep& s : dialogue_screen(dialogue)) steps.push_back(s);
    steps.push_back(keys(FdKeys().quit()));
    ScenarioResult r = run_station(dir, c.address, c.station, steps);
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_EQ(group_line(slurp(title)), c.line) << slurp(title);
    EXPECT_NE(slurp(dialogue).find(c.state), std::string::npos) << slurp(dialogue);
    if (c.box) {
      EXPECT_NE(slurp(box).find(c.box), std::string::npos) << slurp(box);
    }
  }
}

// F3 again right after the "Worked by" box logs the group duplicate: as the key that closes the
// box, or as the next F3 with the form unchanged. A form cleared in between asks again, and
// the station's own duplicate stays refused however often F3 comes.
TEST(NetIdentity, AGroupDuplicateIsLoggedWithTheSecondF3AndALocalOneNever) {
  TestBroker broker;
  SKIP_WITHOUT_BROKER(broker);
  TempDir a, b, shared;
  prepare_fd_contest(a);
  prepare_fd_contest(b);
  const std::string a_done = shared.file("a_done"), b_done = shared.file("b_done"),
                    box = shared.file("box");
  ScenarioRun run_a = start_station(
      a, broker.address(), "A",
      {keys(logged("N0CALL", "20")), keys(logged("W1XX", "20")), keys(logged("K2YY", "20")),
       make_marker(a_done), wait_marker(b_done, 60), keys(FdKeys().quit())});
  ScenarioRun run_b = start_station(
      b, broker.address(), "B",
      {wait_marker(a_done), pause_until([] { return net::group_count() == 3; }),
       // The box, closed by F3: logged.
       keys(FdKeys().contact("N0CALL", "1D", "EMA", "20", "", "", "")), save_screen(box),
       keys(FdKeys().key("F3").key("Space").key("F9")),
       // The box closed by Space, then F3: logged.
       keys(FdKeys().contact("W1XX", "1D", "EMA", "20", "", "", "").key("Space").key("F3")),
       keys(FdKeys().key("Space").key("F9")),
       // Refused, the form cleared, the same contact typed again: refused again.
       keys(FdKeys().contact("K2YY", "1D", "EMA", "20", "", "", "").key("Space").key("F9")),
       keys(FdKeys().contact("K2YY", "1D", "EMA", "20", "", "", "").key("Space").key("F9")),
       // Its own duplicate: F3 and F3 again, both refused.
       keys(FdKeys().contact("N0CALL", "1D", "EMA", "20", "", "", "").key("Space").key("F3")),
       keys(FdKeys().key("Space").key("F9")), make_marker(b_done), keys(FdKeys().quit())});
  ScenarioResult rb = finish_scenario(run_b);
  ScenarioResult ra = finish_scenario(run_a);
  EXPECT_EQ(ra.exit_code, 0) << ra.screen_text();
  EXPECT_EQ(rb.exit_code, 0) << rb.screen_text();
  EXPECT_NE(slurp(box).find("Worked by A on 20."), std::string::npos) << slurp(box);
  EXPECT_NE(slurp(box).find("F3 again: log it anyway."), std::string::npos) << slurp(box);
  EXPECT_EQ(sorted(own_lines(b)), (std::vector<std::string>{"N0CALL 20", "W1XX 20"}));
  // The high beep of each refusal: N0CALL and W1XX once, K2YY twice, the own duplicate twice.
  EXPECT_EQ(fd_beeps_of(rb, 700), 6) << rb.screen_text();
}

}  // namespace
