// Whole runs of Field Day QSO entry: the four refusals, the duplicate rule of the same call on
// the same band text, section or country texts of any length, the figures after each add,
// band, frequency and operator carried to the next contact, the period marks, and the counts
// recounted from the log after a restart. Each log is walked with kfdump afterwards.
#include <gtest/gtest.h>

#include "fd_support.h"

namespace {

constexpr int kHigh = 700;
constexpr int kLow = 150;

// Messages stay until a key is pressed, so that a run whose keys end at a message shows it.
void keep_messages(const TempDir& dir) {
  dir.write("pelfd.opt", fd_options_bytes(5, 0, 0, 0.0));
}

// Half-second messages: a run goes on past them without keys.
void short_messages(const TempDir& dir) {
  dir.write("pelfd.opt", fd_options_bytes(1, 0, 0, 0.0));
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
  return s;
}

TEST(FdRefusals, EachBlankFieldShowsItsMessageAndStoresNothing) {
  struct Case {
    const char* what;
    FdKeys keys;
    const char* message;
  };
  const Case cases[] = {
      {"blank call", FdKeys().key("Tab").text("2A").key("F3"), "Blank CALL field."},
      {"blank exch", FdKeys().contact("N0CALL", "", "CT", "20", "", "", ""), "Blank EXCH field."},
      {"blank sect", FdKeys().contact("N0CALL", "2A", "", "20", "", "", ""), "Blank SECT field."},
      {"blank band", FdKeys().contact("N0CALL", "2A", "CT", "", "14.025", "", ""),
       "Blank BAND field."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_fd_contest(dir);
    keep_messages(dir);
    ScenarioResult r = run_fd(dir, FdKeys().text("y").append(c.keys));
    EXPECT_TRUE(r.script_ended);
    EXPECT_TRUE(fd_screen_has(r, c.message)) << r.screen_text();
    EXPECT_EQ(r.attr_at(25, 10) >> 4, 4) << "an error box is red";
    ASSERT_FALSE(r.beeps.empty());
    EXPECT_EQ(r.beeps.back().freq, kLow);
    EXPECT_TRUE(dump_fd_log(dir).empty());
  }
}

TEST(FdDuplicates, TheSameCallCountsOncePerBandText) {
  TempDir dir;
  prepare_fd_contest(dir);
  short_messages(dir);
  FdKeys keys;
  keys.text("y")
      .contact("N0CALL", "2A", "CT", "20")
      .contact("N0CALL", "2A", "CT", "40")
      .contact("N0CALL", "3A", "CT", "20m")  // another band text: another band
      .contact("N0CALL", "1D", "EMA", "20", "", "", "")
      .quit();
  ScenarioResult r = run_fd(dir, keys);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(fd_beeps_of(r, kHigh), 1) << "one \"Duplicate Contact.\"";
  const auto rows = dump_fd_log(dir);
  ASSERT_EQ(rows.size(), 3u);
  std::vector<std::string> bands;
  for (const auto& row : rows) bands.push_back(row.band());
  // The field stores letters upper-cased; 20M is still not 20.
  EXPECT_EQ(bands, (std::vector<std::string>{"20    ", "40    ", "20M   "}));
}

TEST(FdDuplicates, TheRefusedContactShowsTheEarlierOneOnThatBand) {
  TempDir dir;
  prepare_fd_contest(dir);
  keep_messages(dir);
  FdKeys keys;
  keys.text("y")
      .contact("N0CALL", "2A", "CT", "20", "14.030", "K1ABC")
      .key("Enter")  // the "QSO Added." box
      .contact("N0CALL", "5F", "WMA", "20", "", "W1XYZ", "");
  ScenarioResult r = run_fd(dir, keys);
  EXPECT_TRUE(fd_screen_has(r, "Duplicate Contact.")) << r.screen_text();
  EXPECT_EQ(r.attr_at(25, 10) >> 4, 4);
  EXPECT_EQ(r.beeps.back().freq, kHigh);
  // Once the box is gone the form shows the contact logged on that band.
  r = run_fd(dir, FdKeys()
                      .text("y")
                      .contact("N0CALL", "5F", "WMA", "20", "", "W1XYZ", "")
                      .key("Enter")
                      .key("Tab"));
  EXPECT_FALSE(fd_screen_has(r, "Duplicate Contact."));
  EXPECT_EQ(r.row_text(kFdCallRow + 1).substr(kFdYoursCol, 3), "2A ") << "the earlier class";
  EXPECT_EQ(r.row_text(kFdOperRow).substr(kFdYoursCol, 5), "K1ABC");
  EXPECT_EQ(dump_fd_log(dir).size(), 1u);
}

TEST(FdSections, CountryNamesAndUnlistedTextsAreAcceptedAndCounted) {
  TempDir dir;
  prepare_fd_contest(dir);
  short_messages(dir);
  FdKeys keys;
  keys.text("y")
      .contact("JA1ABC", "1A", "JAPAN", "15")
      .contact("DL1XYZ", "2A", "FEDERAL REPUBLIC OF GERMAN", "15")  // cut at 25 characters
      .contact("XX9AA", "1B", "XYZ", "15")
      .contact("K1ABC", "3A", "CT", "15")
      .contact("JA2ABC", "2A", "JAPAN", "15");
  ScenarioResult r = run_fd(dir, keys);
  EXPECT_TRUE(r.script_ended);
  EXPECT_EQ(fd_figure(r, kFdQsosRow), "5");
  EXPECT_EQ(fd_figure(r, kFdSectionsRow), "1");
  EXPECT_EQ(fd_figure(r, kFdCountriesRow), "3") << "JAPAN, the long name and XYZ";
  const auto rows = dump_fd_log(dir);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1].section(), "FEDERAL REPUBLIC OF GERMA");
  EXPECT_EQ(trimmed(rows[2].section()), "XYZ");
  // CT's cell in the grid is painted black on cyan.
  int ct_col = -1;
  for (int col = 35; col < 79 && ct_col < 0; ++col)
    if (r.row_text(4).substr(col, 3) == "CT ") ct_col = col;
  ASSERT_GE(ct_col, 0) << r.screen_text();
  EXPECT_EQ(r.attr_at(ct_col, 4), 0x30);
}

