// Whole runs of paging, changing, erasing and searching the Field Day log: F7 through the call,
// section and day orders with the pointer, Begin QSO and PgDn in day order, the duplicate rule
// of a changed band, the counts through real F4 changes and F6 erases, and F5 by call and by
// the first letters of a country in the 25-character section field. Each log is walked with
// kfdump afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "fd_support.h"

namespace {

constexpr unsigned char kPointer = 0x10;

// Messages stay until a key; or half-second messages that a run goes on past.
void keep_messages(const TempDir& dir) {
  dir.write("pelfd.opt", fd_options_bytes(5, 0, 0, 0.0));
}
void short_messages(const TempDir& dir) {
  dir.write("pelfd.opt", fd_options_bytes(1, 0, 0, 0.0));
}

// A run of Pellow-FD from 27 June 2026, 00:00, each key read moving the clock `step_ms` on.
ScenarioResult run_stepping(const TempDir& dir, const FdKeys& keys, int step_ms) {
  return run_fd(dir, keys, [step_ms](HeadlessConsole& con) {
    con.set_host_time(jun2026(27, 0, 0, 0));
    con.set_key_step_ms(step_ms);
  });
}

std::string call_shown(const ScenarioResult& r) {
  std::string s = r.row_text(kFdCallRow).substr(kFdYoursCol, 12);
  return s.substr(0, s.find(' '));
}

// Three contacts about twenty hours apart (an hour per key), so that each has a day of its
// own; the call, section and day orders all differ.
FdKeys three_days() {
  FdKeys keys;
  keys.text("y")
      .contact("W9ZZZ", "2A", "CT", "20")
      .contact("K1AAA", "3A", "ME", "20")
      .contact("N5MMM", "1D", "AL", "20");
  return keys;
}

TEST(FdBrowse, F7GoesFromSectionToDayOrderAndPagingFollowsTheDays) {
  struct Case {
    const char* what;
    FdKeys then;
    const char* call;
    int pointer_row;
  };
  const Case cases[] = {
      {"F7 once: section order", FdKeys().key("F7"), "", kFdSectRow},
      {"F7 twice: day order", FdKeys().key("F7").key("F7"), "", kFdDateRow},
      {"three times: call order again", FdKeys().key("F7").key("F7").key("F7"), "", kFdCallRow},
      {"Begin QSO in section order", FdKeys().key("F7").key("Esc").text("T").text("B"), "N5MMM",
       kFdSectRow},
      {"Begin QSO in day order", FdKeys().key("F7").key("F7").key("Esc").text("T").text("B"),
       "W9ZZZ", kFdDateRow},
      {"Ending QSO in day order", FdKeys().key("F7").key("F7").key("Esc").text("T").text("E"),
       "N5MMM", kFdDateRow},
      {"PgDn in day order",
       FdKeys().key("F7").key("F7").key("Esc").text("T").text("B").key("Esc").key("PgDn"), "K1AAA",
       kFdDateRow},
      {"PgUp in call order", FdKeys().key("Esc").text("T").text("E").key("Esc").key("PgUp"),
       "N5MMM", kFdCallRow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_fd_contest(dir);
    short_messages(dir);
    FdKeys keys = three_days();
    keys.key("F9").append(c.then);
    ScenarioResult r = run_stepping(dir, keys, 3600 * 1000);
    if (*c.call) {
      EXPECT_EQ(call_shown(r), c.call) << r.screen_text();
    }
    for (int row : {kFdCallRow, kFdSectRow, kFdDateRow})
      EXPECT_EQ(r.char_at(0, row) == kPointer, row == c.pointer_row) << "row " << row;
  }
  // The days really differ, and ascend in the order of entry.
  TempDir dir;
  prepare_fd_contest(dir);
  short_messages(dir);
  run_stepping(dir, three_days(), 3600 * 1000);
  const auto rows = dump_fd_log(dir);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_LT(rows[0].day_key(), rows[1].day_key());
  EXPECT_LT(rows[1].day_key(), rows[2].day_key());
}

TEST(FdBrowse, PgDnAtTheLastDaySaysEndOfLog) {
  TempDir dir;
  prepare_fd_contest(dir);
  keep_messages(dir);
  FdKeys waiting;
  waiting.text("y");
  for (const char* call : {"W9ZZZ", "K1AAA", "N5MMM"})
    waiting.contact(call, "2A", "CT", "20", "", "", "Enter").key("F9");
  waiting.key("F7").key("F7").key("Esc").text("T").text("E").key("Esc").key("PgDn");
  ScenarioResult r = run_stepping(dir, waiting, 3600 * 1000);
  EXPECT_TRUE(fd_screen_has(r, "End of log.")) << r.screen_text();
  EXPECT_EQ(call_shown(r), "N5MMM");
}

// Keys that bring the contact with this call into the form: typed in the (cleared) call
// field and found with F5.
FdKeys& find_call(FdKeys& keys, const std::string& call) {
  return keys.key("F9").text(call).key("F5");
}

TEST(FdChange, ABandOntoATakenBandIsADuplicateAndOtherFieldsAreLeftAlone) {
  TempDir dir;
  prepare_fd_contest(dir);
  keep_messages(dir);
  FdKeys keys;
  keys.text("y")
      .contact("N0CALL", "2A", "CT", "20", "", "", "Enter")
      .key("F9")
      .contact("N0CALL", "2A", "CT", "40", "", "", "Enter");
  // The contact on 40 is in the form, the cursor on its band: its class changed, then its
  // band to 20.
  FdKeys band = keys;
  keys.key("Up").key("Up").key("Up").text("3A").key("F4");
  ScenarioResult changed = run_stepping(dir, keys, 100);
  EXPECT_TRUE(fd_screen_has(changed, "QSO entry Changed.")) << changed.screen_text();
  auto rows = dump_fd_log(dir);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].exchange(), "3A ");
  EXPECT_EQ(rows[1].band(), "40    ");

