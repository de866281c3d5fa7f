// Whole runs of the F5 search in Pellow-SS: a call prefix with several hits and the Find
// Results list, a section letter, the exact two-letter section, one hit, no hit, twenty
// matches listing nineteen, Esc after overtyping, and the refusals. Each log is walked with
// kfdump.
#include <gtest/gtest.h>

#include <string>

#include "review_support.h"

namespace {

constexpr int kListCol = 39;  // first interior column of the Find Results window
constexpr int kListRow = 4;   // its first line

// A Find Results line for a hit with these stored values: the call cut to 11 characters, the
// number, the section and (right-aligned in 4) the band, between middle dots.
std::string list_line(const std::string& call, const std::string& numb, const std::string& sect,
                      const std::string& band) {
  // Pads a value with blanks to its width in the log. The value must not be longer than `width`,
  // because the subtraction is unsigned and would wrap round to a huge count.
  auto stored = [](std::string s, std::size_t width) {
    return s + std::string(width - s.size(), ' ');
  };
  // The pieces add up to the 32 characters that list_text cuts out: 15 up to the number (blank, 11
  // of the call, blank, dot, blank), 4 for the number, 3 for the next dot, 3 for the section, 2
  // for the last blank and dot, then 5 for the band. Band 40 is stored as "40 ", so its part reads
  // "  40 ".
  const std::string dot = "\xF9";
  return " " + stored(call, 12).substr(0, 11) + " " + dot + " " + stored(numb, 4) + " " + dot +
         " " + stored(sect, 3) + " " + dot + "  " + stored(band, 3);
}

// `line` counts from 0, and the 32 characters leave out the window's borders, so the result
// compares directly with list_line.
std::string list_text(const ScenarioResult& r, int line) {
  return r.row_text(kListRow + line).substr(kListCol, 32);
}

// The section field, reached from a cleared form.
Keys to_section() {
  // The Tabs go from the call over Numb, Prec and Chek to Sect. F9 comes first so that the cursor
  // starts in the call field.
  return Keys().key("F9").key("Tab").key("Tab").key("Tab").key("Tab");
}

// The contacts are logged out of call order, with K1ZZ and W2AA as near misses on either side of
// the W1 calls. The list must therefore sort its hits and stop at both ends of the prefix.
TEST(Search, ACallPrefixListsItsHitsAndEnterShowsOneWhileTheListStays) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y")
      .contact("W1CC", "3", "A", "99", "CT", "", "", "20")
      .contact("K1ZZ", "9", "A", "99", "ME")
      .contact("W1AA", "1", "A", "99", "EMA", "", "", "40")
      .contact("W2AA", "8", "A", "99", "NH")
      .contact("W1BB", "2", "A", "99", "NH", "", "", "15")
      .text("W1")
      .key("F5")
      .key("Down")
      .key("Enter");
  ScenarioResult r = run_ss(dir, keys);
  EXPECT_TRUE(screen_has(r, " Find Results ")) << r.screen_text();
  EXPECT_TRUE(r.was_presented("Searching...")) << "on the terminal while the log is read";
  EXPECT_EQ(list_text(r, 0), list_line("W1AA", "1", "EMA", "40"));
  EXPECT_EQ(list_text(r, 1), list_line("W1BB", "2", "NH", "15"));
  EXPECT_EQ(list_text(r, 2), list_line("W1CC", "3", "CT", "20"));
  // Column 38 is the left border, one before kListCol. Finding its corner at row 4 + 3 = 7 proves
  // that no fourth line follows, which comparing the three lines alone would not show.
  EXPECT_EQ(r.char_at(38, kListRow + 3), 0xC0) << "three lines: the bottom border follows";
  EXPECT_EQ(call_shown(r), "W1BB        ") << "the second hit is in the form";
  EXPECT_EQ(r.row_text(24).substr(0, 7), "F1-Help");

  // Runs on the log the first run left, so no contacts are typed again. prepare_contest is not
  // repeated either: the first script has no quit, and it is the quit that deletes the hand-over
  // file.
  ScenarioResult closed =
      run_ss(dir, Keys().text("y").text("W1").key("F5").key("Down").key("Enter").key("Esc"));
  EXPECT_FALSE(screen_has(closed, " Find Results "));
  EXPECT_EQ(call_shown(closed), "W1BB        ");
  EXPECT_EQ(closed.char_at(0, kCallRow), 0x10) << "browsing by call";
  // Searching, picking and closing the list must neither add a contact nor lose one.
  EXPECT_EQ(dump_log(dir).size(), 5u);
}

