// Whole runs of QSO entry: the checks of a contact, Pnts blank and '0', the duplicate warnings
// in their four situations, the serial numbers around a refused duplicate, lower-case
// sections, adding while the contest is stopped, band and frequency carried to the next
// contact, keys without an action, and midnight. Each log is walked with kfdump afterwards.
#include <gtest/gtest.h>

#include "ss_support.h"

namespace {

constexpr int kHigh = 700;
constexpr int kLow = 150;

std::string field(const ScenarioResult& r, int row, int col, int width) {
  return r.row_text(row).substr(col, width);
}

// A directory whose messages stay until a key is pressed, so that a run whose keys end at a
// message shows it.
void keep_messages(const TempDir& dir) {
  dir.write("pelss.opt", options_bytes(5, 0.0, 0.0));
}

TEST(Refusals, EachCheckShowsItsMessageAndStoresNothing) {
  struct Case {
    const char* what;
    Keys keys;
    const char* message;
  };
  const Case cases[] = {
      {"blank call", Keys().key("Tab").text("123").key("F3"), "Blank CALL field."},
      {"blank numb", Keys().text("W1AW").key("Tab").key("Tab").text("A99CT").key("F3"),
       "Blank NUMB field."},
      {"precedence not in prec.dat",
       Keys().text("W1AW").key("Tab").text("12").key("Tab").text("X").key("F3"),
       "Invalid PREC field."},
      {"blank check", Keys().contact("W1AW", "12", "A", "", "CT", "", "", "", ""),
       "Blank CHEK field."},
      {"section not in section.dat", Keys().contact("W1AW", "12", "A", "99", "XX", "", "", "", ""),
       "Invalid SECTION name."},
      {"blank section", Keys().contact("W1AW", "12", "A", "99", "", "1", "", "", ""),
       "Invalid SECTION name."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_contest(dir);
    keep_messages(dir);
    Keys keys;
    keys.text("y").append(c.keys);
    ScenarioResult r = run_ss(dir, keys);
    EXPECT_TRUE(r.script_ended);
    EXPECT_TRUE(screen_has(r, c.message)) << r.screen_text();
    EXPECT_EQ(r.attr_at(25, 10) >> 4, 4) << "an error box is red";
    ASSERT_FALSE(r.beeps.empty());
    EXPECT_EQ(r.beeps.back().freq, kLow);
    EXPECT_TRUE(dump_log(dir).empty());
  }
}

TEST(Points, ZeroCountsForNothingKeepsTheOnMarkDueAndStaysForTheNextContact) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y")
      .contact("W1AW", "1", "A", "99", "CT", "0")
      .contact("K1ABC", "2", "B", "98", "CT", "1")  // F9 leaves Pnts as it was
      .contact("N1XYZ", "3", "Q", "97", "EMA");
  ScenarioResult r = run_ss(dir, keys);
  const auto rows = entry_order(dump_log(dir));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].points(), "0");
  EXPECT_EQ(rows[0].on_off(), "ON ");
  EXPECT_EQ(rows[1].points(), "1");
  EXPECT_EQ(rows[1].on_off(), "ON ") << "the first counting contact of the period";
  EXPECT_EQ(rows[2].points(), "1");
  EXPECT_EQ(rows[2].on_off(), "   ");
  // Two counting contacts in two sections: 2 x 4.
  EXPECT_EQ(field(r, kScoreRow, 14, 7), "8      ");
  EXPECT_EQ(field(r, kSectionsRow, 14, 4), "2   ");
  EXPECT_EQ(r.attr_at(35, 4), 0x30) << "CT is worked";
  EXPECT_EQ(r.attr_at(39, 4), 0x30) << "EMA is worked";
  EXPECT_EQ(r.attr_at(43, 4), 0x07) << "ME is not";
}

TEST(Duplicates, LeavingTheCallFieldShowsTheEarlierContactAndTheWarning) {
  TempDir dir;
  prepare_contest(dir);
  keep_messages(dir);
  Keys keys;
  keys.text("y").contact("W1AW", "321", "B", "77", "CT", "", "", "", "").key("Space");
  keys.key("F9").text("W1AW").key("Tab");
  ScenarioResult r = run_ss(dir, keys);
  EXPECT_TRUE(screen_has(r, "Duplicate CALL.")) << r.screen_text();
  EXPECT_EQ(beeps_of(r, kHigh), 1);
  EXPECT_EQ(field(r, kNumbRow, kYoursCol, 4), "321 ") << "the earlier contact is shown";
  EXPECT_EQ(dump_log(dir).size(), 1u);
}

