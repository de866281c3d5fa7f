// Whole runs of browsing, changing and erasing in Pellow-SS: the empty log, the ends of the
// log with their beeps and the keys typed ahead, the browse order kept on the contact shown,
// Begin QSO / Ending QSO, the change and its refusals (a new entry, a taken call), the "OFF"
// mark kept across a change, the stamped change, the erase question, the three cases of the
// section mark and where paging goes after an erase. Each log is walked with kfdump.
#include "review/browse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "log/contact_flow.h"
#include "log/contest.h"
#include "platform/console.h"
#include "review_support.h"
#include "shell/startup.h"
#include "sweepstakes/ss_log.h"

namespace {

TEST(EmptyLog, PagingAndBothMenuItemsSayNoQsosInLog) {
  struct Case {
    const char* what;
    Keys keys;
  };
  const Case cases[] = {
      {"PgDn", Keys().key("PgDn")},
      {"PgUp", Keys().key("PgUp")},
      {"Begin QSO", Keys().key("Esc").text("TB")},
      {"Ending QSO", Keys().key("Esc").text("TE")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_contest(dir);
    keep_messages(dir);
    ScenarioResult r = run_ss(dir, Keys().text("y").append(c.keys));
    EXPECT_TRUE(screen_has(r, "No QSOs in log.")) << r.screen_text();
    EXPECT_EQ(r.attr_at(25, 10) >> 4, 1) << "a normal box is blue";
    ASSERT_EQ(r.beeps.size(), 1u);
    EXPECT_EQ(r.beeps[0].freq, kLow);
    EXPECT_TRUE(dump_log(dir).empty());
  }
}

TEST(EndsOfLog, EachEndSaysSoWithItsBeepAndKeepsItsContact) {
  struct Case {
    const char* what;
    Keys keys;
    const char* message;
    int beep;
    const char* shown;
  };
  const Case cases[] = {
      {"PgDn on the last", Keys().append(ending_qso()).key("PgDn"), "End of log.", kLow, "C1C"},
      {"PgUp on the first", Keys().append(begin_qso()).key("PgUp"), "Start of log.", kHigh, "A1A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_contest(dir);
    log_first(dir, three_contacts());
    ScenarioResult r = run_ss(dir, Keys().text("y").append(c.keys));
    EXPECT_TRUE(screen_has(r, c.message)) << r.screen_text();
    ASSERT_EQ(r.beeps.size(), 1u);
    EXPECT_EQ(r.beeps[0].freq, c.beep);

    // With the messages timed: the form keeps the contact, and what was typed ahead of the
    // message is dropped (it would have overtyped the call).
    TempDir timed;
    prepare_contest(timed);
    Keys again = three_contacts();
    ScenarioResult t = run_ss(timed, again.append(c.keys).ahead("ZZ"));
    EXPECT_EQ(call_shown(t), std::string(c.shown) + std::string(9, ' ')) << t.screen_text();
    EXPECT_EQ(dump_log(timed).size(), 3u);
  }
}

TEST(BrowseOrder, F7KeepsTheSecondOfThreeInASectionAndPgDnMovesWithinIt) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y")
      .contact("A1A", "1", "A", "99", "CT")
      .contact("B1B", "2", "A", "99", "CT")
      .contact("D1D", "3", "A", "99", "EMA")
      .contact("C1C", "4", "A", "99", "CT")
      .append(begin_qso())
      .key("PgDn")  // B1B, second in call order and second of the three CT contacts
      .key("F7");
  ScenarioResult r = run_ss(dir, keys);
  EXPECT_EQ(call_shown(r), "B1B         ") << "the same contact, not the first of CT";
  EXPECT_EQ(r.char_at(0, 9), 0x10) << "the pointer on the Sect row";
  EXPECT_EQ(r.char_at(0, 5), ' ');

  TempDir dir2;
  prepare_contest(dir2);
  ScenarioResult next = run_ss(dir2, keys.key("PgDn"));
  EXPECT_EQ(call_shown(next), "C1C         ") << "the next CT contact in the section index";
  ScenarioResult back =
      run_ss(dir2, Keys().text("y").append(begin_qso()).key("PgDn").key("F7").key("F7"));
  EXPECT_EQ(back.char_at(0, 15), 0x10) << "entry order: the pointer on the Date row";
  EXPECT_EQ(call_shown(back), "B1B         ");
  EXPECT_EQ(dump_log(dir2).size(), 4u);
}

TEST(BrowseOrder, EndingQsoInCallOrderThenPgDnGoesToTheNextCall) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y").contact("W1AW").contact("K1ABC").contact("N1XYZ").append(ending_qso());
  ScenarioResult last = run_ss(dir, keys);
  EXPECT_EQ(call_shown(last), "N1XYZ       ") << "the last contact entered";
  EXPECT_EQ(last.char_at(0, 5), 0x10) << "still in call order";
  ScenarioResult next = run_ss(dir, Keys().text("y").append(ending_qso()).key("PgDn"));
  EXPECT_EQ(call_shown(next), "W1AW        ");
  EXPECT_EQ(dump_log(dir).size(), 3u);
}

TEST(Change, RefusedForANewEntryAndForATakenCall) {
  // F4 after F9: nothing is stored.
  TempDir dir;
  prepare_contest(dir);
  log_first(dir, Keys().text("y").contact("A1A", "1"));
  Keys keys;
  keys.text("y").append(ending_qso()).key("F9").text("B1B").key("Tab").text("2").key("F4");
  ScenarioResult fresh = run_ss(dir, keys);
  EXPECT_TRUE(screen_has(fresh, "Use F3 to Add QSO.")) << fresh.screen_text();
  EXPECT_EQ(fresh.attr_at(25, 10) >> 4, 4) << "an error box";
  EXPECT_EQ(fresh.beeps.back().freq, kHigh);
  auto rows = dump_log(dir);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].call(), "A1A         ");

  // The call of another contact typed over the shown one: refused, the stored values back.
  TempDir taken;
  prepare_contest(taken);
  Keys over;
  over.text("y").contact("A1A", "1").contact("B1B", "2").append(ending_qso());
  over.text("A1A").key("F4");
  ScenarioResult r = run_ss(taken, over);
  EXPECT_EQ(beeps_of(r, kHigh), 1) << "Duplicate CALL.";
  EXPECT_EQ(call_shown(r), "B1B         ") << "the form shows the stored contact again";
  EXPECT_EQ(r.row_text(kNumbRow).substr(kYoursCol, 4), "2   ");
  rows = entry_order(dump_log(taken));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].call(), "B1B         ");
  EXPECT_EQ(rows[1].fields[3], "2   ");
}

