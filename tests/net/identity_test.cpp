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

StationStep until_group_holds(long n, int seconds = 15) {
  return pause_until([n] { return net::group_count() == n; }, seconds);
}

// A pause until fieldnet.dat holds a contact of `call`.
StationStep until_group_holds_contact(const std::string& call, int seconds = 15) {
  return pause_until(
      [call] {
        for (const net::NetContact& c : net::group_contacts())
          if (std::string(c.call).rfind(call + " ", 0) == 0) return true;
        return false;
      },
      seconds);
}

// A box the network shows by itself (while the program waits for a key) saved into `path`
// and closed with Space: the box takes the keys of the script that follow the pause.
std::vector<StationStep> box_shown(const std::string& path, int seconds = 15) {
  return {pause_until([path] { return ::access(path.c_str(), F_OK) == 0; }, seconds),
          save_screen(path), keys(FdKeys().key("Space"))};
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

  ScenarioResult r3 = run_station(
      third, broker.address(), "STN3",
      {until_screen_shows("Net:on"), pause_until([] { return false; }, 2), keys(FdKeys().quit())});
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
      // The library notices this one only when the keep-alive runs out (10 s).
      {"TLS to no broker", gone_address, "A", "cafile=ca.pem\n", "unreachable   Net:--",
       "State: broker not reachable", nullptr},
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
    steps.push_back(until_screen_shows(c.line, 20));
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
// the station's own duplicate stays refused however often F3 comes. F4 works the same way.
TEST(NetIdentity, AGroupDuplicateIsLoggedWithTheSecondF3AndALocalOneNever) {
  TestBroker broker;
  SKIP_WITHOUT_BROKER(broker);
  TempDir a, b, shared;
  prepare_fd_contest(a);
  prepare_fd_contest(b);
  const std::string a_done = shared.file("a_done"), b_done = shared.file("b_done"),
                    box = shared.file("box"), change_box = shared.file("change_box");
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
       keys(FdKeys().key("Space").key("F9")),
       // A change to a group duplicate: F4, and F4 again to close the box, changes it.
       keys(FdKeys().contact("K2YY", "1D", "EMA", "40", "", "", "Enter")),
       keys(FdKeys().text("20").key("F4")), save_screen(change_box),
       keys(FdKeys().key("F4").key("Space").key("F9")), make_marker(b_done),
       keys(FdKeys().quit())});
  ScenarioResult rb = finish_scenario(run_b);
  ScenarioResult ra = finish_scenario(run_a);
  EXPECT_EQ(ra.exit_code, 0) << ra.screen_text();
  EXPECT_EQ(rb.exit_code, 0) << rb.screen_text();
  EXPECT_NE(slurp(box).find("Worked by A on 20."), std::string::npos) << slurp(box);
  EXPECT_NE(slurp(box).find("F3 again: log it anyway."), std::string::npos) << slurp(box);
  EXPECT_NE(slurp(change_box).find("F4 again: change it anyway."), std::string::npos)
      << slurp(change_box);
  EXPECT_EQ(sorted(own_lines(b)), (std::vector<std::string>{"K2YY 20", "N0CALL 20", "W1XX 20"}));
  // The high beep of each refusal: N0CALL and W1XX once, K2YY twice, the own duplicate twice,
  // the change once.
  EXPECT_EQ(fd_beeps_of(rb, 700), 7) << rb.screen_text();
}

#ifdef PELLOW_TEST_PUBLISHER
// The payload of a contact of W1AW's group at `time` (24 characters).
std::string payload_of(const std::string& call, const std::string& band, const std::string& time) {
  return "PFD 1\ncall=" + call + "\nsect=CT\ntime=" + time +
         "\nday=0000000000100010110110010\nexch=2A\nfreq=\nband=" + band + "\noper=\nmark=\n";
}

constexpr const char* kFakeTime = "Sat Jun 27 18:04:11 2026";

std::string topic_of(const std::string& station, const std::string& time) {
  return "pellow/fd/W1AW/" + station + "/" + net::topic_key(time);
}

// The time stamp of the first contact of a contest directory's own log.
std::string first_stamp(const TempDir& dir) {
  const auto rows = dump_fd_log(dir);
  return rows.empty() ? std::string(kFakeTime) : rows[0].date_time().substr(0, 24);
}