TEST(Duplicates, WarnedOnceOnF3FromTheCallFieldAndAgainFromAnotherField) {
  struct Case {
    const char* what;
    Keys then;
    int warnings;
  };
  const Case cases[] = {
      {"F3 in the call field", Keys().text("W1AW").key("F3"), 1},
      {"F3 from Numb after leaving the call field", Keys().text("W1AW").key("Tab").key("F3"), 2},
      {"same call on another band", Keys().contact("W1AW", "5", "A", "99", "CT", "", "", "40", ""),
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_contest(dir);
    Keys keys;
    keys.text("y").contact("W1AW", "1", "A", "99", "CT", "", "", "20").append(c.then);
    ScenarioResult r = run_ss(dir, keys);
    EXPECT_EQ(beeps_of(r, kHigh), c.warnings);
    const auto rows = dump_log(dir);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].fields[7], "20 ");
  }
}

TEST(Duplicates, WhileStoppedOnlyF3Warns) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("n").contact("W1AW").text("W1AW").key("Tab");
  ScenarioResult first = run_ss(dir, keys);
  EXPECT_EQ(beeps_of(first, kHigh), 0) << "leaving the call field checks nothing";
  TempDir dir2;
  prepare_contest(dir2);
  Keys keys2;
  keys2.text("n").contact("W1AW").contact("W1AW", "2");
  ScenarioResult second = run_ss(dir2, keys2);
  EXPECT_EQ(beeps_of(second, kHigh), 1);
  EXPECT_EQ(dump_log(dir2).size(), 1u);
}

TEST(SerialNumbers, ARefusedDuplicateKeepsTheNumberShown) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y").contact("W1AW").contact("K1ABC");
  keys.text("W1AW").key("F3").key("F9");  // refused: still 3 shown
  keys.contact("N1XYZ", "9", "A", "99", "NH");
  ScenarioResult r = run_ss(dir, keys);
  const auto rows = entry_order(dump_log(dir));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].number_sent(), "1   ");
  EXPECT_EQ(rows[1].number_sent(), "2   ");
  EXPECT_EQ(rows[2].number_sent(), "3   ");
  EXPECT_EQ(rows[2].fields[2], "0000000000000000000000100");
  EXPECT_EQ(field(r, kNumbRow, 20, 4), "4   ") << "the next number shown";
}

TEST(Sections, LowerCaseIsStoredUpperCaseAndMatches) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y").contact("w1aw", "1", "a", "99", "ct");
  run_ss(dir, keys);
  const auto rows = dump_log(dir);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].call(), "W1AW        ");
  EXPECT_EQ(rows[0].section(), "CT ");
  EXPECT_EQ(rows[0].fields[4], "A");
}

TEST(Stopped, AddingStoresTheContactThenWarnsToPressF2) {
  TempDir dir;
  prepare_contest(dir);
  keep_messages(dir);
  Keys keys;
  keys.text("n").contact("W1AW", "1", "A", "99", "CT", "", "", "", "").key("Space");
  ScenarioResult r = run_ss(dir, keys);
  EXPECT_TRUE(screen_has(r, "Warning: Press F2-Start.")) << r.screen_text();
  EXPECT_EQ(r.beeps.back().freq, kLow);
  const auto rows = dump_log(dir);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].number_sent(), "1   ") << "numbered although the contest is stopped";
  EXPECT_EQ(rows[0].on_off(), "") << "no period mark while stopped";
}

TEST(NextContact, F9BlanksTheFormAndKeepsBandAndFrequency) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y").contact("W1AW", "1", "A", "99", "CT", "", "14025", "20");
  ScenarioResult r = run_ss(dir, keys);
  EXPECT_EQ(field(r, kCallRow, kYoursCol, 12), std::string(12, ' '));
  EXPECT_EQ(field(r, kFreqRow, kYoursCol, 7), "14025  ");
  EXPECT_EQ(field(r, kBandRow, kYoursCol, 3), "20 ");
  EXPECT_EQ(field(r, kNumbRow, 20, 4), "2   ");
}