TEST(Change, LeavingTheCallOfAContactBeingCorrectedNeverSwitchesTheForm) {
  // K1ABC brought up with PgUp: leaving its call says nothing; W1AW typed over it is named a
  // duplicate, but the form stays on K1ABC, and F4 after Numb 99 changes nothing.
  TempDir dir;
  prepare_contest(dir);
  keep_messages(dir);
  Keys keys;
  keys.text("y")
      .contact("K1ABC", "34", "A", "99", "CT", "", "", "", "Enter")  // "QSO Added."
      .key("F9")
      .contact("W1AW", "12", "A", "99", "CT", "", "", "", "Enter")
      .key("F9")
      .key("PgUp")  // K1ABC, the cursor in its call
      .key("Tab")
      .key("Up");
  Keys own = keys;
  ScenarioResult r = run_ss(dir, own);
  EXPECT_FALSE(screen_has(r, "Duplicate CALL.")) << r.screen_text();
  EXPECT_EQ(beeps_of(r, kHigh), 0);
  EXPECT_EQ(call_shown(r), "K1ABC       ");
  // F3 there adds nothing and says why, once.
  TempDir again;
  prepare_contest(again);
  keep_messages(again);
  r = run_ss(again, Keys(own).key("F3"));
  EXPECT_TRUE(screen_has(r, "Duplicate CALL.")) << r.screen_text();
  EXPECT_EQ(beeps_of(r, kHigh), 1);
  EXPECT_EQ(dump_log(again).size(), 2u);

  TempDir other;
  prepare_contest(other);
  keep_messages(other);
  keys.text("W1AW        ");  // fills the call field and leaves it
  Keys named = keys;
  r = run_ss(other, named);
  EXPECT_TRUE(screen_has(r, "Duplicate CALL.")) << r.screen_text();
  EXPECT_EQ(r.row_text(kNumbRow).substr(kYoursCol, 4), "34  ") << "K1ABC stays in the form";

  TempDir changed;
  prepare_contest(changed);
  keep_messages(changed);
  keys.key("Enter").text("99  ").key("F4");
  r = run_ss(changed, keys);
  EXPECT_TRUE(screen_has(r, "Duplicate CALL.")) << r.screen_text();
  EXPECT_EQ(beeps_of(r, kHigh), 2) << "named on leaving the call, then refused by F4";
  EXPECT_EQ(call_shown(r), "K1ABC       ") << "the stored contact shown again";
  const auto rows = entry_order(dump_log(changed));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].call(), "K1ABC       ");
  EXPECT_EQ(rows[0].fields[3], "34  ");
  EXPECT_EQ(rows[1].call(), "W1AW        ");
  EXPECT_EQ(rows[1].fields[3], "12  ");
}