TEST(Search, TheListTakesNoLettersAndLeftGoesBackToTheFirstLine) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y")
      .contact("W1AA", "1")
      .contact("W1BB", "2")
      .contact("W1CC", "3")
      .text("W1")
      .key("F5");
  // `keys` is copied for each run because key() and text() append to the object they are called
  // on. Two Downs reach W1CC, so only a jump by Left, not a single step up, makes Enter pick W1AA.
  ScenarioResult r = run_ss(dir, Keys(keys).key("Down").key("Down").key("Left").key("Enter"));
  EXPECT_EQ(call_shown(r), "W1AA        ");
  EXPECT_TRUE(screen_has(r, " Find Results "));
  // One column past kListCol, since each line begins with a blank: this is the first letter of the
  // call.
  EXPECT_EQ(r.attr_at(kListCol + 1, kListRow), 0x07) << "the highlight: the scheme's colours";
  EXPECT_EQ(r.attr_at(kListCol + 1, kListRow + 1), 0x78) << "the other lines inverted";
  EXPECT_EQ(dump_log(dir).size(), 3u);
  TempDir again;
  prepare_contest(again);
  // A new contest, because the shared script logs its three contacts again and would double them
  // in the first directory.
  ScenarioResult up = run_ss(again, Keys(keys).key("Up").key("Enter"));
  EXPECT_EQ(call_shown(up), "W1CC        ") << "Up from the first line wraps to the last";
  // E is an item letter of the Window menu: here it picks nothing, so Esc puts back the
  // typed text.
  TempDir letters;
  prepare_contest(letters);
  ScenarioResult e = run_ss(letters, Keys(keys).text("E").key("Esc"));
  EXPECT_EQ(call_shown(e), "W1          ");
}

// The hits come in section order (EMA, ENY, EPA), not in the order logged. CT shows that other
// sections are left out.
TEST(Search, ASectionLetterFindsEverySectionThatBeginsWithIt) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y")
      .contact("A1A", "1", "A", "99", "ENY")
      .contact("B1B", "2", "A", "99", "CT")
      .contact("C1C", "3", "A", "99", "EPA")
      .contact("D1D", "4", "A", "99", "EMA")
      .append(to_section())
      .text("E")
      .key("F5");
  ScenarioResult r = run_ss(dir, keys);
  EXPECT_EQ(list_text(r, 0), list_line("D1D", "4", "EMA", ""));
  EXPECT_EQ(list_text(r, 1), list_line("A1A", "1", "ENY", ""));
  EXPECT_EQ(list_text(r, 2), list_line("C1C", "3", "EPA", ""));
  EXPECT_EQ(r.char_at(38, kListRow + 3), 0xC0);
  // The mark in column 0 stands on the row of the field being browsed by. After a call search it
  // is on kCallRow instead.
  EXPECT_EQ(r.char_at(0, kSectRow), 0x10) << "browsing by section";
  EXPECT_EQ(dump_log(dir).size(), 4u);
}

// Unlike a single letter, two letters are no prefix: the blank in the third place counts, so "SC "
// differs from "SCV".
TEST(Search, TwoLettersAndABlankMatchOnlyThatSection) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y")
      .contact("A1A", "1", "A", "99", "SC")
      .contact("B1B", "2", "A", "99", "SCV")
      .contact("C1C", "3", "A", "99", "SC")
      .append(to_section())
      .text("SC")
      .key("F5");
  ScenarioResult r = run_ss(dir, keys);
  EXPECT_EQ(list_text(r, 0), list_line("A1A", "1", "SC", ""));
  EXPECT_EQ(list_text(r, 1), list_line("C1C", "3", "SC", ""));
  EXPECT_EQ(r.char_at(38, kListRow + 2), 0xC0) << "SCV is not a hit";
  EXPECT_EQ(dump_log(dir).size(), 3u);
}

TEST(Search, OneHitIsShownAtOnce) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y").contact("W1AW", "1").contact("K1ABC", "2").contact("N1XYZ", "3");
  ScenarioResult r = run_ss(dir, Keys(keys).text("K1").key("F5"));
  EXPECT_EQ(call_shown(r), "K1ABC       ");
  EXPECT_EQ(r.row_text(kNumbRow).substr(kYoursCol, 4), "2   ");
  // The script also logs three contacts, so the single beep shows that adding them made no sound
  // and that this one belongs to the search.
  ASSERT_EQ(r.beeps.size(), 1u);
  EXPECT_EQ(r.beeps[0].freq, kHigh);
  EXPECT_FALSE(screen_has(r, " Find Results "));

  // The message itself needs a second contest whose messages wait for a key. The script ends at
  // F5, so "QSO found." is still on the screen when the run stops.
  TempDir said_dir;
  prepare_contest(said_dir);
  log_first(said_dir, keys);
  ScenarioResult said = run_ss(said_dir, Keys().text("y").text("K1").key("F5"));
  EXPECT_TRUE(screen_has(said, "QSO found.")) << said.screen_text();
  EXPECT_EQ(dump_log(said_dir).size(), 3u);
}

