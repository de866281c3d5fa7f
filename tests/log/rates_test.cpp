// The rates on the main screen and the Statistics window of each program over a log of known
// times: every figure, the bars, the sponsor's limit and its warning, paging, the line kept up
// as contacts come and go and as the clock passes, and never drawn over a window above it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fd_support.h"
#include "log/log_files.h"
#include "log/rate_lines.h"
#include "platform/pcfile.h"
#include "recfile/keyfile.h"
#include "review/statistics.h"
#include "ss_support.h"
#include "sweepstakes/qso_record.h"
#include "sweepstakes/score.h"

namespace {

using Setup = std::function<void(HeadlessConsole&)>;

// Keys that are the same in both programs.
struct AnyKeys : KeyScript<AnyKeys> {};

// One contact of a fixture log: minutes after the contest's start, the band text of each
// program, and whether it counts (Pellow-SS's Pnts).
struct Row {
  int minute;
  const char* ss_band;
  const char* fd_band;
  bool counts = true;
};

// A run of six in the first hour, a pause of 45 minutes, then five, one of them without points.
const std::vector<Row> kFixture = {
    {0, "20", "20CW"},   {5, "20", "20CW"},   {10, "40", "40CW"},
    {15, "20", "20 PH"}, {40, "40", "40CW"},  {59, "20", "20CW"},
    {104, "80", "80CW"}, {110, "80", "80CW"}, {112, "40", "40 FT8", false},
    {150, "80", "80CW"}, {170, "80", "80CW"},
};

// The time text of a contact whose minute is negative: no time at all.
constexpr const char* kDamagedStamp = "Sat Nov 05 2x:00:00 1994";

// A contact every 20 minutes for `minutes`.
std::vector<Row> steady(int minutes) {
  std::vector<Row> rows;
  for (int m = 0; m <= minutes; m += 20) rows.push_back({m, "20", "20CW"});
  return rows;
}

std::string stamp(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char out[26];
  fixed_time_text(tm, out);
  return std::string(out, 24);
}

void write_ss_contacts(const TempDir& dir, std::int64_t start, const std::vector<Row>& rows) {
  pc_file_set_durable(false);
  KeyFile f;
  ASSERT_EQ(kf_create(&f, dir.file("sweep.dat").c_str(), record_buffer, kRecordBufferBytes), 0);
  next_serial = 1;
  int i = 0;
  for (const Row& r : rows) {
    std::memset(&qso, 0, sizeof qso);
    ++i;
    std::snprintf(qso.call, sizeof qso.call, "K%dAA", i % 10000);
    std::strcpy(qso.section, "CT ");
    std::strcpy(qso.number_received, "1");
    std::strcpy(qso.precedence, "A");
    std::strcpy(qso.check, "72");
    std::strcpy(qso.points, r.counts ? "1" : "0");
    std::snprintf(qso.band, sizeof qso.band, "%s", r.ss_band);
    std::snprintf(qso.date_time, sizeof qso.date_time, "%s\n",
                  r.minute < 0 ? kDamagedStamp : stamp(start + r.minute * 60).c_str());
    std::snprintf(qso.number_sent, sizeof qso.number_sent, "%d", i % 10000);
    stamp_sequence();
    ASSERT_EQ(kf_add(&f, qso_table), 0);
  }
  EXPECT_EQ(kf_close(&f), 0);
  pc_file_set_durable(true);
  reset_program_state();
}

void write_fd_rows(const TempDir& dir, std::int64_t start, const std::vector<Row>& rows) {
  std::vector<FdContact> contacts;
  int i = 0;
  for (const Row& r : rows)
    contacts.push_back({"K" + std::to_string(++i) + "AA", "CT", r.fd_band,
                        r.minute < 0 ? kDamagedStamp : stamp(start + r.minute * 60)});
  write_fd_contacts(dir, contacts);
}

// What the tests need of a program.
struct Program {
  const char* name;
  std::int64_t start;  // the contest's start, a clock hour
  void (*prepare)(const TempDir&);
  void (*write_log)(const TempDir&, std::int64_t start, const std::vector<Row>&);
  ScenarioResult (*run)(const TempDir&, const AnyKeys&, const Setup&);
  int rate_row;  // screen row of the rate line
  // The window over kFixture at 175 minutes, line by line.
  std::vector<std::string> fixture_lines;
  // A new contact typed from the Call field on, and F3.
  AnyKeys (*contact)(const std::string& call);
};

template <class K>
ScenarioResult run_with(ScenarioResult (*run)(const TempDir&, const K&, const Setup&),
                        const TempDir& dir, const AnyKeys& keys, const Setup& setup) {
  return run(dir, K(), [&](HeadlessConsole& con) {
    if (setup) setup(con);
    keys.feed(con);
  });
}

const std::string kBar50(50, '\xdb');

const Program kSweepstakes = {
    "Pellow-SS",
    nov1994(5, 21, 0, 0),
    [](const TempDir& dir) { prepare_contest(dir); },
    write_ss_contacts,
    [](const TempDir& dir, const AnyKeys& keys, const Setup& setup) {
      return run_with(run_ss, dir, keys, setup);
    },
    17,
    {
        "QSOs......: 11       Points....: 20",
        "Best 60 minutes: 6 QSOs from Sat 21:00",
        "Time on...: 1:32     Time off..: 1:23     Left......: 22:28 of 24:00",
        "The Sweepstakes lasts 30 hours; a station may operate 24 of them.",
        "Time off: stretches of 30 minutes or more without a QSO.",
        "",
        "Band       QSOs  Points",
        "20            4       8",
        "40            3       4",
        "80            4       8",
        "",
        "Hour (UTC) QSOs",
        "Sat 21:00     6  " + kBar50,
        "Sat 22:00     3  " + std::string(25, '\xdb'),
        "Sat 23:00     2  " + std::string(16, '\xdb') + "\xdd",
    },
    [](const std::string& call) {
      AnyKeys k;
      k.text(call).key("Tab").text("1").key("Tab").text("A").text("72").text("CT").key("F3");
      return k;
    },
};

const Program kFieldDay = {
    "Pellow-FD",
    jun2026(27, 18, 0, 0),
    [](const TempDir& dir) { prepare_fd_contest(dir); },
    write_fd_rows,
    [](const TempDir& dir, const AnyKeys& keys, const Setup& setup) {
      return run_with(run_fd, dir, keys, setup);
    },
    16,
    {
        "QSOs......: 11       Points....: 21",
        "Claimed...: 21       QSO points 21 x 1 + bonus 0",
        "Best 60 minutes: 6 QSOs from Sat 18:00",
        "Time on...: 2:55     Time off..: 1:23     Left......: 21:05 of 24:00",
        "Field Day lasts 27 hours; a group that began to set up before the",
        "start may operate 24 of them, from its first QSO on. Pellow-FD",
        "assumes it did: 24 hours from the first QSO, time off included.",
        "",
        "Band       QSOs  Points",
        "20m           4       7",
        "40m           3       6",
        "80m           4       8",
        "",
        "Mode       QSOs  Points",
        "CW            9      18",
        "PH            1       1",
        "DG            1       2",
        "",
        "Hour (UTC) QSOs",
        "Sat 18:00     6  " + kBar50,
        "Sat 19:00     3  " + std::string(25, '\xdb'),
        "Sat 20:00     2  " + std::string(16, '\xdb') + "\xdd",
    },
    [](const std::string& call) {
      AnyKeys k;
      k.text(call).key("Tab").text("2A").key("Tab").text("CT").key("Tab").key("Tab").text("20CW");
      k.key("F3");
      return k;
    },
};

const Program* const kPrograms[] = {&kSweepstakes, &kFieldDay};

// The window's interior: 20 rows from screen row 3, the text from column 3.
constexpr int kFirstRow = 3;
constexpr int kPageRows = 20;

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

std::vector<std::string> window_lines(const ScenarioResult& r) {
  std::vector<std::string> lines;
  for (int row = kFirstRow; row < kFirstRow + kPageRows; ++row)
    lines.push_back(trimmed(r.row_text(row).substr(3, 75)));
  return lines;
}

// The page of `lines` from `first` as the window shows it (blank rows after the last).
std::vector<std::string> page(const std::vector<std::string>& lines, std::size_t first) {
  std::vector<std::string> p;
  for (std::size_t i = first; i < first + kPageRows; ++i)
    p.push_back(i < lines.size() ? lines[i] : "");
  return p;
}

// Starts (or continues) the contest at `now` with the log of `rows` and runs the keys.
ScenarioResult run_at(const Program& pr, const std::vector<Row>& rows, int now_minute,
                      const AnyKeys& keys, const Setup& more = {}) {
  TempDir dir;
  pr.prepare(dir);
  pr.write_log(dir, pr.start, rows);
  AnyKeys all;
  all.text("y").append(keys);
  return pr.run(dir, all, [&](HeadlessConsole& con) {
    con.set_host_time(pr.start + now_minute * 60);
    if (more) more(con);
  });
}

AnyKeys open_statistics() {
  AnyKeys k;
  k.key("Esc").text("L").text("S");
  return k;
}

TEST(StatisticsWindow, EveryFigureBarAndLimitOfTheFixtureLog) {
  for (const Program* program : kPrograms) {
    const Program& pr = *program;
    SCOPED_TRACE(pr.name);
    const ScenarioResult r = run_at(pr, kFixture, 175, open_statistics());
    ASSERT_TRUE(r.script_ended) << r.err;
    EXPECT_EQ(window_lines(r), page(pr.fixture_lines, 0)) << r.screen_text();
    // The title, the headings in yellow, the bars in the window's colour, the legend.
    EXPECT_NE(r.row_text(2).find(" Statistics "), std::string::npos);
    for (int i = 0; i < kPageRows && i < static_cast<int>(pr.fixture_lines.size()); ++i) {
      const std::string& line = pr.fixture_lines[static_cast<std::size_t>(i)];
      const bool heading =
          line.rfind("Band ", 0) == 0 || line.rfind("Mode ", 0) == 0 || line.rfind("Hour ", 0) == 0;
      EXPECT_EQ(r.attr_at(3, kFirstRow + i), heading ? 0x1E : 0x1F) << line;
    }
    EXPECT_NE(r.row_text(24).find("PgUp/PgDn-Page"), std::string::npos) << r.row_text(24);
    // A page holds 20 lines: an arrow on the right border says more lie below.
    const bool more = pr.fixture_lines.size() > kPageRows;
    EXPECT_EQ(r.char_at(78, kFirstRow + kPageRows - 1), more ? 0x19 : 0xB3);
    EXPECT_EQ(r.char_at(78, kFirstRow), 0xB3);
  }
}

// Pellow-FD's claimed score: the QSO points times the entry's power, plus its bonuses.
TEST(StatisticsWindow, FieldDayShowsTheClaimedScoreOfTheEntry) {
  const Program& pr = kFieldDay;
  const struct {
    const char* bonus_file;
    const char* line;
  } cases[] = {
      {"", "Claimed...: 21       QSO points 21 x 1 + bonus 0"},
      {"power=LOW\nmessages_handled=3\n", "Claimed...: 72       QSO points 21 x 2 + bonus 30"},
      {"power=QRP\n", "Claimed...: 105      QSO points 21 x 5 + bonus 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    pr.prepare(dir);
    pr.write_log(dir, pr.start, kFixture);
    if (*c.bonus_file) dir.write("bonus.fd", c.bonus_file);
    AnyKeys keys;
    keys.text("y").append(open_statistics());
    const ScenarioResult r =
        pr.run(dir, keys, [&](HeadlessConsole& con) { con.set_host_time(pr.start + 175 * 60); });
    ASSERT_TRUE(r.script_ended) << r.err;
    const auto lines = window_lines(r);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], c.line) << r.screen_text();
  }
}

