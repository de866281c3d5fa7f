// The operator aids of Pellow-SS as the operator meets them: the check-partial list over the
// notepad while the call is typed (MASTER.SCP and the log's calls, worked calls in their own
// colour, Alt+N and Alt+C), the call history filling the empty fields when Call is left, Make
// Call History and its round trip, hostile files, and the line of the exchange as heard.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "ss_support.h"

namespace {

// The list window's interior: six rows from screen row 17, the calls from column 36 in cells
// of 11 columns.
constexpr int kListTop = 17;
constexpr int kListCol = 36;
// The text of a cell is its first 10 columns, and the eleventh parts it from the next cell. Column
// c starts at 36 + 11 * c, so the fourth cell is read from columns 69 to 78.
constexpr int kCell = 11;
// This is also the first row of the list's interior, so a note on this row can be read only while
// the list is not over it.
constexpr int kNotepadRow = 17;
constexpr int kPrecRow = 7, kChekRow = 8, kSectRow = 9, kHearRow = 11;

// The text comes back with its trailing blanks, so expected values are padded to the width of the
// field: a three-column section reads "CT ", an empty check reads two blanks.
std::string field(const ScenarioResult& r, int row, int width, int col = kYoursCol) {
  return r.row_text(row).substr(col, width);
}

// The calls the list shows, column by column (blank cells end a column).
std::vector<std::string> listed(const ScenarioResult& r) {
  // The order of the result is part of what the tests compare: down the six rows of one column,
  // then on to the next, 24 cells at most. The screen is read whether or not the window is up, so
  // text of the notepad in these columns would be taken for calls. The tests that use this keep
  // the notepad empty.
  std::vector<std::string> calls;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 6; ++row) {
      std::string cell = r.row_text(kListTop + row).substr(kListCol + c * kCell, kCell - 1);
      while (!cell.empty() && cell.back() == ' ') cell.pop_back();
      // A blank cell is passed over and the scan goes on, so the result tells which calls are
      // shown and in what order, but not whether there was a gap between them.
      if (!cell.empty()) calls.push_back(cell);
    }
  return calls;
}

// The title stands in the window's top border on row 16, one above the interior. This tells a
// window that is shown but empty from no window, which listed() cannot.
bool list_shown(const ScenarioResult& r) {
  return r.row_text(16).find("Check Partial") != std::string::npos;
}

// prepare_contest comes first, and a test that needs other options or more files writes them after
// this call.
void contest_with_master(const TempDir& dir, const std::string& master) {
  prepare_contest(dir);
  dir.write("MASTER.SCP", master);
}

// The calls are out of order on purpose of the comparison: W1AW is first here and last in the
// expected lists, so a list in file order would fail. The comment line and the CR LF line ends
// must not show up in a call.
const char* const kMaster =
    "# active calls\r\n"
    "W1AW\r\n"
    "K1W1A\r\n"
    "N2W1AB\r\n"
    "W1ABC\r\n"
    "VE3XYZ\r\n";