TEST(Search, NoHitClearsTheFormAndCannotRewriteAnotherContact) {
  TempDir dir;
  prepare_contest(dir);
  log_first(dir, Keys().text("y").contact("W1AW", "12", "A", "99", "CT"));
  // K5 typed over W1AW leaves K5AW. Each Del pulls the rest one place left, so two of them leave
  // only the prefix K5.
  ScenarioResult said =
      run_ss(dir, Keys().text("y").append(ending_qso()).text("K5").key("Del").key("Del").key("F5"));
  EXPECT_TRUE(screen_has(said, "No QSOs found.")) << said.screen_text();
  EXPECT_EQ(said.beeps.back().freq, kLow);

  // With timed messages: the form is cleared but for the typed characters. The scan stopped on
  // W1AW (the first call after K5); F4 on the cleared form must not write it over. (The
  // contest is stopped, so leaving the call field looks nothing up.)
  dir.write("pelss.opt", options_bytes(1, 0.0, 0.0));
  Keys keys;
  keys.text("n").append(ending_qso()).text("K5").key("Del").key("Del").key("F5");
  // This run stops at the cleared form and stores nothing, so the longer script below can start
  // again from the same log.
  ScenarioResult r = run_ss(dir, keys);
  EXPECT_EQ(call_shown(r), "K5          ");
  EXPECT_EQ(r.row_text(kNumbRow).substr(kYoursCol, 4), "    ");
  EXPECT_EQ(r.row_text(15).substr(kYoursCol, 25), std::string(25, ' ')) << "no date: not stored";
  // B fills Prec and 77 fills Chek, each moving on by itself, and NH goes into Sect. These differ
  // from the stored A, 99 and CT, so a write over W1AW would show in the log.
  keys.key("Tab").text("5").key("Tab").text("B77NH").key("F4");
  ScenarioResult changed = run_ss(dir, keys);
  // Only high beeps are counted, as the failed search has already given a low one.
  EXPECT_EQ(beeps_of(changed, kHigh), 1) << "Use F3 to Add QSO.";
  const auto rows = dump_log(dir);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].call(), "W1AW        ");
  EXPECT_EQ(rows[0].section(), "CT ");
}

TEST(Search, TwentyMatchesListNineteen) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y");
  // The calls run from W1AA to W1AT ('A' + 19). The nineteenth is W1AS, so W1AT is the hit left
  // off the list.
  for (int i = 0; i < 20; ++i) keys.contact("W1A" + std::string(1, static_cast<char>('A' + i)));
  keys.text("W1").key("F5");
  ScenarioResult r = run_ss(dir, keys);
  EXPECT_EQ(list_text(r, 0), list_line("W1AA", "123", "CT", ""));
  EXPECT_EQ(list_text(r, 18), list_line("W1AS", "123", "CT", ""));
  // The border lands on row 4 + 19 = 23, directly above the key line on row 24, so the list fills
  // all the room there is.
  EXPECT_EQ(r.char_at(38, kListRow + 19), 0xC0) << "19 lines";
  EXPECT_EQ(dump_log(dir).size(), 20u);
}

// Moving the highlight with Down loads nothing; only Enter does. Esc therefore restores K1ZZ's
// other fields, while the call field keeps the typed W1.
TEST(Search, EscWithoutAPickBringsBackTheContactWithTheTypedText) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y")
      .contact("W1AA", "1")
      .contact("W1BB", "2")
      .contact("K1ZZ", "777")
      .append(ending_qso())
      .text("W1")
      .key("Del")
      .key("Del")
      .key("F5")
      .key("Down")
      .key("Esc");
  ScenarioResult r = run_ss(dir, keys);
  EXPECT_FALSE(screen_has(r, " Find Results "));
  EXPECT_EQ(call_shown(r), "W1          ") << "the typed text";
  EXPECT_EQ(r.row_text(kNumbRow).substr(kYoursCol, 4), "777 ") << "K1ZZ is back";
  EXPECT_EQ(r.char_at(0, kCallRow), 0x10);
  const auto rows = dump_log(dir);
  ASSERT_EQ(rows.size(), 3u);
  // The W1 on the screen is only typed text: the stored call is unchanged.
  EXPECT_EQ(rows[2].call(), "K1ZZ        ");
}