// The keys of a blank-separated list.
AnyKeys keys_of(AnyKeys k, const std::string& list) {
  for (std::size_t at = 0; at < list.size();) {
    std::size_t blank = list.find(' ', at);
    if (blank == std::string::npos) blank = list.size();
    k.key(list.substr(at, blank - at));
    at = blank + 1;
  }
  return k;
}

TEST(StatisticsWindow, PagesWithTheKeysOfItsLegend) {
  // A contact every 20 minutes for 24 hours, read five minutes after the last: 36 lines, the
  // limit passed.
  std::vector<std::string> lines = {
      "QSOs......: 73       Points....: 146",
      "Best 60 minutes: 3 QSOs from Sat 21:00",
      "Time on...: 24:05    Time off..: 0:00     Left......: 0:00 of 24:00",
      "The Sweepstakes lasts 30 hours; a station may operate 24 of them.",
      "Time off: stretches of 30 minutes or more without a QSO.",
      "Over the limit: 24:05 used of 24:00.",
      "",
      "Band       QSOs  Points",
      "20           73     146",
      "",
      "Hour (UTC) QSOs",
  };
  for (int h = 0; h < 25; ++h) {
    char hour[16];
    std::snprintf(hour, sizeof hour, "%s %02d:00", h < 3 ? "Sat" : "Sun", (21 + h) % 24);
    lines.push_back(std::string(hour) +
                    (h < 24 ? "     3  " + kBar50 : "     1  " + std::string(16, '\xdb') + "\xdd"));
  }
  const struct {
    const char* keys;
    std::size_t first;  // the first line shown
    bool beep;          // the last key could not move the page
  } cases[] = {
      {"", 0, false},         {"PgDn", 16, false},    {"PgDn PgDn", 16, true},
      {"End", 16, false},     {"End PgUp", 0, false}, {"Down Down", 2, false},
      {"PgDn Up", 15, false}, {"End Home", 0, false}, {"Up", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const ScenarioResult r =
        run_at(kSweepstakes, steady(24 * 60), 24 * 60 + 5, keys_of(open_statistics(), c.keys));
    ASSERT_TRUE(r.script_ended) << r.err;
    EXPECT_EQ(window_lines(r), page(lines, c.first)) << r.screen_text();
    // Arrows on the right border where lines lie above and below the page.
    EXPECT_EQ(r.char_at(78, kFirstRow), c.first > 0 ? 0x18 : 0xB3);
    EXPECT_EQ(r.char_at(78, kFirstRow + kPageRows - 1),
              c.first + kPageRows < lines.size() ? 0x19 : 0xB3);
    const bool low_beep = !r.beeps.empty() && r.beeps.back().freq == 150;
    EXPECT_EQ(low_beep, c.beep);
  }
}

TEST(StatisticsWindow, WarnsNearTheLimitAndPastIt) {
  const struct {
    int minute;
    const char* warning;  // nullptr: none
  } cases[] = {
      {23 * 60 + 20, nullptr},
      {23 * 60 + 30, "Near the limit: 23:30 used of 24:00."},
      {24 * 60 - 1, "Near the limit: 23:59 used of 24:00."},
      {24 * 60 + 10, "Over the limit: 24:10 used of 24:00."},
  };
  for (const Program* program : kPrograms) {
    for (const auto& c : cases) {
      const Program& pr = *program;
      SCOPED_TRACE(std::string(pr.name) + " at minute " + std::to_string(c.minute));
      const ScenarioResult r = run_at(pr, steady(c.minute), c.minute, open_statistics());
      ASSERT_TRUE(r.script_ended) << r.err;
      const std::vector<std::string> shown = window_lines(r);
      int at = -1;
      for (int i = 0; i < kPageRows; ++i) {
        if (shown[static_cast<std::size_t>(i)].find(" the limit: ") != std::string::npos) at = i;
      }
      if (!c.warning) {
        EXPECT_EQ(at, -1) << r.screen_text();
        continue;
      }
      ASSERT_GE(at, 0) << r.screen_text();
      EXPECT_EQ(shown[static_cast<std::size_t>(at)], c.warning);
      EXPECT_EQ(r.attr_at(3, kFirstRow + at), 0x4F);  // bright white on red
      // It follows the sponsor's limit, which follows the time on.
      EXPECT_NE(shown[static_cast<std::size_t>(at - 1)].find("QSO"), std::string::npos);
    }
  }
}

TEST(StatisticsWindow, CountsAContactChangedOnAnotherBand) {
  const struct {
    const Program* program;
    const char* to_band;  // the keys that reach Band from Call, and the new band
    std::vector<std::string> bands;
  } cases[] = {
      {&kSweepstakes,
       "Tab Tab Tab Tab Tab Tab Tab",
       {"20            4       8", "40            3       4", "80            3       6",
        "15            1       2"}},
      {&kFieldDay,
       "Tab Tab Tab Tab",
       {"20m           4       7", "40m           3       6", "80m           3       6",
        "15m           1       2"}},
  };
  for (const auto& c : cases) {
    const Program& pr = *c.program;
    SCOPED_TRACE(pr.name);
    // The contact PgUp shows (K10AA, minute 150, on 80) moved to 15.
    AnyKeys k;
    k.key("PgUp");
    k = keys_of(k, c.to_band);
    k.text(&pr == &kSweepstakes ? "15" : "15CW").key("F4");
    const ScenarioResult r = run_at(pr, kFixture, 175, k.append(open_statistics()));
    ASSERT_TRUE(r.script_ended) << r.err;
    const std::vector<std::string> shown = window_lines(r);
    std::size_t at = 0;
    while (at < shown.size() && shown[at].rfind("Band ", 0) != 0) ++at;
    ASSERT_LT(at + c.bands.size(), shown.size()) << r.screen_text();
    EXPECT_EQ(std::vector<std::string>(shown.begin() + static_cast<long>(at) + 1,
                                       shown.begin() + static_cast<long>(at + 1 + c.bands.size())),
              c.bands)
        << r.screen_text();
  }
}

TEST(StatisticsWindow, LeavesOutAContactWhoseTimeCannotBeRead) {
  std::vector<Row> rows = kFixture;
  rows.push_back({-1, "20", "20CW"});
  for (const Program* program : kPrograms) {
    const Program& pr = *program;
    SCOPED_TRACE(pr.name);
    const ScenarioResult r = run_at(pr, rows, 175, open_statistics());
    ASSERT_TRUE(r.script_ended) << r.err;
    // The fixture's figures, the line that says what is left out, the hours as before.
    std::vector<std::string> want = pr.fixture_lines;
    want.insert(want.begin() + 1, "Left out: 1 QSO whose date and time cannot be read.");
    // The claimed score counts every contact of the log, its time read or not.
    if (&pr == &kFieldDay) want[2] = "Claimed...: 23       QSO points 23 x 1 + bonus 0";
    EXPECT_EQ(window_lines(r), page(want, 0)) << r.screen_text();
    EXPECT_EQ(r.attr_at(3, kFirstRow + 1), 0x4F);
    // The rate line passes it over.
    const ScenarioResult main = run_at(pr, rows, 175, AnyKeys());
    EXPECT_EQ(trimmed(main.row_text(pr.rate_row).substr(1, 32)), "Last 10...:  4/hr    60 min: 2");
  }
}

TEST(StatisticsLines, AnEmptyLogAndTheContestsOwnScoreLines) {
  static const char* const limit[] = {"One limit line.", nullptr};
  StatisticsRules rules{};
  rules.limit_lines = limit;
  rules.score_lines = [](std::vector<std::string>* lines) {
    lines->push_back("Claimed...: 1234");
    lines->push_back("Bonus.....: 100");
  };
  const std::vector<StatisticsLine> empty =
      statistics_lines(rules, aids::log_statistics({}, rules.limit, 0));
  std::vector<std::string> texts;
  for (const StatisticsLine& l : empty) texts.push_back(l.text);
  const std::vector<std::string> want = {
      "QSOs......: 0        Points....: 0",
      "Claimed...: 1234",
      "Bonus.....: 100",
      "Time on...: 0:00     Time off..: 0:00     Left......: 24:00 of 24:00",
      "One limit line.",
      "",
      "Band       QSOs  Points",
      "",
      "Hour (UTC) QSOs",
      "No QSOs in log.",
  };
  EXPECT_EQ(texts, want);
  // Durations to the nearest minute.
  const struct {
    std::int64_t seconds;
    const char* text;
  } cases[] = {{0, "0:00"},
               {29, "0:00"},
               {30, "0:01"},
               {3599, "1:00"},
               {86400, "24:00"},
               {-5, "0:00"},
               {100 * 3600 + 61, "100:01"}};
  for (const auto& c : cases) EXPECT_EQ(statistics_duration(c.seconds), c.text) << c.seconds;
}

// The rate line of the QSO window, its 32 columns.
std::string rate_line(const Program& pr, const ScenarioResult& r) {
  return trimmed(r.row_text(pr.rate_row).substr(1, 32));
}

// A contact of the log whose stored record no longer matches its checksum (Pellow-SS): the
// Statistics window, which reads the whole log when it opens, names the failure and shows the
// figures of the others; the rate line passes it over.
TEST(StatisticsWindow, NamesAContactThatCannotBeReadAndCountsTheOthers) {
  TempDir dir;
  kSweepstakes.prepare(dir);
  kSweepstakes.write_log(dir, kSweepstakes.start, kFixture);
  // K3AA (minute 10, on 40): one byte of its last field, number_sent, spoilt.
  std::string bytes = dir.read("sweep.dat");
  std::size_t body = std::string::npos;
  for (std::size_t at = bytes.find("K3AA"); at != std::string::npos;
       at = bytes.find("K3AA", at + 1))
    if (bytes.find("Sat Nov", at) < at + 120) body = at;
  ASSERT_NE(body, std::string::npos);
  const std::size_t sent = bytes.find(std::string("\x0b\x00", 2), bytes.find("1994\n", body));
  ASSERT_NE(sent, std::string::npos);
  bytes[sent + 2] = 'X';
  dir.write("sweep.dat", bytes);
  // n: the start-up names the damage and offers a rebuild; the log is used as it is.
  AnyKeys keys;
  keys.text("n").text("y").append(open_statistics());
  const auto at_175 = [](HeadlessConsole& con) {
    con.set_host_time(kSweepstakes.start + 175 * 60);
  };
  const ScenarioResult boxed = kSweepstakes.run(dir, keys, at_175);
  ASSERT_TRUE(boxed.script_ended) << boxed.err;
  EXPECT_NE(boxed.screen_text().find("The statistics are not complete."), std::string::npos)
      << boxed.screen_text();
  keys.key("Esc");
  const ScenarioResult shown = kSweepstakes.run(dir, keys, at_175);
  ASSERT_TRUE(shown.script_ended) << shown.err;
  const std::vector<std::string> lines = window_lines(shown);
  EXPECT_EQ(lines[0], "QSOs......: 10       Points....: 18") << shown.screen_text();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "40            2       2"), lines.end())
      << shown.screen_text();
  // The ten from minute 0 came in 175 minutes.
  const ScenarioResult main = kSweepstakes.run(dir, AnyKeys().text("n").text("y"), at_175);
  ASSERT_TRUE(main.script_ended) << main.err;
  EXPECT_EQ(rate_line(kSweepstakes, main), "Last 10...:  3/hr    60 min: 2") << main.screen_text();
}

