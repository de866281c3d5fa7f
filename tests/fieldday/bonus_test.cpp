// The entry's power category and bonuses and the claimed score: bonus.fd read back line by
// line (damage named, never trusted), logs and settings with scores worked out by hand, the
// Bonus window of a whole run, and the Claimed figure of the QSO window following adds,
// changes, erases and a restart.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fd_support.h"
#include "fieldday/fd_bonus.h"
#include "fieldday/fd_claimed.h"
#include "fieldday/fd_group.h"
#include "fieldday/fd_record.h"

namespace {

using fieldday::FdEntry;
using fieldday::PowerCategory;

// The index of a bonus kind by its key in the file.
std::size_t kind(const char* key) {
  for (int i = 0; i < fieldday::fd_bonus_kind_count(); ++i)
    if (std::strcmp(fieldday::fd_bonus_kinds()[i].key, key) == 0)
      return static_cast<std::size_t>(i);
  ADD_FAILURE() << "no bonus kind " << key;
  return 0;
}

struct ParseCase {
  const char* name;
  std::string text;
  bool power_set;
  PowerCategory power;
  std::vector<std::pair<const char*, int>> counts;  // the kinds that are not 0
  std::string problem;
};

TEST(FdEntryFile, EachLineIsReadOrNamedAsDamage) {
  const std::vector<ParseCase> cases = {
      {"empty", "", false, PowerCategory::high, {}, ""},
      {"power and two bonuses",
       "power=LOW\nemergency_power=2\nmessages_handled=12\n",
       true,
       PowerCategory::low,
       {{"emergency_power", 2}, {"messages_handled", 12}},
       ""},
      {"CR LF, lower case, blanks",
       "# note\r\npower= qrp \r\nyouth=3\r\n",
       true,
       PowerCategory::qrp,
       {{"youth", 3}},
       ""},
      {"blank power is no category",
       "power=\nsatellite=1\n",
       false,
       PowerCategory::high,
       {{"satellite", 1}},
       ""},
      {"a power that is none",
       "power=MEDIUM\nsatellite=1\n",
       false,
       PowerCategory::high,
       {{"satellite", 1}},
       "power"},
      {"counts out of range",
       "youth=1000\ngota_contacts=-1\nsatellite=1x\nsocial_media=\n",
       false,
       PowerCategory::high,
       {},
       "youth, gota_contacts, satellite, social_media"},
      {"lines of another file",
       "garbage\nrigs=3\npower=HIGH\n",
       true,
       PowerCategory::high,
       {},
       "a damaged line, a damaged line"},
      {"bytes that are no text",
       std::string("power=LOW\n\x01\x02\0\xff=7\nyouth=2", 24),
       true,
       PowerCategory::low,
       {{"youth", 2}},
       "a damaged line"},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    FdEntry e;
    std::string problem;
    fieldday::fd_entry_parse(c.text, &e, &problem);
    EXPECT_EQ(e.power_set, c.power_set);
    if (c.power_set) {
      EXPECT_EQ(e.power, c.power);
    }
    std::vector<int> want(static_cast<std::size_t>(fieldday::fd_bonus_kind_count()), 0);
    for (const auto& [key, count] : c.counts) want[kind(key)] = count;
    EXPECT_EQ(e.counts, want);
    EXPECT_EQ(problem, c.problem);
  }
}

TEST(FdEntryFile, WritesEveryKindAndReadsItBack) {
  FdEntry e;
  e.power_set = true;
  e.power = PowerCategory::qrp;
  e.counts[kind("emergency_power")] = 3;
  e.counts[kind("gota_contacts")] = 41;
  std::string expected =
      "# Pellow-FD entry: power category and bonuses earned (written by the program)\n"
      "power=QRP\n";
  for (int i = 0; i < fieldday::fd_bonus_kind_count(); ++i) {
    const char* key = fieldday::fd_bonus_kinds()[i].key;
    const int count = std::strcmp(key, "emergency_power") == 0 ? 3
                      : std::strcmp(key, "gota_contacts") == 0 ? 41
                                                               : 0;
    expected += std::string(key) + "=" + std::to_string(count) + "\n";
  }
  EXPECT_EQ(fieldday::fd_entry_text(e), expected);

  TempDir dir;
  ASSERT_TRUE(fieldday::fd_entry_write(dir.file("bonus.fd").c_str(), e));
  EXPECT_EQ(dir.read("bonus.fd"), expected);
  FdEntry back;
  std::string problem;
  ASSERT_TRUE(fieldday::fd_entry_read(dir.file("bonus.fd").c_str(), &back, &problem));
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(back.power_set);
  EXPECT_EQ(back.power, PowerCategory::qrp);
  EXPECT_EQ(back.counts, e.counts);

  // A missing file gives the defaults; one longer than a bonus file can be is read up to its
  // limit and named.
  EXPECT_FALSE(fieldday::fd_entry_read(dir.file("none.fd").c_str(), &back, &problem));
  EXPECT_FALSE(back.power_set);
  dir.write("long.fd", "power=LOW\n" + std::string(100000, '#'));
  problem.clear();
  ASSERT_TRUE(fieldday::fd_entry_read(dir.file("long.fd").c_str(), &back, &problem));
  EXPECT_TRUE(back.power_set);
  EXPECT_EQ(problem, "too long");
}

// ---------------------------------------------------------------------------------------------
// Scores worked out by hand: QSO points (phone 1, CW 2, digital 2; a call once per band and
// mode class; unknown band or mode 0) x the power multiplier (QRP 5, LOW 2, HIGH 1, none
// chosen 1) + the bonus points (each kind up to its most).

struct Logged {
  const char* call;
  const char* band;
  const char* frequency;
};

struct ScoreCase {
  const char* name;
  const char* station_mode;  // the mine entry's mode
  std::vector<Logged> log;
  const char* power;  // "" none chosen
  std::vector<std::pair<const char*, int>> bonuses;
  long long qso_points;
  long long claimed;
};

TEST(FdScore, LogsAndSettingsGiveTheScoresWorkedOutByHand) {
  const std::vector<ScoreCase> cases = {
      // 2 + 1 + 2 = 5 points, x 2; 2 transmitters on emergency power 200, 12 messages 100.
      {"modes and bands, low power",
       "CW",
       {{"K1ABC", "20", ""}, {"K1ABC", "20PH", ""}, {"K1ABC", "40", "7.030"}},
       "LOW",
       {{"emergency_power", 2}, {"messages_handled", 12}},
       5,
       310},
      // 20, 20M and 14.025 on 20: one band for the score; 2 points once, x 5.
      {"one band however typed, QRP",
       "CW",
       {{"N0CALL", "20", ""}, {"N0CALL", "20M", ""}, {"N0CALL", "", "14.025"}},
       "QRP",
       {},
       2,
       10},
      // No mode known: nothing; the satellite on FM 1; youth at most 5 x 20.
      {"no mode, satellite, youth capped",
       "",
       {{"W1AW", "20", ""}, {"W1AW", "SATFM", ""}},
       "HIGH",
       {{"youth", 7}},
       1,
       101},
      // Digital 2 each; no category chosen counts x 1; GOTA contacts 5 each, no most.
      {"digital, no category yet",
       "PH",
       {{"K2XX", "40FT8", "7.074"},
        {"K3YY", "20 DG", ""},
        {"K3YY", "20RY", ""},
        {"K4ZZ", "10", ""}},
       "",
       {{"gota_contacts", 30}},
       2 + 2 + 1,
       5 + 150},
      {"an empty log claims its bonuses", "CW", {}, "LOW", {{"safety_officer", 1}}, 0, 100},
  };
  for (const ScoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::snprintf(fieldday::mine.my_mode, sizeof fieldday::mine.my_mode, "%-3s", c.station_mode);
    std::vector<fieldday::FdStationContact> contacts;
    unsigned second = 0;
    for (const Logged& l : c.log) {
      fieldday::FdStationContact s;
      std::snprintf(s.q.call, sizeof s.q.call, "%-12s", l.call);
      std::snprintf(s.q.band, sizeof s.q.band, "%-6s", l.band);
      std::snprintf(s.q.frequency, sizeof s.q.frequency, "%-8s", l.frequency);
      std::snprintf(s.q.date_time, sizeof s.q.date_time, "Sat Jun 27 18:00:%02u 2026\n",
                    second++ % 60);
      s.station = "A";
      contacts.push_back(s);
    }
    const fieldday::FdGroup g = fieldday::fd_group_of(contacts);
    FdEntry e;
    e.power_set = fieldday::fd_power_of_word(c.power, &e.power);
    for (const auto& [key, count] : c.bonuses) e.counts[kind(key)] = count;
    EXPECT_EQ(g.log.qso_points, c.qso_points);
    EXPECT_EQ(fieldday::fd_entry_score(e, g.log.qso_points), c.claimed);
  }
  fieldday::mine = {};
}

// ---------------------------------------------------------------------------------------------
// Whole runs.

// The mine entry W1AW 3A CT with `mode`, typed into its screen (its message taken by Enter).
FdKeys& mine_entry(FdKeys& keys, const std::string& mode) {
  keys.key("Esc").text("O").text("M");
  keys.text("W1AW").key("Tab").text("3A").key("Tab").text("CT").key("Tab").text(mode).key("F2");
  return keys.key("Enter").key("Esc").key("Esc");
}

ScenarioResult run_at(const TempDir& dir, const FdKeys& keys) {
  return run_fd(dir, keys, [](HeadlessConsole& con) {
    con.set_host_time(jun2026(27, 18, 5, 0));
    con.set_key_step_ms(100);
  });
}

TEST(FdClaimed, TheQsoWindowFollowsAddsChangesErasesAndARestart) {
  TempDir dir;
  prepare_fd_contest(dir);
  keep_fd_messages(dir);
  // Low power (x 2) and three messages handled (30).
  dir.write("bonus.fd", "power=LOW\nmessages_handled=3\n");
  FdKeys keys;
  mine_entry(keys.text("y"), "CW");
  // The band-text duplicate rule, which lets a call in again under another band text of the
  // same band: the score still counts such a contact once.
  keys.key("Esc").text("O").text("D").key("Esc");
  keys.contact("K1ABC", "2A", "CT", "20", "", "", "Enter").key("F9");   // 2 x 2 + 30 = 34
  keys.contact("K1ABC", "2A", "CT", "20M", "", "", "Enter").key("F9");  // the same band: 34
  keys.contact("N1XYZ", "1D", "NH", "40PH", "", "", "Enter");           // + 1 x 2 = 36
  // The contact shown goes to CW (+ 1 x 2 = 38); the cursor stayed in its Band field.
  keys.text("40CW").key("F4").key("Enter");
  const ScenarioResult changed = run_at(dir, keys);
  EXPECT_EQ(fd_figure(changed, kFdClaimedRow), "38") << changed.screen_text();
  EXPECT_EQ(changed.row_text(kFdClaimedRow).substr(1, 11), "Claimed...:");

  prepare_fd_contest(dir);
  FdKeys again;
  again.text("y").key("PgUp");  // the last contact, N1XYZ on 40CW
  const ScenarioResult restarted = run_at(dir, again);
  EXPECT_EQ(fd_figure(restarted, kFdClaimedRow), "38") << "counted again from the log";

  // A contact added (+ 2 x 2 = 42) and erased again (38).
  prepare_fd_contest(dir);
  FdKeys erase;
  erase.text("y").contact("W9AAA", "1A", "IL", "20CW", "", "", "Enter");
  erase.key("F6").text("y").key("Enter");
  const ScenarioResult erased = run_at(dir, erase);
  ASSERT_EQ(dump_fd_log(dir).size(), 3u) << erased.screen_text();
  EXPECT_EQ(fd_figure(erased, kFdClaimedRow), "38") << erased.screen_text();

  // K1ABC on 20 CW once more: the key stands in the log already, nothing is added ...
  prepare_fd_contest(dir);
  FdKeys repeat;
  repeat.text("y").contact("K1ABC", "2A", "CT", "20CW", "", "", "Enter");
  const ScenarioResult repeated = run_at(dir, repeat);
  ASSERT_EQ(dump_fd_log(dir).size(), 4u) << repeated.screen_text();
  EXPECT_EQ(fd_figure(repeated, kFdClaimedRow), "38");
  // ... and erasing a repeat takes nothing off while another contact has its key.
  prepare_fd_contest(dir);
  FdKeys again_erased;
  again_erased.text("y").contact("K1ABC", "2A", "CT", "20 CW", "", "", "Enter");
  again_erased.key("F6").text("y").key("Enter");
  const ScenarioResult kept = run_at(dir, again_erased);
  ASSERT_EQ(dump_fd_log(dir).size(), 4u) << kept.screen_text();
  EXPECT_EQ(fd_figure(kept, kFdClaimedRow), "38");
}

TEST(FdBonusWindow, SavesWhatIsTypedRefusesWhatIsNotAndTheScoreFollows) {
  TempDir dir;
  prepare_fd_contest(dir);
  keep_fd_messages(dir);
  FdKeys first;
  mine_entry(first.text("y"), "CW");
  first.contact("K1ABC", "2A", "CT", "20", "", "", "Enter").key("F9");
  // A power that is no category is refused; nothing is written.
  first.key("Esc").text("O").text("B").text("MAX").key("F2");
  const ScenarioResult refused = run_at(dir, first);
  EXPECT_TRUE(fd_screen_has(refused, "Power: QRP, LOW or HIGH.")) << refused.screen_text();
  EXPECT_FALSE(dir.exists("bonus.fd"));

  // The window counts as the fields are typed, before anything is saved.
  prepare_fd_contest(dir);
  FdKeys typing;
  typing.text("y").key("Esc").text("O").text("B").text("LOW ").text("2").key("Tab");
  for (int i = 0; i < 4; ++i) typing.key("Tab");
  typing.text("15").key("Tab");
  const ScenarioResult counting = run_at(dir, typing);
  EXPECT_TRUE(fd_screen_has(counting, "QSO points 2 x 2 + bonus 300 = claimed score 304"))
      << counting.screen_text();
  EXPECT_EQ(counting.row_text(4).substr(50, 18), "2        200  20  ");  // count, points, most
  EXPECT_FALSE(dir.exists("bonus.fd"));

  // LOW (the full field moves on), two transmitters on emergency power, and five fields
  // further 15 messages handled (counted as 10).
  prepare_fd_contest(dir);
  FdKeys keys;
  keys.text("y").key("Esc").text("O").text("B").text("LOW ").text("2").key("Tab");
  for (int i = 0; i < 4; ++i) keys.key("Tab");
  keys.text("15").key("F2").key("Enter");
  const ScenarioResult r = run_at(dir, keys);
  FdEntry e;
  std::string problem;
  ASSERT_TRUE(fieldday::fd_entry_read(dir.file("bonus.fd").c_str(), &e, &problem))
      << r.screen_text();
  EXPECT_EQ(problem, "");
  EXPECT_EQ(e.power, PowerCategory::low);
  std::vector<int> want(e.counts.size(), 0);
  want[kind("emergency_power")] = 2;
  want[kind("messages_handled")] = 15;
  EXPECT_EQ(e.counts, want);
  // The QSO window shows it when the window closes: 2 points x 2 + 200 + 100.
  EXPECT_EQ(fd_figure(r, kFdClaimedRow), "304") << r.screen_text();

  // Esc leaves the file as it was.
  prepare_fd_contest(dir);
  const std::string saved = dir.read("bonus.fd");
  FdKeys leave;
  leave.text("y").key("Esc").text("O").text("B").text("QRP").key("Esc");
  const ScenarioResult left = run_at(dir, leave);
  EXPECT_EQ(dir.read("bonus.fd"), saved);
  EXPECT_EQ(fd_figure(left, kFdClaimedRow), "304");
}

TEST(FdBonusWindow, ADamagedFileIsNamedAndCountsWhatCouldBeRead) {
  TempDir dir;
  prepare_fd_contest(dir);
  dir.write("bonus.fd", std::string("power=QRP\nyouth=abc\n\x01\x02\xfe\nsafety_officer=1\n"));
  FdKeys keys;
  keys.key("Enter").text("y");
  const ScenarioResult r = run_at(dir, keys);
  EXPECT_TRUE(r.was_presented("BONUS.FD damaged: see Bonus.")) << r.screen_text();
  EXPECT_EQ(fd_figure(r, kFdClaimedRow), "100");  // no contacts, the safety officer
}

}  // namespace
