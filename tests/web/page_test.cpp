// The scoreboard page in a headless Chromium, served by a broker with a WebSockets listener,
// while real Pellow-FD stations log on the headless console: each add and the erase shows on
// the page within a second, a station joining late appears, a damaged message is dropped, and
// the totals, tables and last contacts match the stations' own logs; a page opened afterwards
// builds the same from what the broker holds. Also the page without its settings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "net/net_hooks.h"
#include "net/station_link.h"
#include "net_support.h"
#include "web_support.h"
#ifdef PELLOW_TEST_PUBLISHER
#include <mosquitto.h>
#endif

namespace {

#define SKIP_WITHOUT_PAGE(thing) \
  if (!(thing).why_not().empty()) GTEST_SKIP() << (thing).why_not();

const std::string kQuery =
    std::string("call=W1AW&password=") + kPagePassword + "&mult=2&bonus=100&mode=PH,STN-B:CW";

// The station's clock set to the real UTC time less `minutes`.
StationStep clock_behind(int minutes) {
  return [minutes](HeadlessConsole& con) {
    con.set_host_time(static_cast<std::int64_t>(std::time(nullptr)) - minutes * 60);
  };
}

StationStep until_connected() {
  return pause_until([] { return net::link_connected(); }, 20);
}

// Types a contact and F3; when the box with `text` stands, writes the real time into `marker`.
StationStep log_contact(const char* call, const char* band) {
  return keys(FdKeys().contact(call, "2A", "CT", band, "", "", ""));
}
StationStep acknowledged(const std::string& text, const std::string& marker) {
  return [text, marker](HeadlessConsole& con) {
    con.wait_until(
        [&con, text, marker] {
          if (con.screen_text().find(text) == std::string::npos) return false;
          std::ofstream(marker) << wall_ms();
          return true;
        },
        15000);
  };
}
StationStep next_contact() {
  return keys(FdKeys().key("Space").key("F9"));
}
// At the end: waits for the group's whole count, keeps the screen, quits.
std::vector<StationStep> finish(const std::string& end, long total, const std::string& screen) {
  return {wait_marker(end, 60),
          pause_until([total] { return net::net_group_total() == total; }, 20), save_screen(screen),
          keys(FdKeys().quit())};
}

long long read_marker(const std::string& path, int seconds) {
  for (int i = 0; i < seconds * 100; ++i) {
    std::ifstream in(path);
    long long t = 0;
    if (in >> t) return t;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

// Polls the page until `shows` holds; the milliseconds from `since` (the real time) until it
// did, or -1 when it did not within `limit_ms`. `last` keeps the final view.
long long shown_after(PageDriver& page, long long since,
                      const std::function<bool(const PageView&)>& shows, PageView* last,
                      int limit_ms = 5000) {
  for (;;) {
    *last = page.snapshot();
    const long long now = wall_ms();
    if (shows(*last)) return now - since;
    if (now - since > limit_ms) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
}

bool lists_call(const PageView& v, const std::string& call) {
  return std::any_of(v.last.begin(), v.last.end(),
                     [&](const auto& r) { return r.size() > 1 && r[1] == call; });
}

// "Group:     5  Net:on" on a station's title row: the group's count.
long group_figure(const std::string& screen) {
  std::smatch m;
  if (!std::regex_search(screen, m, std::regex("Group: *([0-9]+)"))) return -1;
  return std::stol(m[1]);
}

void touch(const std::string& path) {
  std::ofstream(path) << "1";
}

#ifdef PELLOW_TEST_PUBLISHER
// Publishes one message to the broker as an outsider would.
void publish(int port, const std::string& topic, const std::string& payload) {
  mosquitto_lib_init();
  mosquitto* m = mosquitto_new(nullptr, true, nullptr);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(mosquitto_connect(m, "127.0.0.1", port, 10), MOSQ_ERR_SUCCESS);
  int mid = 0;
  ASSERT_EQ(mosquitto_publish(m, &mid, topic.c_str(), static_cast<int>(payload.size()),
                              payload.data(), 1, true),
            MOSQ_ERR_SUCCESS);
  for (int i = 0; i < 20; ++i) mosquitto_loop(m, 50, 1);
  mosquitto_disconnect(m);
  mosquitto_destroy(m);
  mosquitto_lib_cleanup();
}
#endif

TEST(ScoreboardPage, ShowsWhatTheStationsLogAsTheyLogIt) {
  PageBroker broker;
  SKIP_WITHOUT_PAGE(broker);
  PageDriver page;
  SKIP_WITHOUT_PAGE(page);
  ASSERT_TRUE(page.open(broker.page_url(kQuery)));
  PageView v;
  ASSERT_GE(shown_after(
                page, wall_ms(), [](const PageView& p) { return p.state == "connected"; }, &v),
            0)
      << v.state;
  EXPECT_TRUE(v.board);
  EXPECT_EQ(v.number("contacts"), 0);
  EXPECT_EQ(
      v.figures["settings-line"],
      "Power multiplier \u00d72 \u00b7 bonus 100 points \u00b7 default mode Phone (STN-B: CW) "
      "\u00b7 set in the address: mult=, bonus=, mode=");

  TempDir a, b, c, shared;
  for (const TempDir* d : {&a, &b, &c}) prepare_fd_contest(*d);
  auto f = [&shared](const char* name) { return shared.file(name); };
  std::vector<StationStep> a_steps = {
      clock_behind(10), until_connected(),
      // Each band text overwrites the one the form keeps from the contact before.
      log_contact("N1A", "40"), acknowledged("QSO Added.", f("a1")), next_contact(),
      wait_marker(f("go_a2"), 60), log_contact("N2A", "20CW"), acknowledged("QSO Added.", f("a2")),
      next_contact(), wait_marker(f("go_a3"), 60), log_contact("N3A", "15FT8"),
      acknowledged("QSO Added.", f("a3")), keys(FdKeys().key("Space")), wait_marker(f("go_a4"), 60),
      keys(FdKeys().key("F6").text("y")), acknowledged("QSO Erased.", f("a4")),
      keys(FdKeys().key("Space"))};
  std::vector<StationStep> b_steps = {
      clock_behind(10), until_connected(), wait_marker(f("go_b1"), 60), log_contact("K1B", "20"),
      acknowledged("QSO Added.", f("b1")), next_contact(), wait_marker(f("go_b2"), 60),
      // Another band text for the band and mode of A's N2A: the station says A worked it
      // there, the second F3 logs it all the same, and the page scores it once.
      log_contact("N2A", "20 CW"), acknowledged("Worked by STN-A on 20m CW.", f("b2_warned")),
      keys(FdKeys().key("F3")), acknowledged("QSO Added.", f("b2")), next_contact()};
  for (auto* steps : {&a_steps, &b_steps}) {
    const std::string screen = f(steps == &a_steps ? "a_screen" : "b_screen");
    for (StationStep& s : finish(f("end"), 5, screen)) steps->push_back(s);
  }
  ScenarioRun run_a = start_station(a, broker.address(), "STN-A", a_steps);
  ScenarioRun run_b = start_station(b, broker.address(), "STN-B", b_steps);
  ScenarioRun run_c;

  struct Event {
    const char* marker;  // written by the station when its box stands
    const char* then;    // the gate opened once the page showed it (or nullptr)
    std::function<bool(const PageView&)> shows;
  };
  const Event events[] = {
      {"a1", "go_b1",
       [](const PageView& p) {
         return p.number("contacts") == 1 && lists_call(p, "N1A") &&
                p.station("STN-A").size() > 1 && p.station("STN-A")[1] == "1";
       }},
      {"b1", "go_a2",
       [](const PageView& p) { return p.number("contacts") == 2 && lists_call(p, "K1B"); }},
      {"a2", "go_b2",
       [](const PageView& p) { return p.number("contacts") == 3 && lists_call(p, "N2A"); }},
      {"b2", "go_a3",
       [](const PageView& p) {
         return p.number("contacts") == 4 && p.figures.at("dupes").rfind("1 worked twice", 0) == 0;
       }},
      {"a3", "go_a4",
       [](const PageView& p) { return p.number("contacts") == 5 && lists_call(p, "N3A"); }},
      {"a4", nullptr,
       [](const PageView& p) {
         return p.number("contacts") == 4 && !lists_call(p, "N3A") && p.band("15").empty();
       }},
      {"c1", nullptr,
       [](const PageView& p) { return p.number("contacts") == 5 && !p.station("STN-C").empty(); }},
  };
  std::string delays;
  for (const Event& e : events) {
    SCOPED_TRACE(e.marker);
    if (std::string(e.marker) == "c1") {
      // A third station joins now.
      std::vector<StationStep> c_steps = {clock_behind(10), until_connected(),
                                          log_contact("K1C", "2M FM"),
                                          acknowledged("QSO Added.", f("c1")), next_contact()};
      for (StationStep& s : finish(f("end"), 5, f("c_screen"))) c_steps.push_back(s);
      run_c = start_station(c, broker.address(), "STN-C", c_steps);
    }
    const long long added = read_marker(f(e.marker), 60);
    ASSERT_GT(added, 0) << "the station did not get there";
    const long long after = shown_after(page, added, e.shows, &v);
    EXPECT_GE(after, 0) << "not shown; contacts " << v.figures["contacts"];
    EXPECT_LT(after, 1000) << "shown only after " << after << " ms";
    delays += " " + std::to_string(after);
    if (e.then) touch(f(e.then));
  }
  std::printf("the page showed each change after (ms):%s\n", delays.c_str());

#ifdef PELLOW_TEST_PUBLISHER
  // A forged contact whose time stamp is not its topic's key: dropped, nothing changes.
  publish(broker.port(), "pellow/fd/W1AW/STN-A/Sat_Jun_27_18:04:11_2026",
          "PFD 1\ncall=FAKE\nsect=CT\ntime=Sat Jun 27 18:04:12 2026\nday=" + std::string(25, '0') +
              "\nexch=1A\nfreq=\nband=20\noper=\nmark=\n");
  EXPECT_GE(
      shown_after(
          page, wall_ms(), [](const PageView& p) { return !p.figures.at("dropped").empty(); }, &v),
      0);
  EXPECT_EQ(v.figures["dropped"], "1 messages dropped (damaged or not of this group)");
  EXPECT_EQ(v.number("contacts"), 5);
#endif
  touch(f("end"));
  const ScenarioResult ra = finish_scenario(run_a), rb = finish_scenario(run_b),
                       rc = finish_scenario(run_c);

  // The stations' own logs against the page.
  std::map<std::string, std::vector<FdRow>> logs = {
      {"STN-A", dump_fd_log(a)}, {"STN-B", dump_fd_log(b)}, {"STN-C", dump_fd_log(c)}};
  v = page.snapshot();
  std::size_t own_total = 0;
  for (const auto& [name, rows] : logs) {
    SCOPED_TRACE(name);
    own_total += rows.size();
    const std::vector<std::string> row = v.station(name);
    ASSERT_EQ(row.size(), 5u);
    EXPECT_EQ(row[1], std::to_string(rows.size()));
    EXPECT_TRUE(std::regex_match(row[4], std::regex("just now|[0-9]+ s ago"))) << row[4];
    // Last contact: the day and hh:mm of the station's newest time stamp ("Sat Jun 27 18:04:11").
    std::string newest;
    for (const FdRow& r : rows) newest = std::max(newest, r.date_time().substr(11, 8));
    EXPECT_EQ(row[3].substr(row[3].size() - 5), newest.substr(0, 5));
  }
  EXPECT_EQ(own_total, 5u);
  EXPECT_EQ(v.number("contacts"), 5);
  for (const std::string& screen :
       {shared.read("a_screen"), shared.read("b_screen"), shared.read("c_screen")})
    EXPECT_EQ(group_figure(screen), 5) << screen;
  EXPECT_EQ(ra.exit_code, 0);
  EXPECT_EQ(rb.exit_code, 0);
  EXPECT_EQ(rc.exit_code, 0);

  // Points: N1A 40 phone 1 (A's default), N2A 20 CW 2 (B's N2A on 20 CW a dupe), K1B 20 CW 2
  // (B's default), K1C 2 m FM 1: 6 points x 2 + 100.
  EXPECT_EQ(v.number("points"), 6);
  EXPECT_EQ(v.number("score"), 112);
  EXPECT_EQ(v.figures["score-sum"], "6 QSO points \u00d7 2 + 100 bonus");
  EXPECT_EQ(v.number("rate"), 5);
  EXPECT_EQ(v.number("station-count"), 3);
  EXPECT_EQ(v.bands, (std::vector<std::vector<std::string>>{{"40", "0", "1", "0", "1"},
                                                            {"20", "3", "0", "0", "3"},
                                                            {"2", "0", "1", "0", "1"}}));
  EXPECT_EQ(v.bands_total, (std::vector<std::string>{"All", "3", "2", "0", "5"}));
  EXPECT_EQ(v.station("STN-B")[2], "4");
  // The last contacts newest first, with the hours of the stations' time stamps.
  ASSERT_EQ(v.last.size(), 5u);
  std::map<std::string, int> per_hour;
  std::vector<std::string> want_calls, got_calls;
  for (const auto& [name, rows] : logs)
    for (const FdRow& r : rows) {
      ++per_hour[r.date_time().substr(11, 2)];
      want_calls.push_back(r.call().substr(0, r.call().find(' ')) + " " + name);
    }
  for (std::size_t i = 0; i < v.last.size(); ++i) {
    ASSERT_EQ(v.last[i].size(), 8u);
    if (i > 0) {
      EXPECT_GE(v.last[i - 1][0], v.last[i][0]);
    }
    got_calls.push_back(v.last[i][1] + " " + v.last[i][6]);
  }
  std::sort(want_calls.begin(), want_calls.end());
  std::sort(got_calls.begin(), got_calls.end());
  EXPECT_EQ(got_calls, want_calls);
  std::map<std::string, int> chart;
  for (const auto& bar : v.hours)
    if (bar[1] != "0") chart[bar[0].substr(11, 2)] = std::stoi(bar[1]);
  EXPECT_EQ(chart, per_hour);
  for (const std::string& line : v.console) ADD_FAILURE() << "page said: " << line;

  // A page opened now builds the same from the contacts the broker holds; it has heard none
  // of the stations itself.
  ASSERT_TRUE(page.open(broker.page_url(kQuery)));
  PageView again;
  EXPECT_GE(
      shown_after(
          page, wall_ms(), [](const PageView& p) { return p.number("contacts") == 5; }, &again),
      0);
  EXPECT_EQ(again.bands, v.bands);
  EXPECT_EQ(again.number("score"), 112);
  EXPECT_EQ(again.station("STN-C").at(4), "not since this page opened");
}

TEST(ScoreboardPage, AsksForItsSettingsAndRefusesWrongOnes) {
  PageBroker broker;
  SKIP_WITHOUT_PAGE(broker);
  PageDriver page;
  SKIP_WITHOUT_PAGE(page);
  struct Case {
    const char* query;
    bool login;
    const char* state;
    std::vector<std::string> problems;
  };
  const Case cases[] = {
      {"", true, "settings needed", {}},
      {"call=W1AW", true, "settings needed", {}},
      {"call=W1AW&password=wrong", false, "refused by the broker: wrong user name or password", {}},
      {"call=W1AW&password=board-pw&mult=x&bonus=-5&mode=STN-B:SSTV",
       false,
       "connected",
       {"mult= must be a whole number from 1 to 99 (the power multiplier)",
        "bonus= must be a whole number of points",
        "mode=STN-B:SSTV is not MODE or STATION:MODE (CW, PH or DG)"}},
      {"call=W1AW!&password=board-pw", true, "settings needed", {"call=W1AW! is not a call sign"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    ASSERT_TRUE(page.open(broker.page_url(c.query)));
    PageView v;
    EXPECT_GE(shown_after(
                  page, wall_ms(), [&](const PageView& p) { return p.state == c.state; }, &v),
              0)
        << v.state;
    EXPECT_EQ(v.login, c.login);
    EXPECT_EQ(v.board, !c.login);
    EXPECT_EQ(v.problems, c.problems);
  }
}

}  // namespace