// With one user per station and the shipped ACL, B's login cannot write as A: neither a fake
// contact nor an erase of A's contact reaches the group, while B's own message does.
TEST(NetIdentity, OnABrokerWithTheAclAStationWritesOnlyUnderItsOwnName) {
  TestBroker broker(BrokerLogins{{{"A", "pa"}, {"B", "pb"}, {"C", "pc"}}, true});
  SKIP_WITHOUT_BROKER(broker);
  TempDir a, c, shared;
  prepare_fd_contest(a);
  prepare_fd_contest(c);
  a.write("net.fd", "user=A\npassword=pa\n");
  c.write("net.fd", "user=C\npassword=pc\n");
  const std::string a_on = shared.file("a_on"), c_done = shared.file("c_done"),
                    a_counts = shared.file("a_counts");
  ScenarioRun run_a = start_station(a, broker.address(), "A",
                                    {keys(logged("K1AAA", "20")), until_screen_shows("Net:on"),
                                     make_marker(a_on), wait_marker(c_done, 40),
                                     pause_until(
                                         [a_counts] {
                                           std::ofstream(a_counts) << net::net_put_right_count();
                                           return true;
                                         },
                                         1),
                                     keys(FdKeys().quit())});
  ASSERT_TRUE(wait_for_file(a_on));
  const std::string stamp = first_stamp(a);
  ASSERT_TRUE(publish_raw(broker.port(),
                          {{topic_of("A", stamp), ""},
                           {topic_of("A", kFakeTime), payload_of("W6FAKE", "20", kFakeTime)},
                           {topic_of("B", kFakeTime), payload_of("W6OK", "20", kFakeTime)}},
                          "B", "pb"));
  ScenarioResult rc =
      run_station(c, broker.address(), "C",
                  {until_screen_shows("Net:on"), pause_until([] { return false; }, 2),
                   make_marker(c_done), keys(FdKeys().quit())});
  ScenarioResult ra = finish_scenario(run_a);
  EXPECT_EQ(ra.exit_code, 0) << ra.screen_text();
  EXPECT_EQ(rc.exit_code, 0) << rc.screen_text();
  EXPECT_EQ(sorted(dump_group_file(c)), (std::vector<std::string>{"K1AAA 20 A", "W6OK 20 B"}));
  EXPECT_EQ(slurp(a_counts), "0") << "the broker passed B's writes as A on to A";
}

// Another client writes under this station's name while it is on the air (an open broker): a
// changed copy of its contact and a contact it never logged. It writes both right at once and
// counts them; the other station ends with the true contact only.
TEST(NetIdentity, OwnTopicsAnotherClientWroteArePutRightAtOnce) {
  TestBroker broker;
  SKIP_WITHOUT_BROKER(broker);
  TempDir a, b, shared;
  prepare_fd_contest(a);
  prepare_fd_contest(b);
  const std::string a_on = shared.file("a_on"), b_done = shared.file("b_done"),
                    counts = shared.file("counts");
  ScenarioRun run_a =
      start_station(a, broker.address(), "A",
                    {keys(logged("K1AAA", "20")), until_screen_shows("Net:on"), make_marker(a_on),
                     pause_until([] { return net::net_put_right_count() >= 2; }),
                     pause_until(
                         [counts] {
                           std::ofstream(counts) << net::net_put_right_count();
                           return true;
                         },
                         1),
                     wait_marker(b_done, 40), keys(FdKeys().quit())});
  ScenarioRun run_b = start_station(
      b, broker.address(), "B",
      {until_group_holds_contact("K1AAA"), wait_marker(a_on), pause_until([] { return false; }, 3),
       make_marker(b_done), keys(FdKeys().quit())});
  ASSERT_TRUE(wait_for_file(a_on));
  const std::string stamp = first_stamp(a);
  ASSERT_TRUE(publish_raw(broker.port(),
                          {{topic_of("A", stamp), payload_of("K1AAA", "40", stamp)},
                           {topic_of("A", kFakeTime), payload_of("W6FAKE", "20", kFakeTime)}}));
  ScenarioResult rb = finish_scenario(run_b);
  ScenarioResult ra = finish_scenario(run_a);
  EXPECT_EQ(ra.exit_code, 0) << ra.screen_text();
  EXPECT_EQ(rb.exit_code, 0) << rb.screen_text();
  EXPECT_EQ(slurp(counts), "2");
  EXPECT_EQ(dump_group_file(b), (std::vector<std::string>{"K1AAA 20 A"}));
  EXPECT_EQ(own_lines(a), (std::vector<std::string>{"K1AAA 20"}));
}