TEST(RateLine, FollowsTheClockBesideAWindowThatLeavesItUncovered) {
  for (const Program* program : kPrograms) {
    const Program& pr = *program;
    SCOPED_TRACE(pr.name);
    TempDir dir;
    pr.prepare(dir);
    pr.write_log(dir, pr.start, kFixture);
    // The Window menu pulled down over the top of the QSO window; an hour passes.
    const ScenarioResult r = pr.run(dir, AnyKeys(), [&](HeadlessConsole& con) {
      con.set_host_time(pr.start + 175 * 60);
      con.type("y");
      con.press("Esc");
      con.wait_until(
          [&con] {
            con.advance_ms(3600 * 1000);
            return true;
          },
          0);
      con.wait_until([] { return true; }, 0);
    });
    ASSERT_TRUE(r.script_ended) << r.err;
    EXPECT_NE(r.row_text(3).find("QSO Entry"), std::string::npos) << r.screen_text();
    EXPECT_EQ(rate_line(pr, r), "Last 10...:  3/hr    60 min: 0") << r.screen_text();
  }
}

TEST(RateLine, NeverDrawsOnAReferencePage) {
  for (const Program* program : kPrograms) {
    const Program& pr = *program;
    SCOPED_TRACE(pr.name);
    // Facts, Band Layout, its first page; an hour passes while it is read (or not).
    auto page_after = [&pr](int hours) {
      TempDir dir;
      pr.prepare(dir);
      pr.write_log(dir, pr.start, kFixture);
      dir.write("screens.scr", [] {
        std::FILE* f = std::fopen(bin_path("data/screens.scr").c_str(), "rb");
        std::string bytes;
        if (!f) return bytes;
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
        std::fclose(f);
        return bytes;
      }());
      return pr.run(dir, AnyKeys(), [&](HeadlessConsole& con) {
        con.set_host_time(pr.start + 175 * 60);
        con.type("y");
        con.press("Esc");
        con.type("FB");
        con.press("Enter");
        con.wait_until(
            [&con, hours] {
              con.advance_ms(std::int64_t{hours} * 3600 * 1000);
              return true;
            },
            0);
        con.wait_until([] { return true; }, 0);
      });
    };
    const ScenarioResult still = page_after(0);
    const ScenarioResult later = page_after(1);
    ASSERT_TRUE(still.script_ended && later.script_ended) << later.err;
    ASSERT_EQ(still.row_text(pr.rate_row).find("Last 10"), std::string::npos)
        << "the page is shown";
    EXPECT_EQ(later.row_text(pr.rate_row), still.row_text(pr.rate_row)) << later.screen_text();
  }
}

