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
  ASSERT_EQ(options.size(), 19u);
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