// Each case logs K1ABD, which the file does not have, and then types part of a second call. "1AB"
// has to find K1ABD from the log among N2W1AB and W1ABC from the file, in one sorted list, while
// "W1A" must leave it out.
TEST(CheckPartial, ListsTheCallsThatHoldWhatIsTypedFromTheFileAndTheLog) {
  struct Case {
    const char* what;
    const char* typed;
    std::vector<std::string> calls;  // empty: no list
  };
  const Case cases[] = {
      {"three characters anywhere in the call", "W1A", {"K1W1A", "N2W1AB", "W1ABC", "W1AW"}},
      {"the log's own call beside the file's", "1AB", {"K1ABD", "N2W1AB", "W1ABC"}},
      {"two characters when few match", "VE", {"VE3XYZ"}},
      {"lower case typed", "xyz", {"VE3XYZ"}},
      {"one character lists nothing", "W", {}},
      {"no call holds it", "QQQ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    contest_with_master(dir, kMaster);
    Keys keys;
    // The "y" answers the question at the start. The typed part comes last with no key after it,
    // so the run ends with the cursor still in Call and the list, if there is one, on the screen.
    keys.text("y").contact("K1ABD", "1", "A", "11", "CT").text(c.typed);
    const ScenarioResult r = run_ss(dir, keys);
    EXPECT_EQ(listed(r), c.calls) << r.screen_text();
    // An empty result from listed() would also fit a window without calls, so the window itself
    // must be absent when nothing is expected.
    EXPECT_EQ(list_shown(r), !c.calls.empty());
  }
}

TEST(CheckPartial, TwoCharactersListNothingWhenTheyDoNotAllFit) {
  std::string master;
  // K0ZZ to K29ZZ all hold "ZZ", and 30 calls do not fit the 24 cells. For two characters that
  // means no list at all, where three characters would get a cut one.
  for (int i = 0; i < 30; ++i) master += "K" + std::to_string(i) + "ZZ\n";
  TempDir dir;
  contest_with_master(dir, master);
  Keys two;
  two.text("y").text("ZZ");
  const ScenarioResult r2 = run_ss(dir, two);
  EXPECT_FALSE(list_shown(r2)) << r2.screen_text();
  // Three characters list what fits and say that more were left out.
  Keys three;
  // Of the 30 calls, 1, 11 and 21 end in "1ZZ". The order is that of the text, not of the numbers:
  // K11ZZ stands before K1ZZ because '1' sorts before 'Z'.
  three.text("y").text("1ZZ");
  const ScenarioResult r3 = run_ss(dir, three);
  EXPECT_EQ(listed(r3), (std::vector<std::string>{"K11ZZ", "K1ZZ", "K21ZZ"}));
  Keys k;
  std::string master2;
  // Here three typed characters match all 30 calls, so the list is filled to its 24 cells and six
  // calls are left out.
  for (int i = 0; i < 30; ++i) master2 += "K" + std::to_string(i) + "ABC\n";
  TempDir dir2;
  contest_with_master(dir2, master2);
  k.text("y").text("ABC");
  const ScenarioResult r4 = run_ss(dir2, k);
  EXPECT_EQ(listed(r4).size(), 24u) << r4.screen_text();
  // Row 23 is the one just below the six interior rows, 17 to 22, so the word is looked for in the
  // bottom border.
  EXPECT_NE(r4.row_text(23).find(" more "), std::string::npos) << r4.row_text(23);
}

TEST(CheckPartial, WorkedCallsStandInAnotherColourAndTheListCoversOnlyTheNotepad) {
  TempDir dir;
  contest_with_master(dir, kMaster);
  Keys logging;
  // The contact is logged in a run of its own, so that the second run can know W1ABC as worked
  // only from the log on the disk.
  logging.text("y").contact("W1ABC", "1", "A", "11", "CT").quit();
  run_ss(dir, logging);
  // The next run reads the log's calls while the first call is typed.
  prepare_contest(dir);  // the launcher's hand-over again
  Keys keys;
  keys.text("y").text("W1A");
  const ScenarioResult r = run_ss(dir, keys);
  ASSERT_EQ(listed(r), (std::vector<std::string>{"K1W1A", "N2W1AB", "W1ABC", "W1AW"}))
      << r.screen_text();
  // The offsets 2 and 3 are the places of W1ABC and W1AW in the list asserted above. That check is
  // an ASSERT because the colours would belong to other calls if the order differed.
  const int worked = r.attr_at(kListCol, kListTop + 2);  // W1ABC
  const int fresh = r.attr_at(kListCol, kListTop + 3);   // W1AW
  EXPECT_NE(worked, fresh);
  // The first row holds K1W1A, also not in the log. Its equal colour shows that the difference
  // above marks the worked call and does not come from the row.
  EXPECT_EQ(fresh, r.attr_at(kListCol, kListTop));
  // The QSO window and the sections grid are untouched; the call typed stays in its field.
  EXPECT_EQ(field(r, kCallRow, 12), "W1A         ");
  // Row 15 is directly above the window's border, and something must still be drawn there from
  // column 34 on.
  EXPECT_NE(r.row_text(15).find_first_not_of(' ', 34), std::string::npos);
  EXPECT_EQ(r.cursor_row, kCallRow);
  EXPECT_NE(r.row_text(24).find("Alt+C-TakeCall"), std::string::npos) << r.row_text(24);
  // Reading the log's calls leaves the form as it was: only Call has the highlight.
  EXPECT_NE(r.attr_at(kYoursCol, kNumbRow), r.attr_at(kYoursCol, kCallRow));
  // Neither Numb nor Sect has the cursor, so a highlight left behind on Numb would make the two
  // differ.
  EXPECT_EQ(r.attr_at(kYoursCol, kNumbRow), r.attr_at(kYoursCol, kSectRow));
}

TEST(CheckPartial, NothingIsTakenWithoutAltCWhichTakesTheCallUnderTheBar) {
  struct Case {
    const char* what;
    Keys keys;
    const char* call;
  };
  // The list for "W1A" is K1W1A, N2W1AB, W1ABC, W1AW with the bar on the first. Two Alt+N reach
  // W1ABC, and four go past W1AW and back to K1W1A. In the last case one character opens no list,
  // so Alt+C must change nothing.
  const Case cases[] = {
      {"Tab leaves the call as typed", Keys().text("W1A").key("Tab"), "W1A         "},
      {"Alt+C takes the first call", Keys().text("W1A").key("Alt+C"), "K1W1A       "},
      {"Alt+N moves the bar on from the first", Keys().text("W1A").key("Alt+N").key("Alt+C"),
       "N2W1AB      "},
      {"and on", Keys().text("W1A").key("Alt+N").key("Alt+N").key("Alt+C"), "W1ABC       "},
      {"the bar wraps around",
       Keys().text("W1A").key("Alt+N").key("Alt+N").key("Alt+N").key("Alt+N").key("Alt+C"),
       "K1W1A       "},
      {"Alt+C without a list is no key", Keys().text("W").key("Alt+C"), "W           "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    contest_with_master(dir, kMaster);
    // The note gives the notepad a text on its first row, which the list covers, so its return can
    // be seen.
    dir.write("note.ss", "a note to keep\r\n");
    Keys keys;
    keys.text("y").append(c.keys);
    const ScenarioResult r = run_ss(dir, keys);
    EXPECT_EQ(field(r, kCallRow, 12), c.call) << r.screen_text();
    // The case with "W" alone never leaves Call, so the checks for the move to Numb and the closed
    // list do not apply to it. Tab and Alt+C both end in Numb.
    if (std::string(c.call) != "W           ") {
      EXPECT_EQ(r.cursor_row, kNumbRow) << "on to Numb";
      EXPECT_FALSE(list_shown(r));
      EXPECT_NE(r.row_text(kNotepadRow).find("a note to keep"), std::string::npos)
          << "the notepad comes back: " << r.screen_text();
    }
  }
}

TEST(CheckPartial, ADamagedOrHostileFileIsToldAndTheLoggerGoesOn) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;  // nullptr: no message
    std::vector<std::string> calls;
  };
  // The length is given because the bytes include NULs, at which a plain C string would end. The
  // two lines are 9 and 4 bytes with their line ends, 13 together, and they are the 2 bad lines of
  // the message.
  const std::string binary("\x00\xff\x01W1AW\x00\n\x7f\x80\x81\n", 13);
  // In the first two cases the good call follows the bad lines, so it is listed only if reading
  // goes on after them. The overlong line counts once, however long it is, and gives the singular
  // "1 bad line."
  const Case cases[] = {
      {"binary lines", binary + "W1ABC\n", "MASTER.SCP: 2 bad lines.", {"W1ABC"}},
      {"a line far too long",
       std::string(100000, 'W') + "\nW1ABC\n",
       "MASTER.SCP: 1 bad line.",
       {"W1ABC"}},
      {"no line end at the end", "W1ABC", nullptr, {"W1ABC"}},
      {"empty", "", nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    contest_with_master(dir, c.bytes);
    dir.write("pelss.opt", options_bytes(5, 0.0, 0.0));  // messages wait for a key
    Keys keys;
    keys.text("y");
    // The first run stops with the message still waiting on the screen. The second run below is
    // needed to get past it and type a call.
    const ScenarioResult shown = run_ss(dir, keys);
    if (c.message) {
      EXPECT_NE(shown.screen_text().find(c.message), std::string::npos) << shown.screen_text();
    }
    Keys more;
    more.text("y");
    // Enter closes the message. Without a message it would go to the form instead, so it is sent
    // only where one is expected.
    if (c.message) more.key("Enter");
    more.text("1AB");
    const ScenarioResult r = run_ss(dir, more);
    EXPECT_EQ(listed(r), c.calls) << r.screen_text();
  }
}

// Opening a FIFO for reading normally blocks until a writer comes, and none does here. A directory
// can be opened but not read as a file. Both must end in the same message.
TEST(CheckPartial, AFifoOrADirectoryNamedMasterScpIsRefusedWithoutWaiting) {
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "fifo" : "directory");
    TempDir dir;
    prepare_contest(dir);
    dir.write("pelss.opt", options_bytes(5, 0.0, 0.0));
    const std::string path = dir.file("MASTER.SCP");
    ASSERT_EQ(fifo ? ::mkfifo(path.c_str(), 0600) : ::mkdir(path.c_str(), 0700), 0);
    Keys keys;
    keys.text("y");
    const ScenarioResult r = run_ss(dir, keys);
    // The script reaching its end shows that the start did not hang on the file.
    EXPECT_TRUE(r.script_ended);
    EXPECT_NE(r.screen_text().find("MASTER.SCP cannot be read."), std::string::npos)
        << r.screen_text();
  }
}