TEST(Change, StoresTheFormKeepsTheOffMarkAndMovesTheSection) {
  // B1B is the last contact; stopping the contest marks it "OFF" and blanks the mark in the
  // variables. Its section changed with F4: EMA loses its mark, NH gains one, the points stay.
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y").contact("A1A", "1", "A", "99", "CT");
  keys.contact("B1B", "2", "A", "99", "EMA", "", "", "", "");
  keys.key("F2").text("y");  // stopped, the cursor in Pnts after the full Sect
  keys.key("Up").text("NH").key("Del").key("F4");  // back to Sect: EMA becomes NH
  keys.key("F2").text("y");                        // continued: the grid from the log
  ScenarioResult r = run_ss(dir, keys);
  const auto rows = entry_order(dump_log(dir));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].section(), "NH ");
  EXPECT_EQ(rows[1].on_off(), "OFF") << "the mark of the stop survives the change";
  EXPECT_EQ(rows[0].on_off(), "ON ");
  EXPECT_EQ(r.attr_at(kEmaCol, kNewEnglandRow), 0x07) << "EMA unmarked";
  EXPECT_EQ(r.attr_at(kNhCol, kNewEnglandRow), 0x30) << "NH marked";
  EXPECT_EQ(figure(r, kScoreRow), "8") << "2 sections x 4 points";
  EXPECT_EQ(figure(r, kSectionsRow), "2");
  EXPECT_DOUBLE_EQ(options_points(dir.read("pelss.opt")), 4.0);
}

TEST(Change, PointsChangedToOtherDigitsStillCount) {
  // Pnts '0' changed to '2' counts as a counting contact does when it is added.
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y").contact("A1A", "1", "A", "99", "CT", "0", "", "", "");
  keys.key("Up").text("2").key("F4");  // back from Freq to Pnts
  ScenarioResult r = run_ss(dir, keys);
  EXPECT_EQ(figure(r, kScoreRow), "2");
  EXPECT_EQ(r.attr_at(kCtCol, kNewEnglandRow), 0x30);
  EXPECT_EQ(dump_log(dir)[0].points(), "2");
  EXPECT_DOUBLE_EQ(options_points(dir.read("pelss.opt")), 2.0);
}

TEST(Change, TheStampedFormTakesThePresentDateAndTime) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y").contact("A1A", "1", "A", "99", "CT").contact("B1B", "2").append(begin_qso());
  // The date/time dialogue sets the clock an hour on for the change.
  keys.key("Alt+F4").text("110594").text("2200").key("F2");
  run_ss(dir, keys);
  const auto rows = entry_order(dump_log(dir));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].call(), "A1A         ");
  EXPECT_EQ(rows[0].fields[9].substr(11, 5), "22:00") << rows[0].fields[9];
  EXPECT_EQ(rows[1].fields[9].substr(11, 5), "21:00") << "the other contact keeps its time";
  EXPECT_EQ(rows[0].on_off(), "ON ");
}

TEST(Erase, NothingShownAndNoAtTheQuestionEraseNothing) {
  TempDir dir;
  prepare_contest(dir);
  log_first(dir, Keys().text("y").contact("A1A"));
  ScenarioResult cleared = run_ss(dir, Keys().text("y").key("F9").key("F6"));
  EXPECT_TRUE(screen_has(cleared, "No QSO to Erase.")) << cleared.screen_text();
  EXPECT_TRUE(cleared.beeps.empty());

  ScenarioResult asked = run_ss(dir, Keys().text("y").append(ending_qso()).key("F6"));
  EXPECT_TRUE(screen_has(asked, "  Erase current QSO.")) << asked.screen_text();
  EXPECT_EQ(asked.attr_at(25, 10) >> 4, 4) << "asked in a red box";
  ScenarioResult kept = run_ss(dir, Keys().text("y").append(ending_qso()).key("F6").text("n"));
  EXPECT_EQ(call_shown(kept), "A1A         ");
  EXPECT_EQ(dump_log(dir).size(), 1u);
}