TEST(RateLine, FollowsTheClockSetForwardOrBack) {
  const struct {
    int minutes;  // the clock moved while a key is awaited at minute 175
    const char* line;
  } cases[] = {
      {0, "Last 10...:  4/hr    60 min: 2"},
      {1, "Last 10...:  4/hr    60 min: 2"},
      // Minute 215: only 170 still in the last hour, ten over 210 minutes is 2.86.
      {40, "Last 10...:  3/hr    60 min: 1"},
      // Back to minute 55 (the operator set the clock): minutes 0 to 40 lie in the last hour,
      // the last ten began at minute 5, 50 minutes ago.
      {-120, "Last 10...:  12/hr   60 min: 5"},
  };
  for (const Program* program : kPrograms) {
    for (const auto& c : cases) {
      const Program& pr = *program;
      SCOPED_TRACE(std::string(pr.name) + " moved " + std::to_string(c.minutes));
      TempDir dir;
      pr.prepare(dir);
      pr.write_log(dir, pr.start, kFixture);
      const ScenarioResult r = pr.run(dir, AnyKeys(), [&](HeadlessConsole& con) {
        con.set_host_time(pr.start + 175 * 60);
        con.type("y");
        con.wait_until(
            [&con, &c] {
              con.advance_ms(std::int64_t{c.minutes} * 60 * 1000);
              return true;
            },
            0);
        con.wait_until([] { return true; }, 0);
      });
      ASSERT_TRUE(r.script_ended) << r.err;
      EXPECT_EQ(rate_line(pr, r), c.line);
    }
  }
}