TEST(FdEntry, BandFrequencyAndOperatorCarryOverAndTheMarksFollowThePeriods) {
  TempDir dir;
  prepare_fd_contest(dir);
  short_messages(dir);
  FdKeys keys;
  keys.text("y")
      .contact("K1ABC", "2A", "CT", "20", "14.030", "W1AW")
      .contact("K2DEF", "1D", "ENY", "", "", "")  // band, frequency and operator kept
      .key("F2")
      .text("y")  // stop: "OFF" on the last
      .key("F2")
      .text("y")  // continue
      .contact("K3GHI", "4A", "EPA", "40", "7.040", "N1OP")
      .quit();
  ScenarioResult r =
      run_fd(dir, keys, [](HeadlessConsole& con) { con.set_host_time(jun2026(27, 18, 0, 0)); });
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const auto rows = dump_fd_log(dir);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].band(), "20    ");
  EXPECT_EQ(rows[1].frequency(), "14.030  ");
  EXPECT_EQ(rows[1].oper(), "W1AW        ");
  EXPECT_EQ(rows[0].on_off(), "ON ");
  EXPECT_EQ(rows[1].on_off(), "OFF");
  EXPECT_EQ(rows[2].on_off(), "OFF") << "opened and closed the second period";
  EXPECT_EQ(rows[0].date_time().substr(0, 10), "Sat Jun 27");
  // 2026: 126 x 365 + 27 + 151 days.
  EXPECT_EQ(rows[0].day_key(), "0000000001011010001011000");
}

constexpr int kFdFreqRow = kFdBandRow - 1;

// Frequency, band and operator the form shows.
std::vector<std::string> carried(const ScenarioResult& r) {
  return {r.row_text(kFdFreqRow).substr(kFdYoursCol, 8),
          r.row_text(kFdBandRow).substr(kFdYoursCol, 6),
          r.row_text(kFdOperRow).substr(kFdYoursCol, 12)};
}