  TempDir other;
  prepare_fd_contest(other);
  keep_messages(other);
  band.text("20").key("F4");
  ScenarioResult refused = run_stepping(other, band, 100);
  EXPECT_TRUE(fd_screen_has(refused, "Duplicate Contact.")) << refused.screen_text();
  EXPECT_EQ(refused.beeps.back().freq, 700);
  rows = dump_fd_log(other);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].band(), "40    ") << "the contact keeps its band";
}

TEST(FdChange, AfterARefusedBandTheNextChangeGoesToTheContactShown) {
  // W2XYZ on 20 and on 15; the 15 m contact in the form, the cursor on its band. 14.260 and
  // 20 are refused; the form shows the 15 m contact again, and what is changed next is it.
  struct Case {
    const char* what;
    FdKeys then;                       // after the refusal's box
    std::vector<std::string> fifteen;  // the 15 m contact afterwards: band, frequency, operator
  };
  const Case cases[] = {
      {"band and frequency to 10",
       FdKeys().key("Up").text("10    ").key("Up").key("Up").text("28.025  ").key("F4"),
       {"10    ", "28.025  ", "OP1         "}},
      {"only the operator", FdKeys().text("OP9").key("F4"), {"15    ", "21.025  ", "OP9         "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_fd_contest(dir);
    keep_messages(dir);
    FdKeys keys;
    keys.text("y")
        .contact("W2XYZ", "2A", "CT", "20", "14.250", "OP1", "Enter")
        .key("F9")
        .contact("W2XYZ", "2A", "CT", "15", "21.025", "", "Enter")
        .key("Up")
        .text("14.260  20    ")  // frequency and band, then on to Oper
        .key("F4")
        .key("Enter")  // "Duplicate Contact."
        .append(c.then);
    ScenarioResult r = run_stepping(dir, keys, 100);
    EXPECT_TRUE(fd_screen_has(r, "QSO entry Changed.")) << r.screen_text();
    EXPECT_EQ(fd_beeps_of(r, 700), 1) << "one \"Duplicate Contact.\"";
    const auto rows = dump_fd_log(dir);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].band(), "20    ") << "the 20 m contact is left alone";
    EXPECT_EQ(rows[0].frequency(), "14.250  ");
    EXPECT_EQ(rows[0].oper(), "OP1         ");
    EXPECT_EQ((std::vector<std::string>{rows[1].band(), rows[1].frequency(), rows[1].oper()}),
              c.fifteen);
  }
}

// The contest started, K1ABC (CT, 20) logged and cleared, then a second contact logged and
// left in the form with the cursor on its band.
FdKeys second_in_form(const std::string& call, const std::string& exch, const std::string& sect,
                      const std::string& band) {
  FdKeys keys;
  keys.text("y").contact("K1ABC", "2A", "CT", "20", "", "", "F9");
  keys.contact(call, exch, sect, band, "", "", "");
  return keys;
}