TEST(RateLine, FollowsTheContactsAddedAndErased) {
  for (const Program* program : kPrograms) {
    const Program& pr = *program;
    SCOPED_TRACE(pr.name);
    // At minute 175 the last ten (minutes 5 to 170) came in 170 minutes: 4 an hour; minutes
    // 150 and 170 lie in the last 60.
    const ScenarioResult start = run_at(pr, kFixture, 175, AnyKeys());
    EXPECT_EQ(rate_line(pr, start), "Last 10...:  4/hr    60 min: 2");
    EXPECT_EQ(start.attr_at(1, pr.rate_row), 0x03);   // the label as dim as the others
    EXPECT_EQ(start.attr_at(14, pr.rate_row), 0x07);  // the figure in the window's colour
    EXPECT_EQ(start.attr_at(22, pr.rate_row), 0x03);
    // One more now: three in the last 60 minutes, the last ten from minute 10 still 4 an hour.
    AnyKeys add = pr.contact("K99ZZ");
    const ScenarioResult added = run_at(pr, kFixture, 175, add);
    EXPECT_EQ(rate_line(pr, added), "Last 10...:  4/hr    60 min: 3") << added.screen_text();
    // Erased again (F6 on the contact shown after F3): as before.
    AnyKeys erase = pr.contact("K99ZZ");
    erase.key("F6").text("y");
    const ScenarioResult erased = run_at(pr, kFixture, 175, erase);
    EXPECT_EQ(rate_line(pr, erased), "Last 10...:  4/hr    60 min: 2") << erased.screen_text();
  }
}