TEST(Search, EscWithoutAPickOnANewContactBringsBackTheFormAsItWas) {
  // A new contact typed (Numb 55, Prec B, Chek 77; 3530 and 80 over the carried 14040 and 20)
  // and searched from its call or its section; each search lists two hits and is closed.
  struct Case {
    const char* what;
    Keys typed;                      // after F9, ending with F5 and Esc
    // Must stay in the order in which `shown` is built in the loop below, because the two vectors
    // are compared whole.
    std::vector<std::string> shown;  // call, numb, sect, freq, band
  };
  // Full fields move on by themselves. "ME " fills the three places of Sect, and "3530   80 W1A"
  // fills Freq (7) and Band (3), then wraps round to the call. W1A finds W1AA and W1AB. In the
  // second case E finds EMA and ENY, and Freq and Band keep the carried values.
  const Case cases[] = {
      {"by call",
       Keys()
           .key("Tab")
           .text("55")
           .key("Tab")
           .text("B77ME ")
           .key("Tab")
           .text("3530   80 W1A")
           .key("F5")
           .key("Esc"),
       {"W1A         ", "55  ", "ME ", "3530   ", "80 "}},
      {"by section",
       Keys().key("Tab").text("55").key("Tab").text("B77E").key("F5").key("Esc"),
       {"            ", "55  ", "E  ", "14040  ", "20 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_contest(dir);
    Keys keys;
    keys.text("y")
        .contact("W1AA", "1", "A", "99", "EMA", "", "7040", "40")
        .contact("W1AB", "2", "A", "99", "ENY", "", "14040", "20")
        .append(c.typed);
    ScenarioResult r = run_ss(dir, keys);
    EXPECT_FALSE(screen_has(r, " Find Results "));
    const std::vector<std::string> shown = {
        call_shown(r), r.row_text(kNumbRow).substr(kYoursCol, 4),
        r.row_text(kSectRow).substr(kYoursCol, 3), r.row_text(kFreqRow).substr(kYoursCol, 7),
        r.row_text(kBandRow).substr(kYoursCol, 3)};
    EXPECT_EQ(shown, c.shown) << r.screen_text();
    // A blank date tells a new contact from a stored one. If Esc brought back one of the hits, its
    // date would show here.
    EXPECT_EQ(r.row_text(15).substr(kYoursCol, 25), std::string(25, ' ')) << "not a stored contact";
  }
  // F3 then stores the new contact as typed.
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y")
      .contact("W1AA", "1", "A", "99", "EMA", "", "7040", "40")
      .contact("W1AB", "2", "A", "99", "ENY", "", "14040", "20")
      .append(cases[0].typed)
      .key("F3");
  run_ss(dir, keys);
  // Sorted by entry, the new contact is the last row. By call, W1A would come before W1AA.
  const auto rows = entry_order(dump_log(dir));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].call(), "W1A         ");
  EXPECT_EQ(rows[2].section(), "ME ");
  EXPECT_EQ(rows[2].fields[3], "55  ");
  EXPECT_EQ(rows[2].fields[7], "80 ");
  EXPECT_EQ(rows[2].fields[8], "3530   ");
}

// Each case logs its contact in an earlier run, so the one beep counted below can only come from
// the refusal, and the waiting message is still on the screen at the end.
TEST(Search, RefusedOutsideTheSearchFieldsAndForABlankField) {
  struct Case {
    const char* what;
    Keys keys;
    const char* message;
  };
  const Case cases[] = {
      {"cursor in Numb", Keys().key("F9").key("Tab").key("F5"), "Not a search field."},
      {"empty call field", Keys().key("F9").key("F5"), "Blank search character."},
      {"empty section field", Keys().append(to_section()).key("F5"), "Blank search character."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_contest(dir);
    log_first(dir, Keys().text("y").contact("W1AW"));
    ScenarioResult r = run_ss(dir, Keys().text("y").append(c.keys));
    EXPECT_TRUE(screen_has(r, c.message)) << r.screen_text();
    ASSERT_EQ(r.beeps.size(), 1u);
    EXPECT_EQ(r.beeps[0].freq, kLow);
    // A refused search leaves the log as it was.
    EXPECT_EQ(dump_log(dir).size(), 1u);
  }
}

}  // namespace