// A client that keeps writing over the same own topic (a second station of this name that
// slipped past the name check would, answering each write) is answered a few times, never in an
// endless exchange; every write is still dropped and counted.
TEST(NetIdentity, AnOwnTopicWrittenOverAgainAndAgainIsPutRightAFewTimesOnly) {
  TestBroker broker;
  SKIP_WITHOUT_BROKER(broker);
  TempDir a, shared;
  prepare_fd_contest(a);
  const std::string a_on = shared.file("a_on"), counts = shared.file("counts");
  ScenarioRun run_a =
      start_station(a, broker.address(), "A",
                    {keys(logged("K1AAA", "20")), until_screen_shows("Net:on"), make_marker(a_on),
                     pause_until([] { return net::net_refused(net::Refusal::own_station) >= 6; }),
                     pause_until([] { return false; }, 1),
                     pause_until(
                         [counts] {
                           std::ofstream(counts) << net::net_put_right_count() << " "
                                                 << net::net_refused(net::Refusal::own_station);
                           return true;
                         },
                         1),
                     keys(FdKeys().quit())});
  ASSERT_TRUE(wait_for_file(a_on));
  const std::string stamp = first_stamp(a);
  std::vector<std::pair<std::string, std::string>> writes;
  for (const char* band : {"40", "80", "15", "10", "6", "2"})
    writes.push_back({topic_of("A", stamp), payload_of("K1AAA", band, stamp)});
  ASSERT_TRUE(publish_raw(broker.port(), writes));
  ScenarioResult ra = finish_scenario(run_a);
  EXPECT_EQ(ra.exit_code, 0) << ra.screen_text();
  EXPECT_EQ(slurp(counts), "3 6");
}

// fieldnet.dat holds a contact of a station the broker no longer knows at all (its topics
// were cleared while this station was away), which the sweep after connecting cannot tell
// from a station not heard yet: F5 in the Network dialogue rebuilds the view from the broker.
TEST(NetIdentity, TheRebuildKeepsOnlyWhatTheBrokerHolds) {
  TestBroker broker;
  SKIP_WITHOUT_BROKER(broker);
  TempDir a, b, shared;
  prepare_fd_contest(a);
  prepare_fd_contest(b);
  ASSERT_TRUE(publish_raw(broker.port(),
                          {{topic_of("GONE", kFakeTime), payload_of("W6OLD", "20", kFakeTime)}}));
  ScenarioResult ra = run_station(a, broker.address(), "A",
                                  {keys(logged("K1AAA", "20")), until_screen_shows("Net:on"),
                                   pause_until([] { return false; }, 1), keys(FdKeys().quit())});
  ASSERT_EQ(ra.exit_code, 0) << ra.screen_text();
  ScenarioResult first =
      run_station(b, broker.address(), "B", {until_group_holds(2), keys(FdKeys().quit())});
  ASSERT_EQ(sorted(dump_group_file(b)), (std::vector<std::string>{"K1AAA 20 A", "W6OLD 20 GONE"}))
      << first.screen_text();
  ASSERT_TRUE(publish_raw(broker.port(), {{topic_of("GONE", kFakeTime), ""}}));
  prepare_fd_contest(b);  // the hand-over file again (quit deleted it)
  const std::string before = shared.file("before"), box = shared.file("box");
  ScenarioResult r =
      run_station(b, broker.address(), "B",
                  {until_screen_shows("Net:on"), pause_until([] { return false; }, 3),
                   pause_until(
                       [before] {
                         std::ofstream(before) << net::group_count();
                         return true;
                       },
                       1),
                   keys(FdKeys().key("Esc").text("O").text("N").key("F5")), save_screen(box),
                   keys(FdKeys().key("Space").key("Esc").key("Esc")), until_group_holds(1),
                   keys(FdKeys().quit())});
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(slurp(before), "2") << "the sweep kept the contact of the station gone";
  EXPECT_NE(slurp(box).find("Group view rebuilt."), std::string::npos) << slurp(box);
  EXPECT_EQ(dump_group_file(b), (std::vector<std::string>{"K1AAA 20 A"}));
}
#endif

// A contact logged just before quitting, before the link had even connected, still reaches the
// broker: the link finishes its connection and sends what it has before it goes.
TEST(NetIdentity, AContactLoggedJustBeforeQuittingReachesTheGroup) {
  TestBroker broker;
  SKIP_WITHOUT_BROKER(broker);
  TempDir a, c;
  prepare_fd_contest(a);
  prepare_fd_contest(c);
  ScenarioResult ra =
      run_station(a, broker.address(), "A", {keys(logged("K1AAA", "20")), keys(FdKeys().quit())});
  EXPECT_EQ(ra.exit_code, 0) << ra.screen_text();
  ScenarioResult rc =
      run_station(c, broker.address(), "C", {until_group_holds(1, 10), keys(FdKeys().quit())});
  EXPECT_EQ(rc.exit_code, 0) << rc.screen_text();
  EXPECT_EQ(dump_group_file(c), (std::vector<std::string>{"K1AAA 20 A"}));
}

}  // namespace
