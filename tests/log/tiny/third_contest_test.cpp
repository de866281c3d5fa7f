// A third contest on the shared code: the zones contest of this folder logs, refuses, browses,
// changes, erases, prints and exports through the same routines as the two programs, and its
// listener hears each step in order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/app.h"
#include "key_script.h"
#include "log/log_files.h"
#include "program_support.h"
#include "scenario.h"
#include "shell/options.h"
#include "tiny_contest.h"

namespace {

// A key script of the zones contest: contacts typed into its form.
class ZoneKeys : public KeyScript<ZoneKeys> {
 public:
  ZoneKeys& contact(const std::string& call, const std::string& zone, const std::string& name,
                    const std::string& mode = "CW", const std::string& band = "20",
                    const std::string& then = "F9") {
    return contact_fields({{call, 12}, {zone, 2}, {name, 10}, {mode, 2}, {"", 7}, {band, 3}}, then);
  }
};

// The grid of the zones as section.dat: a heading line, then zones 1 to 40 ten to a line, in
// cells of four characters whose last one on a line is its line end.
std::string zone_grid() {
  std::string grid = "CQ zones worked:\n";
  for (int zone = 1; zone <= 40; ++zone) {
    char cell[8];
    std::snprintf(cell, sizeof cell, zone % 10 == 0 ? "%-3d\n" : "%-4d", zone);
    grid += cell;
  }
  return grid;
}

// pelzt.opt: the settings part with this message time (5: a message waits for a key), and the
// operating time.
std::string options_bytes(int message_time, double op_seconds) {
  std::uint8_t b[kOptionsHeadBytes + 8] = {
      0, 7, 0, static_cast<std::uint8_t>(message_time), 0, 15, 18, 'E', 'F'};
  options_put_double(b + kOptionsHeadBytes, op_seconds);
  return std::string(reinterpret_cast<char*>(b), sizeof b);
}

// A contest directory: the hand-over of W1AW, the key legends and help of Pellow-SS, the zone
// grid as section.dat, and messages that wait for a key when `waiting`.
void prepare(const TempDir& dir, bool waiting = false) {
  prepare_program_dir(dir, "W1AW", {"pelss.key", "pelss.hlp"});
  dir.write("section.dat", zone_grid());
  if (waiting) dir.write("pelzt.opt", options_bytes(5, 0.0));
}

// Runs the zones contest in `dir` on 6 November 1994, 03:00 UTC, with the keys.
ScenarioResult run_zones(const TempDir& dir, const ZoneKeys& keys) {
  return run_scenario(
      dir.path(),
      [&](HeadlessConsole& con) {
        std::tm t{};
        t.tm_year = 94;
        t.tm_mon = 10;
        t.tm_mday = 6;
        t.tm_hour = 3;
        con.set_host_time(static_cast<std::int64_t>(timegm(&t)));
        keys.feed(con);
      },
      [] {
        static char arg0[] = "pellow-zt";
        static char arg1[] = "/@";
        char* argv[] = {arg0, arg1, nullptr};
        app_main(tiny::contest, 2, argv);
      });
}

// The contacts of zones.dat in entry order, read through the contest's own field table.
std::vector<tiny::Contact> logged(const TempDir& dir) {
  std::vector<tiny::Contact> out;
  KeyFile file;
  const std::string name = dir.file("zones.dat");
  if (kf_open(&file, name.c_str(), record_buffer, kRecordBufferBytes) != 0) return out;
  for (int rc = kf_step(&file, 3, KF_STEP_FIRST); rc == 0; rc = kf_step(&file, 3, KF_STEP_NEXT)) {
    EXPECT_EQ(kf_read(&file, tiny::qso_table), 0);
    out.push_back(tiny::qso);
  }
  EXPECT_EQ(kf_close(&file), 0);
  return out;
}

std::string text(const char* s, std::size_t n) {
  std::string t(s, strnlen(s, n));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// A contact as "NUMBER CALL ZONE NAME MODE".
std::string line(const tiny::Contact& c) {
  return text(c.number, 5) + " " + text(c.call, 12) + " " + text(c.zone, 2) + " " +
         text(c.name, 10) + " " + text(c.mode, 2);
}

std::vector<std::string> lines(const std::vector<tiny::Contact>& contacts) {
  std::vector<std::string> out;
  for (const tiny::Contact& c : contacts) out.push_back(line(c));
  return out;
}

// A started contest with three contacts: K1AA in zone 5 on CW, K2BB in zone 14 on phone, and
// K1AA again in zone 5 on phone (the same call in another mode).
ZoneKeys three_contacts() {
  ZoneKeys keys;
  keys.text("y")
      .contact("K1AA", "5", "ANN")
      .contact("K2BB", "14", "BOB", "PH")
      .contact("K1AA", "5", "ANN", "PH");
  return keys;
}

// The figures of the QSO window: score, zones, contacts.
std::vector<std::string> figures(const ScenarioResult& r) {
  std::vector<std::string> out;
  for (int row : {16, 17, 18}) {
    std::string s = r.row_text(row).substr(14, 8);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    out.push_back(s);
  }
  return out;
}

using Lines = std::vector<std::string>;

constexpr int kCallRow = 5;   // screen row of the Call field
constexpr int kFieldCol = 7;  // screen column of the Yours fields

TEST(ThirdContest, EachRuleOfTheFormRefusesWithItsMessageAndStoresNothing) {
  struct Case {
    const char* what;
    ZoneKeys keys;
    const char* message;
    Lines stored;
  };
  // Messages wait for a key here: "QSO Added." takes one (F9), then F9 clears the form.
  const Case cases[] = {
      {"blank call", ZoneKeys().key("Tab").text("5").key("F3"), "Blank CALL field.", {}},
      {"zone 0", ZoneKeys().contact("K1AA", "0", "ANN", "CW", "20", ""), "Bad ZONE field.", {}},
      {"zone 41", ZoneKeys().contact("K1AA", "41", "ANN", "CW", "20", ""), "Bad ZONE field.", {}},
      {"blank zone", ZoneKeys().contact("K1AA", "", "ANN", "CW", "20", ""), "Bad ZONE field.", {}},
      {"blank name", ZoneKeys().contact("K1AA", "5", "", "CW", "20", ""), "Blank NAME field.", {}},
      {"a mode of neither",
       ZoneKeys().contact("K1AA", "5", "ANN", "SS", "20", ""),
       "Bad MODE field.",
       {}},
      {"blank mode", ZoneKeys().contact("K1AA", "5", "ANN", "", "20", ""), "Bad MODE field.", {}},
      {"the call again in its mode",
       ZoneKeys().contact("K1AA", "5", "ANN").key("F9").contact("K1AA", "7", "AL", "CW", "20", ""),
       "Dupe on MODE.",
       {"00001 K1AA 5 ANN CW"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare(dir, true);
    ZoneKeys keys;
    keys.text("y").append(c.keys);
    const ScenarioResult r = run_zones(dir, keys);
    EXPECT_TRUE(r.script_ended);
    EXPECT_NE(r.screen_text().find(c.message), std::string::npos) << r.screen_text();
    EXPECT_EQ(lines(logged(dir)), c.stored);
    EXPECT_EQ(dir.read("heard.txt"), c.stored.empty() ? "" : "added 00001 K1AA\n");
  }
}

TEST(ThirdContest, TheSameCallCountsOncePerModeAndTheScoreIsContactsTimesZones) {
  TempDir dir;
  prepare(dir);
  const ScenarioResult r = run_zones(dir, three_contacts());
  EXPECT_EQ(lines(logged(dir)),
            (Lines{"00001 K1AA 5 ANN CW", "00002 K2BB 14 BOB PH", "00003 K1AA 5 ANN PH"}));
  EXPECT_EQ(figures(r), (Lines{"6", "2", "3"})) << r.screen_text();
  // The sections window is the contest's 4 x 10 grid of zones, not the programs' 11 x 11:
  // its right border after zone 10's cell, its lower border under zones 31 to 40.
  EXPECT_EQ(r.char_at(75, 4), 0xB3);
  EXPECT_EQ(r.char_at(50, 8), 0xC4);
  EXPECT_EQ(r.char_at(50, 9), ' ');
  // The grid marks the zones worked: 5 and 14, not 1.
  EXPECT_EQ(r.attr_at(51, 4), 0x30);
  EXPECT_EQ(r.attr_at(47, 5), 0x30);
  EXPECT_NE(r.attr_at(35, 4), 0x30);
  // The clean form carries the last contact's mode and band on.
  EXPECT_EQ(r.row_text(8).substr(kFieldCol, 2), "PH");
  EXPECT_EQ(r.row_text(11).substr(kFieldCol, 3), "20 ");
  EXPECT_EQ(dir.read("heard.txt"), "added 00001 K1AA\nadded 00002 K2BB\nadded 00003 K1AA\n");
}

TEST(ThirdContest, BrowsingChangingAndErasingKeepTheFiguresAndTellTheListenerInOrder) {
  TempDir dir;
  prepare(dir);
  ZoneKeys keys = three_contacts();
  // F5 finds K2BB; its zone becomes 5 (typed 05) and F4 stores it: one zone is left.
  keys.text("K2BB").key("F5").key("Tab").text("05").key("F4");
  const ScenarioResult changed = run_zones(dir, keys);
  EXPECT_EQ(lines(logged(dir)),
            (Lines{"00001 K1AA 5 ANN CW", "00002 K2BB 5 BOB PH", "00003 K1AA 5 ANN PH"}));
  EXPECT_EQ(figures(changed), (Lines{"3", "1", "3"})) << changed.screen_text();
  EXPECT_NE(changed.attr_at(47, 5), 0x30) << "zone 14 is no longer worked";
  EXPECT_EQ(changed.attr_at(51, 4), 0x30);

  // PgUp from the changed contact in call order shows the K1AA before it; a change of that
  // K1AA's mode to CW would make it a duplicate of the other: refused, nothing stored.
  TempDir again;
  prepare(again);
  ZoneKeys more = keys;
  more.key("PgUp");
  const ScenarioResult browsed = run_zones(again, more);
  EXPECT_EQ(browsed.row_text(kCallRow).substr(kFieldCol, 4), "K1AA") << browsed.screen_text();
  const std::string shown_mode = browsed.row_text(8).substr(kFieldCol, 2);
  // The cursor stays on Name, where the full zone field moved it.
  EXPECT_EQ(browsed.cursor_row, 7);
  more.key("Tab").text(shown_mode == "PH" ? "CW" : "PH").key("F4");
  TempDir third;
  prepare(third);
  const ScenarioResult refused = run_zones(third, more);
  EXPECT_TRUE(refused.was_presented("Dupe on MODE.")) << refused.screen_text();
  EXPECT_EQ(lines(logged(third)),
            (Lines{"00001 K1AA 5 ANN CW", "00002 K2BB 5 BOB PH", "00003 K1AA 5 ANN PH"}));

  // F6 erases the contact shown after the question: two contacts, one zone.
  more.key("F6").text("y");
  TempDir fourth;
  prepare(fourth);
  const ScenarioResult erased = run_zones(fourth, more);
  const Lines left = lines(logged(fourth));
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(figures(erased), (Lines{"2", "1", "2"})) << erased.screen_text();
  const std::string gone = shown_mode == "PH" ? "00003" : "00001";
  for (const std::string& l : left) EXPECT_NE(l.substr(0, 5), gone);
  EXPECT_EQ(fourth.read("heard.txt"),
            "added 00001 K1AA\nadded 00002 K2BB\nadded 00003 K1AA\nchanged 00002 K2BB 5\n"
            "erased " +
                gone + "\n");
}

TEST(ThirdContest, ARestartCountsTheLogAgainAndNumbersOn) {
  TempDir dir;
  prepare(dir);
  ZoneKeys first = three_contacts();
  run_zones(dir, first.quit());
  prepare_program_dir(dir, "W1AW", {});  // the quit deleted the hand-over
  ZoneKeys next;
  next.text("y");
  const ScenarioResult restarted = run_zones(dir, next);
  EXPECT_EQ(figures(restarted), (Lines{"6", "2", "3"})) << restarted.screen_text();
  EXPECT_EQ(restarted.attr_at(47, 5), 0x30);
  next.contact("K3CC", "33", "CAL", "");
  prepare_program_dir(dir, "W1AW", {});
  run_zones(dir, next);
  const Lines log = lines(logged(dir));
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[3], "00004 K3CC 33 CAL PH") << "numbered on, in the mode of the last contact";
}

// The contest directory of three contacts logged and the operator's own entry stored on the
// mine screen (W1AW, zone 5, Hiram): the run quits.
void log_three_with_mine(const TempDir& dir) {
  prepare(dir);
  ZoneKeys keys = three_contacts();
  keys.key("Esc").text("O").text("M").text("W1AW").key("Tab").text("05").text("HIRAM").key("F2");
  keys.key("Esc").key("Esc").key("F8");
  run_zones(dir, keys.quit());
  prepare_program_dir(dir, "W1AW", {});  // the quit deleted the hand-over
}

// The bytes of a fixture file of tests/fixtures/tiny.
std::string fixture(const std::string& name) {
  std::string bytes;
  if (std::FILE* f = std::fopen(fixture_path("tiny/" + name).c_str(), "rb")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    std::fclose(f);
  }
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

TEST(ThirdContest, AllQsosPrintsTheLogAndTheDupeSheetInTheContestsOwnLines) {
  TempDir dir;
  log_three_with_mine(dir);
  ZoneKeys keys;
  keys.text("y").key("Esc").text("P").text("A").key("Enter");
  for (int i = 0; i < 6; ++i) keys.key("F9");  // read and passed over while printing
  run_zones(dir, keys);
  EXPECT_EQ(dir.read("lpt1.prn"), fixture("zones.prn"));
}

TEST(ThirdContest, ExportWritesTheCabrilloAndAdifFilesWithTheContestsColumns) {
  TempDir dir;
  log_three_with_mine(dir);
  ZoneKeys keys;
  keys.text("y").key("Esc").text("L").text("E").key("Tab").text("CW").key("Tab").text("LOW");
  for (int i = 0; i < 5; ++i) keys.key("Tab");  // Category, Transmitter, Call, Zone
  keys.text("W1AW").key("Tab").text("Zones Club").key("Tab").text("Hiram Maxim").key("Tab");
  keys.text("1 Main Street");
  for (int i = 0; i < 6; ++i) keys.key("Enter");  // the empty address lines to Email
  keys.text("w1aw@example.org").key("Enter");
  const ScenarioResult r = run_zones(dir, keys);
  EXPECT_TRUE(r.was_presented("QSOs Exported: 3"));
  EXPECT_EQ(dir.read("zones.log"), fixture("zones.log"));
  EXPECT_EQ(dir.read("zones.adi"), fixture("zones.adi"));
}

// The entry numbers of the contact lines of a printout, in order.
Lines numbers_printed(const std::string& stream) {
  Lines out;
  for (std::size_t at = stream.find("03:00  "); at != std::string::npos;
       at = stream.find("03:00  ", at + 1))
    out.push_back(stream.substr(at + 7, 5));
  return out;
}

TEST(ThirdContest, ChooseQsosMatchesTheContestsOwnFields) {
  struct Case {
    const char* what;
    int line;  // of the field list: Call, Zone, Name, Mode, Band
    const char* typed;
    Lines numbers;
  };
  const Case cases[] = {
      {"a call begun", 1, "K1", {"00001", "00003"}},
      {"a zone", 2, "5", {"00001", "00003"}},
      {"a zone is matched whole: 1 is not 14", 2, "1", {}},
      {"a mode", 4, "PH", {"00002", "00003"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    log_three_with_mine(dir);
    ZoneKeys keys;
    keys.text("y").key("Esc").text("P").text("C");
    for (int i = 1; i < c.line; ++i) keys.key("Down");
    keys.key("Enter").text(c.typed).key("F3");
    for (int i = 0; i < 4; ++i) keys.key("F9");  // read and passed over while printing
    const ScenarioResult r = run_zones(dir, keys);
    EXPECT_EQ(numbers_printed(dir.read("printzt.dat")), c.numbers);
    EXPECT_TRUE(r.was_presented(c.numbers.empty()
                                    ? std::string("No matching QSOs found.")
                                    : "QSOs Printed: " + std::to_string(c.numbers.size())));
  }
}

}  // namespace