// A contact every `every` minutes from minute `from` to `to`.
std::vector<Row> run_of(int from, int to, int every) {
  std::vector<Row> rows;
  for (int m = from; m <= to; m += every) rows.push_back({m, "20", "20CW"});
  return rows;
}

TEST(RateLine, StartUpReadsOnlyTheNewestContactsOfTheLog) {
  std::vector<Row> busy = run_of(0, 1380, 20);
  const std::vector<Row> last_hour = run_of(1386, 1440, 2);  // 28 in the last hour
  busy.insert(busy.end(), last_hour.begin(), last_hour.end());
  const struct {
    const char* what;
    std::vector<Row> rows;
    int now_minute;
    int most_reads;  // the ten newest or those of the last hour, and the one that ends the walk
    const char* line;
  } cases[] = {
      // Ten over minutes 1260 to 1440, read at 1445: 185 minutes.
      {"a day of contacts", run_of(0, 1440, 20), 1445, 11, "Last 10...:  3/hr    60 min: 3"},
      // The ten newest from 22:00 on the first day to 01:00 on the next.
      {"ten across midnight", run_of(0, 420, 20), 425, 11, "Last 10...:  3/hr    60 min: 3"},
      // 28 in the last hour: ten over minutes 1422 to 1440, read at 1441.
      {"a busy last hour", busy, 1441, 29, "Last 10...:  32/hr   60 min: 28"},
  };
  for (const Program* program : kPrograms) {
    for (const auto& c : cases) {
      const Program& pr = *program;
      SCOPED_TRACE(std::string(pr.name) + ", " + c.what);
      // What the start-up read, told by the program (its own process) while it waits for a key.
      int reads = -1;
      std::size_t kept = 0;
      TempDir dir;
      pr.prepare(dir);
      pr.write_log(dir, pr.start, c.rows);
      const ScenarioResult r = pr.run(dir, AnyKeys(), [&](HeadlessConsole& con) {
        con.set_host_time(pr.start + c.now_minute * 60);
        con.type("y");
        con.wait_until(
            [] {
              std::fprintf(stderr, "reads %d kept %zu\n", rate_book_reads(), rate_book_kept());
              return true;
            },
            0);
      });
      ASSERT_TRUE(r.script_ended) << r.err;
      ASSERT_EQ(std::sscanf(r.err.c_str(), "reads %d kept %zu", &reads, &kept), 2) << r.err;
      EXPECT_EQ(rate_line(pr, r), c.line) << r.screen_text();
      EXPECT_GT(reads, 0);
      EXPECT_LE(reads, c.most_reads);
      EXPECT_LT(kept, static_cast<std::size_t>(c.most_reads));
    }
  }
}