TEST(FdChange, JapanToGermanyKeepsOneCountry) {
  TempDir dir;
  prepare_fd_contest(dir);
  short_messages(dir);
  FdKeys keys = second_in_form("JA1XYZ", "1A", "JAPAN", "15");
  keys.key("Up").key("Up").text("GERMANY").key("F4");
  ScenarioResult r = run_stepping(dir, keys, 100);
  EXPECT_EQ(fd_figure(r, kFdCountriesRow), "1") << r.screen_text();
  EXPECT_EQ(fd_figure(r, kFdSectionsRow), "1");
  EXPECT_EQ(fd_figure(r, kFdQsosRow), "2");
  const auto rows = dump_fd_log(dir);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].section(), "GERMANY                  ");
  EXPECT_EQ(rows[1].call(), "JA1XYZ      ");
}

TEST(FdChange, AltF4GivesTheContactAnotherDayAndItsDayKey) {
  TempDir dir;
  prepare_fd_contest(dir);
  short_messages(dir);
  FdKeys keys = second_in_form("W1AW", "3A", "EMA", "40");
  keys.key("Alt+F4").text("062826").text("0930").key("F2");
  ScenarioResult r = run_fd(dir, keys, [](HeadlessConsole& con) {
    con.set_host_time(jun2026(27, 18, 5, 0));
    con.set_key_step_ms(100);
  });
  EXPECT_NE(r.row_text(kFdDateRow).find("Sun Jun 28 09:30:01 2026"), std::string::npos)
      << r.screen_text();
  const auto rows = dump_fd_log(dir);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].call(), "W1AW        ");
  EXPECT_EQ(rows[1].date_time(), "Sun Jun 28 09:30:01 2026\n");
  EXPECT_GT(rows[1].day_key(), rows[0].day_key()) << "the day key follows the new date";
  EXPECT_EQ(rows[0].date_time().substr(0, 16), "Sat Jun 27 18:05") << "the other stays";
}

TEST(FdErase, TwoCtAndOneJapanCountDownThroughF6) {
  struct Step {
    const char* call;
    const char* qsos;
    const char* sections;
    const char* countries;
  };
  // Erasing one CT contact changes nothing; the other unmarks CT; JAPAN takes the country.
  const Step steps[] = {
      {"", "3", "1", "1"},
      {"K1ABC", "2", "1", "1"},
      {"K1DEF", "1", "0", "1"},
      {"JA1XYZ", "0", "0", "0"},
  };
  FdKeys keys;
  keys.text("y")
      .contact("K1ABC", "2A", "CT", "20")
      .contact("K1DEF", "3A", "CT", "20")
      .contact("JA1XYZ", "1A", "JAPAN", "15");
  for (const Step& s : steps) {
    SCOPED_TRACE(*s.call ? s.call : "logged");
    if (*s.call) find_call(keys, s.call).key("F6").text("y");
    TempDir dir;
    prepare_fd_contest(dir);
    short_messages(dir);
    ScenarioResult r = run_stepping(dir, keys, 100);
    EXPECT_EQ(fd_figure(r, kFdQsosRow), s.qsos) << r.screen_text();
    EXPECT_EQ(fd_figure(r, kFdSectionsRow), s.sections);
    EXPECT_EQ(fd_figure(r, kFdCountriesRow), s.countries);
    EXPECT_EQ(dump_fd_log(dir).size(), static_cast<std::size_t>(std::stoi(s.qsos)));
  }
}

TEST(FdErase, ContactsOfTheSameSecondKeepTimeTextsOfTheirOwn) {
  // The clock stands still (messages wait for a key): both contacts are logged in the same
  // second. The time text, which identifies a contact, takes the next second for the second
  // one, and F6 erases the contact shown, not the other.
  FdKeys keys;
  keys.text("y")
      .contact("K1ABC", "2A", "EMA", "20", "", "", "Enter")
      .key("F9")
      .contact("JA1XYZ", "1A", "JAPAN", "15", "", "", "Enter")
      .key("F9");
  TempDir two;
  prepare_fd_contest(two);
  keep_messages(two);
  run_stepping(two, keys, 0);
  const auto both = dump_fd_log(two);
  ASSERT_EQ(both.size(), 2u);
  // The start-up's own pauses have moved the clock to a second of its own before the first.
  const std::string first = both[0].date_time();
  ASSERT_EQ(first.size(), 25u);
  std::string next = first;
  next[18] = static_cast<char>(next[18] + 1);
  EXPECT_EQ(first.substr(0, 17), "Sat Jun 27 00:00:");
  EXPECT_LT(first[18], '9');
  EXPECT_EQ(both[1].date_time(), next);
  EXPECT_EQ(both[0].day_key(), both[1].day_key());

  TempDir dir;
  prepare_fd_contest(dir);
  keep_messages(dir);
  find_call(keys, "JA1").key("Enter").key("F6").text("y").key("Enter");
  ScenarioResult r = run_stepping(dir, keys, 0);
  EXPECT_EQ(fd_figure(r, kFdCountriesRow), "0") << r.screen_text();
  EXPECT_EQ(fd_figure(r, kFdSectionsRow), "1");
  const auto rows = dump_fd_log(dir);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].call(), "K1ABC       ");
}