TEST(FdEntry, ACleanFormTakesBandFrequencyAndOperatorFromTheLastContactAdded) {
  // K1AA on 14.040, 20, by OP1; K2BB on 15 by OP2 with the frequency blanked. Whatever contact
  // is shown before the form is cleared, the clean form is K2BB's.
  struct Case {
    const char* what;
    FdKeys clean;
  };
  const Case cases[] = {
      {"PgUp to K1AA, F9", FdKeys().key("PgUp").key("F9")},
      {"PgUp to K1AA, erased", FdKeys().key("PgUp").key("F6").text("y")},
  };
  const std::vector<std::string> k2bb = {"        ", "15    ", "OP2         "};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_fd_contest(dir);
    short_messages(dir);
    FdKeys keys;
    keys.text("y").contact("K1AA", "2A", "CT", "20", "14.040", "OP1");
    keys.contact("K2BB", "1D", "ENY", "15", "        ", "OP2").append(c.clean);
    ScenarioResult r = run_fd(dir, keys);
    EXPECT_EQ(carried(r), k2bb) << r.screen_text();
  }
}

TEST(FdRestart, TheFormStartsWithTheValuesOfTheContactLoggedLastAndF9KeepsThem) {
  struct Case {
    const char* what;
    FdKeys log;
    std::vector<std::string> values;
    bool reused = false;  // the last contact has a lower record number than another
  };
  const Case cases[] = {
      {"two contacts",
       FdKeys()
           .contact("K1AA", "2A", "CT", "20", "14.040", "OP1")
           .contact("K2BB", "1D", "ENY", "40", "7.040   ", "OP2"),
       {"7.040   ", "40    ", "OP2         "}},
      // K1AA erased, then K3CC logged under the record number K1AA had, below K2BB's.
      {"the last one in a record number freed by an erase",
       FdKeys()
           .contact("K1AA", "2A", "CT", "20", "14.040", "OP1")
           .contact("K2BB", "1D", "ENY", "40", "7.040   ", "OP2")
           .key("PgUp")
           .key("F6")
           .text("y")
           .contact("K3CC", "3A", "NH", "15", "21.040  ", "OP3"),
       {"21.040  ", "15    ", "OP3         "},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_fd_contest(dir);
    short_messages(dir);
    ScenarioResult first =
        run_fd(dir, FdKeys().text("y").append(c.log).quit(), [](HeadlessConsole& con) {
          con.set_host_time(jun2026(27, 18, 0, 0));
          con.set_key_step_ms(1000);
        });
    ASSERT_EQ(first.exit_code, 0) << first.screen_text();
    const auto rows = dump_fd_log(dir);
    ASSERT_EQ(rows.size(), 2u);
    if (c.reused) {
      EXPECT_EQ(rows[0].call(), "K3CC        ");
      EXPECT_LT(rows[0].number, rows[1].number) << "K3CC took the record number K1AA had";
    }

    prepare_fd_contest(dir);  // quit deleted temp.$$$
    ScenarioResult again = run_fd(dir, FdKeys().text("y"));
    EXPECT_EQ(carried(again), c.values) << again.screen_text();
    prepare_fd_contest(dir);
    again = run_fd(dir, FdKeys().text("y").key("PgUp").key("F9"));
    EXPECT_EQ(carried(again), c.values) << again.screen_text();
  }
}

TEST(FdFrequencyAndBand, AFrequencyOutsideTheBandTypedIsRefusedOnF3AndF4) {
  struct Case {
    const char* what;
    FdKeys keys;  // after the start question
    int stored;   // contacts in the log afterwards
  };
  const Case cases[] = {
      {"F3: 14040 on 15", FdKeys().contact("W1AW", "2A", "CT", "15", "14040", "", ""), 0},
      {"F3: 14.250 on 40", FdKeys().contact("W1AW", "2A", "CT", "40", "14.250", "", ""), 0},
      {"F3: 146.520 on 70", FdKeys().contact("W1AW", "2A", "CT", "70", "146.520", "", ""), 0},
      {"F4: the band changed to 15 under 14.040",
       FdKeys()
           .contact("W1AW", "2A", "CT", "20", "14.040", "", "Enter")  // "QSO Added."
           .text("15    ")
           .key("F4"),
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_fd_contest(dir);
    keep_messages(dir);
    FdKeys keys;
    keys.text("y").append(c.keys);
    ScenarioResult r = run_fd(dir, keys);
    EXPECT_TRUE(fd_screen_has(r, "Freq not in BAND.")) << r.screen_text();
    EXPECT_EQ(r.attr_at(25, 10) >> 4, 4) << "an error box is red";
    ASSERT_FALSE(r.beeps.empty());
    EXPECT_EQ(r.beeps.back().freq, kLow);
    const auto rows = dump_fd_log(dir);
    ASSERT_EQ(static_cast<int>(rows.size()), c.stored);
    for (const auto& row : rows) EXPECT_EQ(row.band(), "20    ");
    // Once the box is gone the cursor stands on Freq.
    TempDir next;
    prepare_fd_contest(next);
    keep_messages(next);
    keys.key("Enter");
    r = run_fd(next, keys);
    EXPECT_FALSE(fd_screen_has(r, "Freq not in BAND."));
    EXPECT_EQ(r.cursor_row, kFdFreqRow) << r.screen_text();
    EXPECT_EQ(r.cursor_col, kFdYoursCol);
  }
}

TEST(FdFrequencyAndBand, TheBandTextsOfFieldDayAreReadAsTheExportReadsThem) {
  const std::pair<const char*, const char*> cases[] = {
      {"144.200", "2M FM"}, {"432.100", "70"}, {"14040", "20CW"}, {"3.800", "75"}, {"", "20"}};
  for (const auto& [freq, band] : cases) {
    SCOPED_TRACE(std::string(freq) + " / " + band);
    TempDir dir;
    prepare_fd_contest(dir);
    ScenarioResult r = run_fd(dir, FdKeys().text("y").contact("W1AW", "2A", "CT", band, freq));
    EXPECT_FALSE(fd_screen_has(r, "Freq not in BAND."));
    EXPECT_EQ(dump_fd_log(dir).size(), 1u);
  }
}

TEST(FdEntry, TheScreenShowsFieldDayLabelsAndFigures) {
  TempDir dir;
  prepare_fd_contest(dir);
  keep_messages(dir);
  ScenarioResult r = run_fd(dir, FdKeys().text("y").contact("K1ABC", "2A", "CT", "20"));
  EXPECT_NE(r.row_text(2).find("Field Day Contest"), std::string::npos);
  EXPECT_EQ(fd_row(r, kFdCallRow).substr(1, 5), "Call\xF9");
  EXPECT_EQ(r.row_text(kFdCallRow + 1).substr(1, 5), "Exch:");
  EXPECT_EQ(r.row_text(kFdSectRow).substr(1, 5), "Sect\xF9");
  EXPECT_EQ(r.row_text(kFdOperRow).substr(1, 5), "Oper:");
  EXPECT_EQ(r.row_text(kFdDateRow).substr(1, 5), "Date\xF9");
  EXPECT_EQ(r.row_text(kFdQsosRow).substr(1, 14), "QSOs......:  1");
  EXPECT_EQ(r.row_text(kFdCountriesRow).substr(1, 11), "Countries.:");
  EXPECT_EQ(r.row_text(22).substr(1, 11), "Total Time:");
  EXPECT_EQ(r.char_at(0, kFdCallRow), 0x10) << "the order pointer on the call row";
}

TEST(FdRestart, ThreeHundredContactsAreStillThreeHundredAfterARestart) {
  TempDir dir;
  prepare_fd_contest(dir);
  dir.write("pelfd.opt", fd_options_bytes(1, 0, 0, 0.0));
  FdKeys keys;
  keys.text("y");
  for (int i = 0; i < 300; ++i) {
    const std::string call = "K" + std::to_string(i);
    // Every tenth contact a country of its own: 30 countries.
    keys.contact(call, "1A", i % 10 == 0 ? "LAND" + std::to_string(i) : "CT", "20");
  }
  keys.quit();
  ScenarioResult first = run_fd(dir, keys);
  ASSERT_EQ(first.exit_code, 0) << first.screen_text();
  const std::string options = dir.read("pelfd.opt");
  ASSERT_EQ(options.size(), 20u);
  EXPECT_EQ(static_cast<unsigned char>(options[9]), 300 & 0xFF) << "the file keeps 8 bits";

  prepare_fd_contest(dir);  // quit deleted temp.$$$
  ScenarioResult again = run_fd(dir, FdKeys());
  EXPECT_TRUE(again.script_ended);
  EXPECT_TRUE(fd_screen_has(again, "Continue Field Day.")) << again.screen_text();
  EXPECT_EQ(fd_figure(again, kFdQsosRow), "300");
  EXPECT_EQ(fd_figure(again, kFdCountriesRow), "30");
  EXPECT_EQ(dump_fd_log(dir).size(), 300u);
}

}  // namespace