// --- Call history ---------------------------------------------------------------------------

TEST(CallHistory, FillsTheEmptyFieldsInItsColourUntilPassedOverAndHeardValuesWin) {
  // Three runs share this directory. The first two never press F3, so the one record expected at
  // the end is that of the third.
  TempDir dir;
  prepare_contest(dir);
  dir.write("callhist.csv",
            "Call,Check,Sect,Prec,Name\r\nW1AW,74,CT,A,Hiram\r\nK1ABC,85,ENY,B,\r\n");
  // Call left with Tab: Prec, Chek and Sect come from the history in its colour.
  Keys left;
  left.text("y").text("W1AW").key("Tab");
  const ScenarioResult r = run_ss(dir, left);
  EXPECT_EQ(field(r, kPrecRow, 1), "A");
  EXPECT_EQ(field(r, kChekRow, 2), "74");
  EXPECT_EQ(field(r, kSectRow, 3), "CT ");
  // The history's colour is taken from the screen and not from a constant, so the checks below
  // hold for any colour scheme in which it differs from the form's.
  const int history = r.attr_at(kYoursCol, kChekRow);
  EXPECT_EQ(r.attr_at(kYoursCol, kSectRow), history);
  EXPECT_EQ(r.attr_at(kYoursCol, kPrecRow), history);
  // Passing over Prec with Enter confirms it: the form's colour; Chek, not yet passed, keeps
  // the history's.
  Keys passed;
  // The first Tab leaves Call for Numb, the second leaves Numb for Prec, and Enter passes over the
  // filled Prec. The cursor ends in Chek, which is why the history's colour is looked for in Sect.
  passed.text("y").text("W1AW").key("Tab").text("12").key("Tab").key("Enter");
  const ScenarioResult p = run_ss(dir, passed);
  EXPECT_NE(p.attr_at(kYoursCol, kPrecRow), history);
  EXPECT_EQ(p.attr_at(kYoursCol, kPrecRow), p.attr_at(kYoursCol, kNumbRow)) << "as typed";
  EXPECT_EQ(p.attr_at(kYoursCol, kSectRow), history);
  // A value typed first stays; the one typed over is the operator's; F3 stores what shows.
  Keys typed;
  // After the number, Tab passes over Prec with the history's B, and 86 typed in Chek replaces the
  // 85 filled there. The record then mixes both sources: B and ENY from the history, 86 from the
  // operator.
  typed.text("y").text("K1ABC").key("Tab").text("7").key("Tab").key("Tab").text("86").key("F3");
  run_ss(dir, typed);
  const auto rows = dump_log(dir);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].fields[4], "B");
  EXPECT_EQ(rows[0].fields[5], "86");
  EXPECT_EQ(rows[0].section(), "ENY");
}