TEST(FdSearch, ByCallAndByTheFirstLettersOfACountry) {
  FdKeys keys;
  keys.text("y")
      .contact("JA1XYZ", "1A", "JAPAN", "15")
      .contact("JA2XYZ", "2A", "JAPAN", "20")
      .contact("K1ABC", "3A", "JAMAICA", "40")
      .contact("W1AW", "4A", "CT", "20");
  // One call: "QSO found." and the contact in the form once the message has gone.
  {
    TempDir dir;
    prepare_fd_contest(dir);
    keep_messages(dir);
    FdKeys one = keys;
    find_call(one, "JA1");
    FdKeys after = one;
    ScenarioResult r = run_stepping(dir, one, 100);
    EXPECT_TRUE(fd_screen_has(r, "QSO found.")) << r.screen_text();
    TempDir again;
    prepare_fd_contest(again);
    short_messages(again);
    r = run_stepping(again, after, 100);
    EXPECT_EQ(call_shown(r), "JA1XYZ") << r.screen_text();
    EXPECT_EQ(r.row_text(kFdBandRow).substr(kFdYoursCol, 2), "15");
  }
  // The first letters typed in Sect: every country beginning with them, in section order.
  {
    TempDir dir;
    prepare_fd_contest(dir);
    short_messages(dir);
    FdKeys list = keys;
    list.key("F9").key("Tab").key("Tab").text("JA").key("F5");
    ScenarioResult r = run_stepping(dir, list, 100);
    EXPECT_NE(r.row_text(3).find(" Find Results "), std::string::npos) << r.screen_text();
    EXPECT_NE(r.row_text(4).find(" K1ABC       \xF9  3A  \xF9 JAM \xF9 40  "), std::string::npos)
        << r.screen_text();
    EXPECT_NE(r.row_text(5).find(" JA1XYZ      \xF9  1A  \xF9 JAP \xF9 15  "), std::string::npos);
    EXPECT_NE(r.row_text(6).find(" JA2XYZ      \xF9  2A  \xF9 JAP \xF9 20  "), std::string::npos);
    EXPECT_EQ(r.row_text(7).find("W1AW"), std::string::npos);
    EXPECT_EQ(r.char_at(0, kFdSectRow), kPointer) << "the search leaves section order";

    // Down and Enter bring the second hit into the form; Esc closes the list.
    TempDir picked_dir;
    prepare_fd_contest(picked_dir);
    short_messages(picked_dir);
    list.key("Down").key("Enter").key("Esc");
    ScenarioResult picked = run_stepping(picked_dir, list, 100);
    EXPECT_EQ(call_shown(picked), "JA1XYZ") << picked.screen_text();
    EXPECT_EQ(picked.row_text(kFdSectRow).substr(kFdYoursCol, 5), "JAPAN");
  }
  // By call, several hits: the list in call order.
  {
    TempDir dir;
    prepare_fd_contest(dir);
    short_messages(dir);
    FdKeys calls = keys;
    find_call(calls, "JA");
    ScenarioResult r = run_stepping(dir, calls, 100);
    EXPECT_NE(r.row_text(4).find("JA1XYZ"), std::string::npos) << r.screen_text();
    EXPECT_NE(r.row_text(5).find("JA2XYZ"), std::string::npos);
    EXPECT_EQ(r.row_text(6).find("K1ABC"), std::string::npos);
  }
}