TEST(NextContact, TheBandAndFrequencyTypedSurviveTheDuplicateShownAndARestart) {
  struct Case {
    const char* what;
    const char* start;     // the answer to the start question
    const char* shows_by;  // the key that shows the earlier contact with the same call
  } cases[] = {
      {"running: leaving the call field", "y", "Tab"},
      {"stopped: F3 refuses the duplicate", "n", "F3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_contest(dir);
    Keys keys;
    // Stopped, the contact is stored after the warning.
    keys.text(c.start).contact("W1AW", "1", "A", "99", "CT", "", "14025", "20");
    // Up from the call field to the band, up to the frequency: 7035 and 40 typed over the
    // carried values, each filling its field, which moves on (the band wraps to the call).
    keys.key("Up").key("Up").text("7035   ").text("40 ");
    // The duplicate call shows the earlier contact, 14025 and 20 included; F9 clears.
    keys.text("W1AW").key(c.shows_by).key("F9");
    ScenarioResult r = run_ss(dir, keys);
    EXPECT_TRUE(r.script_ended);
    EXPECT_EQ(field(r, kFreqRow, kYoursCol, 7), "7035   ") << r.screen_text();
    EXPECT_EQ(field(r, kBandRow, kYoursCol, 3), "40 ");
    EXPECT_EQ(field(r, kCallRow, kYoursCol, 12), std::string(12, ' '));
    EXPECT_EQ(dump_log(dir).size(), 1u);

    // After a restart the first new contact is on the band and frequency last logged.
    prepare_contest(dir);
    ScenarioResult again = run_ss(dir, Keys().text("y"));
    EXPECT_TRUE(again.script_ended);
    EXPECT_EQ(field(again, kFreqRow, kYoursCol, 7), "14025  ") << again.screen_text();
    EXPECT_EQ(field(again, kBandRow, kYoursCol, 3), "20 ");
    EXPECT_EQ(field(again, kCallRow, kYoursCol, 12), std::string(12, ' '));
  }
}

// What is typed into the frequency or band carried from the last contact replaces it (7035
// over 14040 is 7035, not 70350); an arrow key first edits it in place.
TEST(NextContact, TypingOverTheCarriedFrequencyAndBandTakesWhatWasTyped) {
  struct Case {
    const char* what;
    const char* freq;
    const char* band;
    const char* stored_freq;
    const char* stored_band;
  };
  const Case cases[] = {
      {"both typed anew", "7035", "40", "7035", "40"},
      {"a shorter band", "50125", "6", "50125", "6"},  // not 60
      {"left alone", "", "", "14040", "20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_contest(dir);
    Keys keys;
    keys.text("y")
        .contact("K1AA", "1", "A", "99", "CT", "", "14040", "20")
        .contact("K2BB", "2", "A", "99", "CT", "", c.freq, c.band)
        .quit();
    ScenarioResult r = run_ss(dir, keys);
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    const auto rows = entry_order(dump_log(dir));
    ASSERT_EQ(rows.size(), 2u);
    std::string freq = rows[1].fields[8], band = rows[1].fields[7];
    freq.erase(freq.find_last_not_of(' ') + 1);
    band.erase(band.find_last_not_of(' ') + 1);
    EXPECT_EQ(freq, c.stored_freq);
    EXPECT_EQ(band, c.stored_band);
  }
}

TEST(NextContact, ACleanFormTakesBandAndFrequencyFromTheLastContactAddedNotFromOneShown) {
  // K1AA on 14040 and 20; K2BB on 15 with the frequency blanked. Whatever contact is shown
  // before the form is cleared, the clean form is K2BB's: 15 and no frequency.
  struct Case {
    const char* what;
    Keys clean;
  };
  const Case cases[] = {
      {"PgUp to K1AA, F9", Keys().key("PgUp").key("F9")},
      {"PgUp to K1AA, erased", Keys().key("PgUp").key("F6").text("y")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_contest(dir);
    Keys keys;
    keys.text("y").contact("K1AA", "1", "A", "99", "CT", "", "14040", "20");
    keys.contact("K2BB", "2", "A", "99", "CT", "", "       ", "15").append(c.clean);
    Keys more = keys;
    ScenarioResult r = run_ss(dir, keys);
    EXPECT_EQ(field(r, kFreqRow, kYoursCol, 7), "       ") << r.screen_text();
    EXPECT_EQ(field(r, kBandRow, kYoursCol, 3), "15 ");
    // The next contact is stored so.
    TempDir again;
    prepare_contest(again);
    more.contact("K3CC", "3", "A", "99", "CT");
    run_ss(again, more);
    const auto rows = entry_order(dump_log(again));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().call(), "K3CC        ");
    EXPECT_EQ(rows.back().fields[7], "15 ");
    EXPECT_EQ(rows.back().fields[8], "       ");
  }
}

TEST(FrequencyAndBand, AFrequencyOutsideTheBandTypedIsRefusedOnF3AndF4) {
  struct Case {
    const char* what;
    Keys keys;         // after the start question
    int stored;        // contacts in the log afterwards
    const char* band;  // band of the last contact stored
  };
  const Case cases[] = {
      {"F3: 14040 on 15", Keys().contact("W1AW", "1", "A", "99", "CT", "", "14040", "15", ""), 0,
       ""},
      {"F3: 14.250 on 40", Keys().contact("W1AW", "1", "A", "99", "CT", "", "14.250", "40", ""), 0,
       ""},
      {"F4: the band changed to 15 under 14040",
       Keys()
           .contact("W1AW", "1", "A", "99", "CT", "", "14040", "20", "Enter")  // "QSO Added."
           .text("15 ")
           .key("F4"),
       1, "20 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_contest(dir);
    keep_messages(dir);
    Keys keys;
    keys.text("y").append(c.keys);
    ScenarioResult r = run_ss(dir, keys);
    EXPECT_TRUE(screen_has(r, "Freq not in BAND.")) << r.screen_text();
    EXPECT_EQ(r.attr_at(25, 10) >> 4, 4) << "an error box is red";
    ASSERT_FALSE(r.beeps.empty());
    EXPECT_EQ(r.beeps.back().freq, kLow);
    auto rows = dump_log(dir);
    ASSERT_EQ(static_cast<int>(rows.size()), c.stored);
    if (c.stored) {
      EXPECT_EQ(rows.back().fields[7], c.band);
    }
    // Once the box is gone the cursor stands on Freq.
    TempDir next;
    prepare_contest(next);
    keep_messages(next);
    keys.key("Enter");
    r = run_ss(next, keys);
    EXPECT_FALSE(screen_has(r, "Freq not in BAND."));
    EXPECT_EQ(r.cursor_row, kFreqRow) << r.screen_text();
    EXPECT_EQ(r.cursor_col, kYoursCol);
  }
}

TEST(FrequencyAndBand, AFrequencyInTheBandOrNoneIsStored) {
  const std::pair<const char*, const char*> cases[] = {
      {"14040", "20"}, {"3800", "75"}, {"", "20"}, {"14040", ""}, {"VFO", "20"}};
  for (const auto& [freq, band] : cases) {
    SCOPED_TRACE(std::string(freq) + " / " + band);
    TempDir dir;
    prepare_contest(dir);
    ScenarioResult r =
        run_ss(dir, Keys().text("y").contact("W1AW", "1", "A", "99", "CT", "1", freq, band));
    EXPECT_FALSE(screen_has(r, "Freq not in BAND."));
    EXPECT_EQ(dump_log(dir).size(), 1u);
  }
}

TEST(EntryKeys, AKeyWithoutAnyActionBeeps) {
  // Every F-key, PgUp, PgDn and Alt+F4 has its action (see their own tests); a key that ends
  // the form without one gives the low beep.
  Keys more;
  more.text("y").key("Ctrl+Enter");
  TempDir dir;
  prepare_contest(dir);
  ScenarioResult loud = run_ss(dir, more);
  EXPECT_EQ(beeps_of(loud, kLow), 1);
}

TEST(Midnight, TheFirstAddAfterMidnightRedrawsTheDate) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y").contact("W1AW");
  ScenarioResult r = run_ss(dir, keys, [](HeadlessConsole& con) {
    con.set_host_time(nov1994(5, 23, 59, 50));
    con.set_key_step_ms(1000);
  });
  EXPECT_EQ(row_trim(r, 0).substr(0, 12), "Nov 06, 1994") << row_trim(r, 0);
  const auto rows = dump_log(dir);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].fields[9].substr(0, 10), "Sun Nov 06");
}

TEST(Symbols, ACallOfSymbolsIsStoredAsTyped) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y").contact("!@#$%^&*()<>");
  ScenarioResult r = run_ss(dir, keys);
  const auto rows = dump_log(dir);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].call(), "!@#$%^&*()<>");
}

}  // namespace