TEST(CallHistory, OnlyAKeyThatMovesOnToTheExchangeFillsTheFields) {
  struct Case {
    const char* key;
    bool fills;
  };
  // Chek stands for all the fields here. F3 is the telling case: it must be refused for the blank
  // fields, not fill them from the history and add a contact nobody has checked.
  const Case cases[] = {{"Tab", true}, {"Enter", true}, {"Down", true},
                        {"F3", false}, {"Up", false},   {"F5", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    TempDir dir;
    prepare_contest(dir);
    dir.write("callhist.csv", "Call,Check,Sect,Prec\nW1AW,74,CT,A\n");
    Keys keys;
    keys.text("y").text("W1AW").key(c.key);
    const ScenarioResult r = run_ss(dir, keys);
    EXPECT_EQ(field(r, kChekRow, 2), c.fills ? "74" : "  ");
    EXPECT_TRUE(dump_log(dir).empty()) << "F3 refuses the blank fields";
  }
}

TEST(CallHistory, ReadsTheOrderFormAndTakesOnlyValuesTheFieldsCanHold) {
  struct Case {
    const char* what;
    std::string file;
    std::string prec, chek, sect;
  };
  // Columns are found by their names in the header, so their order is free, and the case of names,
  // calls and values does not matter: "w1aw,ct,74" serves W1AW and shows CT. A value that does not
  // fit leaves only its own field blank: with "7X" as the check, the section is still filled.
  // Files without a Prec column expect a blank there.
  const Case cases[] = {
      {"!!Order!! header", "!!Order!!,Call,Sect,Check,Prec\nW1AW,CT,74,A\n", "A", "74", "CT "},
      {"columns in any case", "call,SECT,check\nw1aw,ct,74\n", " ", "74", "CT "},
      {"the check in a CK column", "!!Order!!,Call,Name,Sect,CK\nW1AW,Hiram,CT,74\n", " ", "74",
       "CT "},
      {"a check that is no number", "Call,Check,Sect\nW1AW,7X,CT\n", " ", "  ", "CT "},
      {"a section too long", "Call,Check,Sect\nW1AW,74,ABCD\n", " ", "74", "   "},
      {"a missing column", "Call,Check,Sect\nW1AW,74\n", " ", "74", "   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_contest(dir);
    dir.write("callhist.csv", c.file);
    Keys keys;
    keys.text("y").text("W1AW").key("Tab");
    const ScenarioResult r = run_ss(dir, keys);
    EXPECT_EQ(field(r, kPrecRow, 1), c.prec);
    EXPECT_EQ(field(r, kChekRow, 2), c.chek);
    EXPECT_EQ(field(r, kSectRow, 3), c.sect);
  }
}

TEST(CallHistory, AHostileFileIsToldAndNeverStopsTheLogger) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
    bool fills;  // W1AW's row is still taken
  };
  // A bad row costs only itself, and W1AW after it still fills the form. Without a usable header
  // or a Call column no row can be used, so the check stays blank. The explicit length 9 keeps the
  // NUL bytes in the string.
  const Case cases[] = {
      {"a long line", "Call,Check,Sect\n" + std::string(5000, 'x') + "\nW1AW,74,CT\n",
       "CALLHIST.CSV: 1 bad row.", true},
      {"binary rows", "Call,Check,Sect\n\x01\x02\xff,\x80\nW1AW,74,CT\n",
       "CALLHIST.CSV: 1 bad row.", true},
      {"no Call column", "Name,Check\nHiram,74\n", "CALLHIST.CSV has no Call.", false},
      {"nothing but comments", "# nothing\n\n", "CALLHIST.CSV has no header.", false},
      {"all binary", std::string("\x00\x01\x02\x03\xfe\xff\n\x00\n", 9),
       "CALLHIST.CSV has no header.", false},
      {"an empty file", "", "CALLHIST.CSV has no header.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_contest(dir);
    dir.write("callhist.csv", c.bytes);
    dir.write("pelss.opt", options_bytes(5, 0.0, 0.0));
    Keys first;
    first.text("y");
    const ScenarioResult shown = run_ss(dir, first);
    EXPECT_TRUE(shown.script_ended);
    if (c.message) {
      EXPECT_NE(shown.screen_text().find(c.message), std::string::npos) << shown.screen_text();
    } else {
      EXPECT_EQ(shown.screen_text().find("CALLHIST"), std::string::npos) << shown.screen_text();
    }
    // The second run closes the message with Enter and then works the form as usual, which shows
    // that the logger is still usable after the bad file.
    Keys keys;
    keys.text("y");
    if (c.message) keys.key("Enter");
    keys.text("W1AW").key("Tab");
    const ScenarioResult r = run_ss(dir, keys);
    EXPECT_EQ(field(r, kChekRow, 2), c.fills ? "74" : "  ") << r.screen_text();
  }
}

TEST(CallHistory, MakeCallHistoryWritesTheLogAndReadsBackInAnotherContest) {
  TempDir dir;
  prepare_contest(dir);
  // An older file is already there, so the test also covers replacing it: none of its text may
  // remain.
  dir.write("callhist.csv", "old,file\n");
  Keys keys;
  keys.text("y")
      .contact("W1AW", "1", "A", "74", "CT")
      .contact("K1ABC", "2", "B", "85", "ENY")
      .key("Esc")
      .text("L")
      .text("M");
  const ScenarioResult r = run_ss(dir, keys);
  // The message may be gone from the last screen, so the check is whether it was presented at any
  // time in the run.
  EXPECT_TRUE(r.was_presented("Call history: 2 calls.")) << r.screen_text();
  // The rows are sorted by call, not by the order of logging: K1ABC was the second contact and
  // comes first. The numbers received are left out, as they belong to one contest only.
  EXPECT_EQ(dir.read("callhist.csv"), "Call,Check,Sect,Prec\r\nK1ABC,85,ENY,B\r\nW1AW,74,CT,A\r\n");
  EXPECT_FALSE(dir.exists("callhist.csv.new"));
  // Next year's contest takes it.
  TempDir next;
  prepare_contest(next);
  // The bytes just written are fed to a new, empty contest, so the writer and the reader are
  // tested against each other.
  next.write("callhist.csv", dir.read("callhist.csv"));
  Keys again;
  again.text("y").text("K1ABC").key("Tab");
  const ScenarioResult n = run_ss(next, again);
  EXPECT_EQ(field(n, kPrecRow, 1), "B");
  EXPECT_EQ(field(n, kChekRow, 2), "85");
  EXPECT_EQ(field(n, kSectRow, 3), "ENY");
}

TEST(CallHistory, MakeCallHistoryNeverWritesThroughAPlantedLink) {
  TempDir dir;
  prepare_contest(dir);
  TempDir elsewhere;
  elsewhere.write("target", "Call,Check\n");
  // The link leads to a file outside the contest's directory. Writing by simply opening
  // callhist.csv would follow it and overwrite that file.
  ASSERT_EQ(::symlink(elsewhere.file("target").c_str(), dir.file("callhist.csv").c_str()), 0);
  Keys keys;
  keys.text("y").contact("W1AW", "1", "A", "74", "CT").key("Esc").text("L").text("M");
  const ScenarioResult r = run_ss(dir, keys);
  EXPECT_TRUE(r.was_presented("Cannot write callhist.csv.")) << r.screen_text();
  // The target must be unchanged byte for byte, since the message alone would not prove that
  // nothing was written.
  EXPECT_EQ(elsewhere.read("target"), "Call,Check\n");
  EXPECT_TRUE(r.was_presented("callhist.csv is a link.")) << r.screen_text();
}

// --- The exchange as heard ----------------------------------------------------------------

struct Heard {
  std::string call, numb, prec, chek, sect;
};

Heard heard_fields(const ScenarioResult& r) {
  return {field(r, kCallRow, 12), field(r, kNumbRow, 4), field(r, kPrecRow, 1),
          field(r, kChekRow, 2), field(r, kSectRow, 3)};
}

TEST(HeardLine, TheFieldsShowTheParseAtEveryKey) {
  struct Case {
    const char* line;
    Heard want;
  };
  // The cases fix how an ambiguous number is read. In "83 12" the first pair is the check and the
  // second the number, and a further "99" replaces the check. A later value wins, as 84 over 83 or
  // 1234 over 5. A call in the line replaces the one typed, and a word that fits no field, such as
  // XYZ, changes nothing.
  const Case cases[] = {
      {"123 A 83 CT", {"K1ABC       ", "123 ", "A", "83", "CT "}},
      {"123A 83 CT", {"K1ABC       ", "123 ", "A", "83", "CT "}},
      {"83 CT 123 A 84", {"K1ABC       ", "123 ", "A", "84", "CT "}},
      {"12 A 83 CT", {"K1ABC       ", "12  ", "A", "83", "CT "}},
      {"83 12", {"K1ABC       ", "12  ", " ", "83", "   "}},
      {"83 12 99", {"K1ABC       ", "12  ", " ", "99", "   "}},
      {"123", {"K1ABC       ", "123 ", " ", "  ", "   "}},  // "12" was the check on the way
      {"B 5 ENY 1234", {"K1ABC       ", "1234", "B", "  ", "ENY"}},
      {"W1AW 123 A 83 CT", {"W1AW        ", "123 ", "A", "83", "CT "}},
      {"123 XYZ", {"K1ABC       ", "123 ", " ", "  ", "   "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    prepare_contest(dir);
    Keys keys;
    // No key closes the line, so the fields are compared while it is still open.
    keys.text("y").text("K1ABC").key("Space").text(c.line);
    const ScenarioResult r = run_ss(dir, keys);
    const Heard got = heard_fields(r);
    EXPECT_EQ(got.call, c.want.call);
    EXPECT_EQ(got.numb, c.want.numb);
    EXPECT_EQ(got.prec, c.want.prec);
    EXPECT_EQ(got.chek, c.want.chek);
    EXPECT_EQ(got.sect, c.want.sect);
    EXPECT_EQ(r.row_text(kHearRow).substr(1, 5), "Hear:");
    EXPECT_EQ(r.cursor_row, kHearRow);
    EXPECT_NE(r.row_text(24).find("Esc-PutBack"), std::string::npos);
  }
}

TEST(HeardLine, F3AddsWhatTheLineGaveAfterTheUsualChecks) {
  TempDir dir;
  prepare_contest(dir);
  // The first line gives two checks, and the later one, 84, must reach the log. The second gives
  // all but a valid section, so its F3 must be refused with its values left in the fields.
  Keys keys;
  keys.text("y")
      .text("K1ABC")
      .key("Space")
      .text("83 CT 123 A 84")
      .key("F3")
      .key("F9")
      .text("W1AW")
      .key("Space")
      .text("5 A 83 XX")  // no section: refused
      .key("F3");
  const ScenarioResult r = run_ss(dir, keys);
  // back() must not be called on an empty vector, hence the ASSERT before it.
  ASSERT_FALSE(r.beeps.empty());
  EXPECT_EQ(r.beeps.back().freq, 150) << "the refusal's low beep";
  EXPECT_EQ(field(r, kCallRow, 12), "W1AW        ") << "the refused contact stays in the form";
  EXPECT_EQ(field(r, kNumbRow, 4), "5   ");
  const auto rows = dump_log(dir);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].call(), "K1ABC       ");
  EXPECT_EQ(rows[0].fields[3], "123 ");
  EXPECT_EQ(rows[0].fields[4], "A");
  EXPECT_EQ(rows[0].fields[5], "84");
  EXPECT_EQ(rows[0].section(), "CT ");
  // The line is gone: its row is blank again.
  EXPECT_EQ(r.row_text(kHearRow).substr(1, 32), std::string(32, ' '));
}

TEST(HeardLine, EscPutsTheFieldsBackAndEnterKeepsThem) {
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "Enter" : "Esc");
    TempDir dir;
    prepare_contest(dir);
    dir.write("callhist.csv", "Call,Check,Sect,Prec\nK1ABC,85,ENY,B\n");
    Keys keys;
    // Leaving Call fills B, 85 and ENY from the history before the line changes anything. Esc
    // therefore returns to those values and not to blanks, while Numb, which the history does not
    // have, goes back to empty.
    keys.text("y").text("K1ABC").key("Space").text("12 A 83").key(keep ? "Enter" : "Esc");
    const ScenarioResult r = run_ss(dir, keys);
    const Heard got = heard_fields(r);
    EXPECT_EQ(got.numb, keep ? "12  " : "    ");
    EXPECT_EQ(got.prec, keep ? "A" : "B") << "the history's value comes back";
    EXPECT_EQ(got.chek, keep ? "83" : "85");
    EXPECT_EQ(got.sect, "ENY") << "the history fills what the line does not give";
    EXPECT_EQ(r.cursor_row, kCallRow);
    EXPECT_EQ(r.row_text(kHearRow).substr(1, 32), std::string(32, ' '));
  }
}