// A contact's date and time set anew (Alt+F4) moves it in time but not in the log's order by
// entry (nor, in Pellow-FD, in the order of its day): an early contact given a time of the last
// hour counts there, and (Pellow-FD, whose log has an order in time) still after a new start.
TEST(RateLine, CountsAnEarlyContactWhoseTimeIsSetIntoTheLastHour) {
  const char* const kSsToMinute20 = "PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn";
  const char* const kFdToMinute20 = kSsToMinute20;
  const struct {
    const Program* program;
    const char* to_minute_20;  // from the blank form, in call order
    const char* date;          // the new time (the stamp's second is 1)
    const char* time;
    bool restart;
    const char* line;  // at minute 305
  } cases[] = {
      // Minute 302: the ten newest from minute 140 came in 165 minutes; 260, 280, 300 and 302
      // in the last hour.
      {&kSweepstakes, kSsToMinute20, "110694", "0202", false, "Last 10...:  4/hr    60 min: 4"},
      {&kFieldDay, kFdToMinute20, "062726", "2302", true, "Last 10...:  4/hr    60 min: 4"},
      // Minute 310, ahead of the clock (which the change sets there and back): among the ten
      // newest, not yet in the last hour.
      {&kSweepstakes, kSsToMinute20, "110694", "0210", false, "Last 10...:  4/hr    60 min: 3"},
      {&kFieldDay, kFdToMinute20, "062726", "2310", true, "Last 10...:  4/hr    60 min: 3"},
  };
  for (const auto& c : cases) {
    const Program& pr = *c.program;
    SCOPED_TRACE(std::string(pr.name) + " to " + c.time);
    TempDir dir;
    pr.prepare(dir);
    pr.write_log(dir, pr.start, run_of(0, 300, 20));
    // Minute 20 (K2AA) takes its new time.
    AnyKeys keys;
    keys.text("y");
    keys = keys_of(keys, c.to_minute_20);
    keys.key("Alt+F4").text(c.date).text(c.time).key("F2");
    const auto at_305 = [&pr](HeadlessConsole& con) { con.set_host_time(pr.start + 305 * 60); };
    const ScenarioResult changed = pr.run(dir, keys, at_305);
    ASSERT_TRUE(changed.script_ended) << changed.err;
    EXPECT_NE(changed.screen_text().find(" K2AA "), std::string::npos) << changed.screen_text();
    EXPECT_EQ(rate_line(pr, changed), c.line) << changed.screen_text();
    if (!c.restart) continue;
    const ScenarioResult restarted = pr.run(dir, AnyKeys().text("y"), at_305);
    ASSERT_TRUE(restarted.script_ended) << restarted.err;
    EXPECT_EQ(rate_line(pr, restarted), c.line) << restarted.screen_text();
  }
}