TEST(Erase, TheSectionMarkGoesOnlyWithItsLastCountingContact) {
  struct Case {
    const char* what;
    Keys contacts;  // the last one entered is erased
    bool ema_marked;
    bool ct_marked;
    const char* score;
    const char* sections;
  };
  const Case cases[] = {
      {"the only counting contact of EMA",
       Keys().contact("A1A", "1", "A", "99", "CT").contact("B1B", "2", "A", "99", "EMA"), false,
       true, "2", "1"},
      {"another counting contact of EMA",
       Keys().contact("A1A", "1", "A", "99", "EMA").contact("B1B", "2", "A", "99", "EMA"), true,
       false, "2", "1"},
      {"the other contact of EMA has no points",
       Keys()
           .contact("A1A", "1", "A", "99", "EMA", "0")
           .contact("C1C", "3", "A", "99", "CT", "1")
           .contact("B1B", "2", "A", "99", "EMA", "1"),
       false, true, "2", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_contest(dir);
    Keys keys;
    keys.text("y").append(c.contacts).append(ending_qso()).key("F6").text("y");
    ScenarioResult r = run_ss(dir, keys);
    EXPECT_EQ(r.attr_at(kEmaCol, kNewEnglandRow), c.ema_marked ? 0x30 : 0x07);
    EXPECT_EQ(r.attr_at(kCtCol, kNewEnglandRow), c.ct_marked ? 0x30 : 0x07);
    EXPECT_EQ(figure(r, kScoreRow), c.score);
    EXPECT_EQ(figure(r, kSectionsRow), c.sections);
    EXPECT_EQ(call_shown(r), std::string(12, ' ')) << "the form is cleared";
    for (const LogRow& row : dump_log(dir)) EXPECT_NE(row.call(), "B1B         ");
    EXPECT_DOUBLE_EQ(options_points(dir.read("pelss.opt")), 2.0);
  }
}

TEST(Erase, PagingGoesOnFromWhereTheErasedContactStood) {
  struct Case {
    const char* what;
    Keys order;  // F7 presses after showing B1B
    const char* page;
    const char* shown;
  };
  // Call order A1A B1B C1C D1D E1E; in section order CT holds A1A B1B C1C E1E, then EMA D1D.
  // Of the CT contacts only B1B and E1E count: the erase's look for another counting CT
  // contact must not move the section order's position to E1E.
  const Case cases[] = {
      {"call order, PgDn", Keys(), "PgDn", "C1C"},
      {"call order, PgUp", Keys(), "PgUp", "A1A"},
      {"section order, PgDn", Keys().key("F7"), "PgDn", "C1C"},
      {"section order, PgUp", Keys().key("F7"), "PgUp", "A1A"},
      {"entry order, PgDn", Keys().key("F7").key("F7"), "PgDn", "C1C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_contest(dir);
    Keys keys;
    keys.text("y")
        .contact("A1A", "1", "A", "99", "CT", "0")
        .contact("B1B", "2", "A", "99", "CT", "1")
        .contact("C1C", "3", "A", "99", "CT", "0")
        .contact("E1E", "4", "A", "99", "CT", "1")
        .contact("D1D", "5", "A", "99", "EMA", "1")
        .append(begin_qso())
        .key("PgDn")
        .append(c.order)
        .key("F6")
        .text("y")
        .key(c.page);
    ScenarioResult r = run_ss(dir, keys);
    EXPECT_EQ(call_shown(r), std::string(c.shown) + std::string(9, ' ')) << r.screen_text();
    EXPECT_EQ(dump_log(dir).size(), 4u);
  }
}

}  // namespace

namespace {

// Alt+F4 in Pellow-SS as shipped: the dialogue sets the clock, the shown contact takes the
// moment typed through the stamped change, and the clock goes back.
TEST(ChangeDateTime, TheShownContactTakesTheDateAndTimeTyped) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y").contact("W1AW", "123", "A", "99", "CT", "", "", "", "Enter");
  keys.key("Alt+F4").text("123192").text("2359").key("F2");
  ScenarioResult r = run_ss(dir, keys);
  const std::vector<LogRow> rows = dump_log(dir);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].fields[9], "Thu Dec 31 23:59:01 1992\n") << r.screen_text();
  EXPECT_EQ(rows[0].call(), "W1AW        ");
}

}  // namespace