TEST(HeardLine, ACallHeardTakesItsHistoryWhenTheLineIsClosedButNeverAtF3) {
  for (const bool add : {false, true}) {
    SCOPED_TRACE(add ? "F3" : "Enter");
    TempDir dir;
    prepare_contest(dir);
    dir.write("callhist.csv", "Call,Check,Sect,Prec\nW1AW,74,CT,A\n");
    Keys keys;
    // Call is empty when the line opens, so no history can be filled at that point. W1AW is known
    // only from the line itself, which leaves the closing of the line as the moment to look it up.
    keys.text("y").key("Space").text("W1AW 12 A").key(add ? "F3" : "Enter");
    const ScenarioResult r = run_ss(dir, keys);
    EXPECT_EQ(field(r, kCallRow, 12), "W1AW        ");
    // With Enter the history supplies 74 and CT. With F3 they stay blank and the add is refused,
    // so values the operator has not yet seen cannot enter the log.
    EXPECT_EQ(field(r, kChekRow, 2), add ? "  " : "74") << r.screen_text();
    EXPECT_EQ(field(r, kSectRow, 3), add ? "   " : "CT ");
    EXPECT_TRUE(dump_log(dir).empty()) << "F3 refuses the blank check";
  }
}

TEST(HeardLine, ADuplicateShownWhenCallIsLeftOpensNoLine) {
  TempDir dir;
  prepare_contest(dir);
  dir.write("pelss.opt", options_bytes(1, 0.0, 0.0));
  Keys keys;
  // Space is the key that would open the line, but K1ABC is already in the log. The "99" after it
  // shows that later keys do not open the line either.
  keys.text("y").contact("K1ABC", "1", "A", "11", "CT").text("K1ABC").key("Space").text("99");
  const ScenarioResult r = run_ss(dir, keys);
  EXPECT_NE(r.row_text(kHearRow).substr(1, 5), "Hear:");
  EXPECT_EQ(dump_log(dir).size(), 1u);
}

}  // namespace