TEST(FdSearch, EscWithoutAPickOnANewContactBringsBackTheFormAsItWas) {
  // After F9 a new contact typed in every field (2M, 144.200 and OP2 over the carried values),
  // its call the start of two logged calls: F5 lists both, Esc brings the form back.
  TempDir dir;
  prepare_fd_contest(dir);
  short_messages(dir);
  FdKeys keys;
  keys.text("y")
      .contact("K1ABA", "2A", "CT", "20", "14.040", "OP1")
      .contact("K1ABB", "3A", "ME", "15", "21.040", "OP1")
      .key("Tab")
      .text("1D")
      .key("Tab")
      .text("NH")
      .key("Tab")
      .text("144.200 2M    OP2")
      .key("Tab")  // back to the call
      .text("K1AB")
      .key("F5")
      .key("Esc");
  ScenarioResult r = run_stepping(dir, keys, 100);
  EXPECT_FALSE(fd_screen_has(r, " Find Results "));
  EXPECT_EQ(r.row_text(kFdCallRow).substr(kFdYoursCol, 12), "K1AB        ") << r.screen_text();
  EXPECT_EQ(r.row_text(kFdCallRow + 1).substr(kFdYoursCol, 3), "1D ");
  EXPECT_EQ(r.row_text(kFdSectRow).substr(kFdYoursCol, 3), "NH ");
  EXPECT_EQ(r.row_text(kFdBandRow - 1).substr(kFdYoursCol, 8), "144.200 ");
  EXPECT_EQ(r.row_text(kFdBandRow).substr(kFdYoursCol, 6), "2M    ");
  EXPECT_EQ(r.row_text(kFdOperRow).substr(kFdYoursCol, 12), "OP2         ");
  EXPECT_EQ(r.row_text(kFdDateRow).substr(kFdYoursCol, 25), std::string(25, ' '));
}

// A log written before time stamps were made unique: K1AAA and K1BBB share one time text,
// both in CT. Begin QSO shows K1AAA (call order), PgDn K1BBB.
class FdEqualStamps : public ::testing::Test {
 protected:
  void SetUp() override {
    prepare_fd_contest(dir_);
    write_fd_contacts(dir_, {{"K1AAA", "CT", "20", "Sat Jun 27 18:00:00 2026"},
                             {"K1BBB", "CT", "20", "Sat Jun 27 18:00:00 2026"},
                             {"W9ZZZ", "EMA", "40", "Sat Jun 27 18:05:00 2026"}});
    short_messages(dir_);
  }
  ScenarioResult run_on_k1bbb(const FdKeys& then) {
    FdKeys keys;
    keys.text("y").key("Esc").text("T").text("B").key("Esc").key("PgDn").append(then);
    return run_stepping(dir_, keys, 200);
  }
  std::map<std::string, FdRow> contacts() {
    std::map<std::string, FdRow> by_call;
    for (const FdRow& row : dump_fd_log(dir_)) by_call[row.call().substr(0, 5)] = row;
    return by_call;
  }
  TempDir dir_;
};

TEST_F(FdEqualStamps, AChangeRewritesTheContactShownAndNoOther) {
  struct Case {
    const char* what;
    FdKeys change;
    std::string exchange, band;  // K1BBB's afterwards
  };
  const Case cases[] = {
      {"the class", FdKeys().key("Tab").text("3A").key("F4"), "3A ", "20    "},
      {"the band", FdKeys().key("Tab").key("Tab").key("Tab").key("Tab").text("40").key("F4"), "2A ",
       "40    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir_.file("field.dat"));
    SetUp();
    ScenarioResult r = run_on_k1bbb(c.change);
    auto by_call = contacts();
    ASSERT_EQ(by_call.size(), 3u) << "no contact lost, none twice";
    EXPECT_EQ(by_call["K1AAA"].exchange(), "2A ");
    EXPECT_EQ(by_call["K1AAA"].band(), "20    ");
    EXPECT_EQ(by_call["K1BBB"].exchange(), c.exchange);
    EXPECT_EQ(by_call["K1BBB"].band(), c.band);
    EXPECT_EQ(call_shown(r), "K1BBB");
  }
}

TEST_F(FdEqualStamps, AnEraseSeesTheOtherContactOfTheSection) {
  ScenarioResult r = run_on_k1bbb(FdKeys().key("F6").text("y"));
  EXPECT_EQ(fd_figure(r, kFdSectionsRow), "2") << r.screen_text();
  EXPECT_EQ(fd_figure(r, kFdQsosRow), "2") << r.screen_text();
  auto by_call = contacts();
  EXPECT_EQ(by_call.size(), 2u);
  EXPECT_EQ(by_call.count("K1AAA"), 1u);
  EXPECT_EQ(by_call.count("K1BBB"), 0u) << "the contact shown was erased";
}

}  // namespace