TEST(RateLine, FollowsTheClockAndNeverDrawsOverAWindow) {
  for (const Program* program : kPrograms) {
    const Program& pr = *program;
    SCOPED_TRACE(pr.name);
    const auto hour_later = [](HeadlessConsole& con) {
      // A pause in which an hour passes, and one in which the program waits for a key.
      con.wait_until(
          [&con] {
            con.advance_ms(3600 * 1000);
            return true;
          },
          0);
      con.wait_until([] { return true; }, 0);
    };
    // An hour after minute 175 nothing lies in the last 60 minutes and the last ten came in
    // 230 minutes: 3 an hour. Two letters typed into Call stay there with the cursor after them.
    TempDir dir;
    pr.prepare(dir);
    pr.write_log(dir, pr.start, kFixture);
    const ScenarioResult later = pr.run(dir, AnyKeys(), [&](HeadlessConsole& con) {
      con.set_host_time(pr.start + 175 * 60);
      con.type("y");
      con.type("K1");
      hour_later(con);
    });
    ASSERT_TRUE(later.script_ended) << later.err;
    EXPECT_EQ(rate_line(pr, later), "Last 10...:  3/hr    60 min: 0") << later.screen_text();
    EXPECT_EQ(later.cursor_row, 5);
    EXPECT_EQ(later.cursor_col, 9);
    // With the Statistics window open the hour passes under it: the window stays whole.
    TempDir dir2;
    pr.prepare(dir2);
    pr.write_log(dir2, pr.start, kFixture);
    const ScenarioResult covered = pr.run(dir2, AnyKeys(), [&](HeadlessConsole& con) {
      con.set_host_time(pr.start + 175 * 60);
      con.type("y");
      open_statistics().feed(con);
      hour_later(con);
    });
    ASSERT_TRUE(covered.script_ended) << covered.err;
    EXPECT_EQ(window_lines(covered), page(pr.fixture_lines, 0)) << covered.screen_text();
    // Closed (Esc, and Esc again from the menu bar): the line has caught up with the clock.
    TempDir dir3;
    pr.prepare(dir3);
    pr.write_log(dir3, pr.start, kFixture);
    const ScenarioResult closed = pr.run(dir3, AnyKeys(), [&](HeadlessConsole& con) {
      con.set_host_time(pr.start + 175 * 60);
      con.type("y");
      open_statistics().feed(con);
      hour_later(con);
      con.press("Esc");
      con.press("Esc");
    });
    ASSERT_TRUE(closed.script_ended) << closed.err;
    EXPECT_EQ(rate_line(pr, closed), "Last 10...:  3/hr    60 min: 0") << closed.screen_text();
  }
}

}  // namespace

namespace {

TEST(RateLine, KeepsItsColumnsForEveryFigure) {
  const struct {
    int rate, hour;
    const char* text;
  } cases[] = {
      {-1, 0, "Last 10...:  --      60 min: 0"},
      {4, 2, "Last 10...:  4/hr    60 min: 2"},
      {1440, 10, "Last 10...:  1440/hr 60 min: 10"},
      {36000, 999, "Last 10...:  9999/hr 60 min: 999"},
      {36000, 12345, "Last 10...:  9999/hr 60 min: 123"},  // cut at the window's edge
  };
  for (const auto& c : cases) {
    aids::Rates r;
    r.last_ten_per_hour = c.rate;
    r.last_hour = c.hour;
    EXPECT_EQ(rate_line_text(r), c.text) << c.rate << " " << c.hour;
  }
}

}  // namespace
