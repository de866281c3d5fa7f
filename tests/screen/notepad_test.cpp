// The notepad on the headless console: word wrap in its cases, line splits, the cursor keys
// and scrolling, Backspace at the start of a line, line delete and clear, the end of the
// notepad, loading and saving note files (with failed writes, a full disk and a failed
// flush), and printing.
#include "screen/notepad.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pcfile.h"
#include "scenario.h"
#include "screen_fixture.h"

namespace {

// The text buffer is kNotepadLines records of this many bytes, with no line ends or terminators,
// so line n starts at n * kLw. The length is 44, so the columns run from 0 to 43.
constexpr int kLw = kNotepadLineChars;
// The border stands in column 34 and row 16, so the first text cell is one further in each way.
// With 44 columns the interior ends at column 78 and the right border takes column 79.
constexpr int kInteriorCol = 35;  // screen position of the window's first interior cell
constexpr int kInteriorRow = 17;
constexpr int kViewRows = 6;
// The last two values are screen attributes the tests below look for: 0x1E on the title's word
// while editing, 0x1F on the text and on that word at other times.
const NotepadLook kLook = {1, 7, 8, 0x1E, 0x1F};

// A notepad window on a fresh screen with the stand-in services; the text starts blank.
class NotepadTest : public ScreenTest {
 protected:
  // The order matters. open_notepad only takes keys when a window exists, so the pointer is
  // cleared and one call is spent here on creating it; the calls a test makes afterwards run the
  // editor. The text is blanked before that call because the call draws it.
  void SetUp() override {
    ScreenTest::SetUp();
    Services::install();
    install_probe();
    std::memset(notepad_text, ' ', sizeof notepad_text);
    notepad_window = nullptr;
    open_notepad(kLook);  // creates the window, draws the text
  }
  // The printer hook is a global that the F2 test sets, so it is reset here and does not reach the
  // next test.
  void TearDown() override {
    notepad_close_window();
    printer_ready_hook = nullptr;
    ScreenTest::TearDown();
  }
  // Runs the editor on the keys (ending with Esc unless they end it themselves).
  int edit(std::initializer_list<std::string_view> keys, bool add_esc = true) {
    con.script(keys);
    // The editor returns only on a key that leaves it. Pass add_esc as false when the keys end
    // with another such key, or the extra Esc stays in the queue.
    if (add_esc) con.press("Esc");
    return open_notepad(kLook);
  }
  // Writes the buffer only; the window is not redrawn. The line is blanked first so that a shorter
  // text leaves nothing of the old one, and a text over 44 characters is cut instead of running
  // into the next line.
  static void set_line(int n, const std::string& text) {
    std::memset(notepad_text + n * kLw, ' ', kLw);
    std::memcpy(notepad_text + n * kLw, text.data(), std::min<std::size_t>(text.size(), kLw));
  }
  // Line n with its trailing blanks cut.
  static std::string line(int n) {
    // Cutting the blanks means that an empty result stands for a line of 44 blanks, and that a
    // blank left at the end of a text cannot be seen by a test.
    std::string s(notepad_text + n * kLw, kLw);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // Window row i as shown, trailing blanks cut.
  std::string shown(int i) {
    // The substr counts screen cells as bytes, so row_text has to give one byte for each cell; a
    // longer code for the border in column 34 would shift the text.
    std::string s = con.row_text(kInteriorRow + i).substr(kInteriorCol, kLw);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // The cursor (window column and row) at probe i.
  static std::pair<int, int> at(std::size_t i) {
    // A probe that was never reached makes at() throw, which fails the test instead of comparing
    // stale numbers.
    return {probes.at(i).col - kInteriorCol, probes.at(i).row - kInteriorRow};
  }
};

// The window from SetUp is closed first, so that the call under test is again one that creates it.
// It returns 0 instead of the code of a leaving key.
TEST_F(NotepadTest, FirstCallShowsTheWindowAndTheTextWithoutTakingKeys) {
  notepad_close_window();
  set_line(0, "CQ on 14.025");
  set_line(5, "sixth line");
  set_line(6, "seventh line: below the view");
  EXPECT_EQ(open_notepad(kLook), 0);
  ASSERT_NE(notepad_window, nullptr);
  // The top border is 46 cells: a corner, 17 dashes, the 9 cells of the title with its blanks, 18
  // dashes and a corner. The title's N is therefore in column 34 + 1 + 17 + 1 = 53, the column the
  // colour checks use.
  std::string top = "┌";
  for (int i = 0; i < 17; ++i) top += "─";
  top += " Notepad ";
  for (int i = 0; i < 18; ++i) top += "─";
  EXPECT_EQ(region_text(con, 34, 16, 46, 1), top + "┐\n");
  EXPECT_EQ(shown(0), "CQ on 14.025");
  EXPECT_EQ(shown(5), "sixth line");
  EXPECT_EQ(con.attr_at(kInteriorCol, kInteriorRow), 0x1F);
  EXPECT_EQ(con.keys_left(), 0u);
}

TEST_F(NotepadTest, EditingMarksTheTitleUsesTheInsertCursorAndLeavesByEscOrF10) {
  EXPECT_EQ(edit({kProbe, "Ins", kProbe, "Ins", kProbe}), KEY_ESC);
  // A cursor shape holds its first scan line in the high byte and its last in the low byte: 0x0106
  // is a tall block from 1 to 6, 0x0607 a thin line at 6 and 7.
  EXPECT_EQ(probes.at(0).shape, 0x0106) << "insert on entry";
  EXPECT_EQ(probes.at(1).shape, 0x0607);
  EXPECT_EQ(probes.at(2).shape, 0x0106);
  EXPECT_EQ(con.cursor_shape(), 0x0607) << "overwrite shape on leaving";
  EXPECT_FALSE(notepad_insert);
  EXPECT_EQ(at(0), std::make_pair(0, 0));
  EXPECT_EQ(con.attr_at(53, 16), 0x1F) << "the title's word back in the window colour";
  // F10 leaves the editor by itself and is the value returned, so no Esc is added.
  EXPECT_EQ(edit({"F10"}, false), KEY_F10);
}

TEST_F(NotepadTest, TitleWordIsActiveWhileEditing) {
  static std::vector<int> attrs;
  attrs.clear();
  // The probe key runs the hot key handler from inside get_key, while the editor is waiting.
  // Putting another handler in its place lets the test read the title's colours at that moment;
  // after the return they are already changed back. The lambda can capture nothing, hence the
  // static vector, cleared at the start.
  hot_key_handler = [] {
    // The blank before "Notepad", its first and last letters, the blank after it.
    for (int col : {52, 53, 59, 60}) attrs.push_back(pc_video_page()[(16 * 80 + col) * 2 + 1]);
  };
  edit({kProbe});
  EXPECT_EQ(attrs, (std::vector<int>{0x1F, 0x1E, 0x1E, 0x1F}));
}

// A wrap happens when a character other than a blank comes to stand in column 43: the word it
// belongs to moves to the next line. Each case runs from a blank notepad, and only its last probe
// is compared.
TEST_F(NotepadTest, WordWrap) {
  struct Case {
    const char* what;
    std::vector<std::string> before;  // lines 0, 1, ... before typing
    std::initializer_list<std::string_view> keys;
    std::vector<std::string> after;  // lines 0, 1, ... afterwards (the rest blank)
    std::pair<int, int> cursor;      // window column, row at the probe
  };
  const std::string run44(kLw, 'x');
  // Nine times "abc " is 36 characters and the last word has 7, so 43 are used. One inserted
  // character brings the final t into column 43 and sends "wxyzuvt" down.
  const std::string words = "abc abc abc abc abc abc abc abc abc wxyzuvt";  // ends in col 42
  const Case cases[] = {
      {"a long sentence: the word reaching the last column moves, the cursor with it",
       {},
       {"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj", kProbe},
       {"aaaa bbbb cccc dddd eeee ffff gggg hhhh", "iiii jjjj"},
       {9, 1}},
      {"one unbroken run of 44 characters moves whole and leaves its line blank",
       {},
       {run44, kProbe, "yz", kProbe},
       {"", run44, "yz"},
       {2, 2}},
      {"typing in the middle pushes the last word down; the cursor stays after the character",
       {words},
       {"Right", "Right", "Right", "Right", "Q", kProbe},
       {"abc Qabc abc abc abc abc abc abc abc", "wxyzuvt"},
       {5, 0}},
      {"a blank typed into column 43 ends the line without a wrap",
       {std::string(43, 'a')},
       {"End", " ", kProbe},
       {std::string(43, 'a')},
       {0, 1}},
      {"overwrite typing into the last column wraps as well",
       {"aaaa bbbb cccc dddd eeee ffff gggg hhhh iii"},
       {"Ins", "End", "z", kProbe},
       {"aaaa bbbb cccc dddd eeee ffff gggg hhhh", "iiiz"},
       {4, 1}},
      {"inserting into a full line carries the pushed-off character with its word",
       {"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii"},
       {"Q", kProbe},
       {"Qaaaa bbbb cccc dddd eeee ffff gggg hhhh", "iiii"},
       {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(notepad_text, ' ', sizeof notepad_text);
    for (std::size_t i = 0; i < c.before.size(); ++i) set_line(static_cast<int>(i), c.before[i]);
    // Without this the last probe of an earlier case could stand in for one that this case failed
    // to reach.
    probes.clear();
    edit(c.keys);
    for (std::size_t i = 0; i < c.after.size(); ++i) EXPECT_EQ(line(i), c.after[i]) << i;
    for (std::size_t i = c.after.size(); i < kNotepadLines; ++i) EXPECT_EQ(line(i), "") << i;
    EXPECT_EQ(at(probes.size() - 1), c.cursor);
    EXPECT_EQ(shown(0), c.after[0]) << "the window shows the text";
  }
}

TEST_F(NotepadTest, AWrapPushesTheNextLinesDownAsTheyWere) {
  // The lines below the wrapped word keep their text one line further down, without a blank
  // put before it.
  set_line(0, "aaaa bbbb cccc dddd eeee ffff gggg hhhh iii");
  set_line(1, "line 02");
  set_line(2, "line 03");
  edit({"End", "i"});
  EXPECT_EQ(line(0), "aaaa bbbb cccc dddd eeee ffff gggg hhhh");
  EXPECT_EQ(line(1), "iiii");
  EXPECT_EQ(line(2), "line 02");
  EXPECT_EQ(line(3), "line 03");
}

TEST_F(NotepadTest, OnTheLastLinesTypingGoesOnBeforeTheNextLinesTextAfterABlank) {
  std::memset(notepad_text, ' ', sizeof notepad_text);
  set_line(78, "aaaa bbbb cccc dddd eeee ffff gggg hhhh iii");
  set_line(79, "next");
  con.script({});
  for (int i = 0; i < 78; ++i) con.press("Down");
  con.press("End");
  con.type("ijj");
  con.press("Esc");
  open_notepad(kLook);
  EXPECT_EQ(line(78), "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii");
  EXPECT_EQ(line(79), "jj next");
}

TEST_F(NotepadTest, EnterSplitsInInsertModeAndOnlyMovesInOverwrite) {
  set_line(0, "hello world");
  set_line(1, "second");
  edit({"Right", "Right", "Right", "Right", "Right", "Right", "Enter", kProbe});
  EXPECT_EQ(line(0), "hello");
  EXPECT_EQ(line(1), "world");
  EXPECT_EQ(line(2), "second");
  EXPECT_EQ(at(0), std::make_pair(0, 1));
  EXPECT_EQ(shown(2), "second");

  probes.clear();
  // Here Enter is pressed in column 2, inside "hello"; a split would leave "he" behind.
  edit({"Ins", "Right", "Right", "Enter", kProbe});
  EXPECT_EQ(line(0), "hello");
  EXPECT_EQ(line(1), "world");
  EXPECT_EQ(at(0), std::make_pair(0, 1));
}

TEST_F(NotepadTest, BackspaceAtColumnZeroNeverJoinsLines) {
  struct Case {
    const char* what;
    std::string previous;
    std::string previous_after;
    int col;  // cursor column on the previous line afterwards
  };
  // The cursor goes to the cell after the text: column 3 for "abc". A line of 44 characters has no
  // such cell, so the cursor takes column 43 and the character there is deleted. "def" stays on
  // its own line in every case.
  const Case cases[] = {
      {"to the end of the previous line's text", "abc", "abc", 3},
      {"a full previous line loses its last character", std::string(43, 'x') + "y",
       std::string(43, 'x'), 43},
      {"a blank previous line: column 0", "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(notepad_text, ' ', sizeof notepad_text);
    set_line(0, c.previous);
    set_line(1, "def");
    probes.clear();
    edit({"Down", "Backspace", kProbe});
    EXPECT_EQ(line(0), c.previous_after);
    EXPECT_EQ(line(1), "def");
    EXPECT_EQ(at(0), std::make_pair(c.col, 0));
  }
  // At the very first character Backspace does nothing.
  std::memset(notepad_text, ' ', sizeof notepad_text);
  set_line(0, "abc");
  edit({"Backspace"});
  EXPECT_EQ(line(0), "abc");
}

TEST_F(NotepadTest, DeleteRemovesOneCharacterAndF6TheLineOnlyWhereThereIsText) {
  set_line(0, "first");
  set_line(1, "second");
  set_line(2, "third");
  edit({"Del", "Down", "Down", "Down", "F6"});  // F6 on a blank line below all text
  EXPECT_EQ(line(0), "irst");
  EXPECT_EQ(line(1), "second");
  EXPECT_EQ(line(2), "third");
  edit({"Down", "F6", kProbe});
  EXPECT_EQ(line(0), "irst");
  EXPECT_EQ(line(1), "third");
  EXPECT_EQ(line(2), "");
  EXPECT_EQ(shown(1), "third");
  EXPECT_EQ(at(0), std::make_pair(0, 1)) << "the cursor stays";
}

TEST_F(NotepadTest, F9ClearsOnlyAfterYes) {
  set_line(0, "keep me");
  Services::confirm_answer = 0;
  edit({"Down", "F9"});
  EXPECT_EQ(line(0), "keep me");
  ASSERT_EQ(Services::questions.size(), 1u);
  EXPECT_EQ(Services::questions[0], "  Clear Notepad window.");
  Services::confirm_answer = 1;
  edit({"Down", "Right", "F9", kProbe});
  EXPECT_EQ(line(0), "");
  EXPECT_EQ(shown(0), "");
  EXPECT_EQ(at(0), std::make_pair(0, 0));
}

TEST_F(NotepadTest, DownScrollsUntilTheLastLineIsInTheLastRow) {
  for (int n = 0; n < kNotepadLines; ++n) set_line(n, "line " + std::to_string(n));
  // 100 is more than the 79 steps to the last line, so the surplus keys also test that the cursor
  // stops there. The top line of the view ends at 80 - 6 = 74.
  for (int i = 0; i < 100; ++i) con.press("Down");
  edit({kProbe});
  EXPECT_EQ(shown(0), "line 74");
  EXPECT_EQ(shown(kViewRows - 1), "line 79");
  EXPECT_EQ(at(0), std::make_pair(0, kViewRows - 1));
  // PgUp: the first row, then the view six lines up; PgDn: six lines down, the first row.
  probes.clear();
  for (int i = 0; i < 100; ++i) con.press("Down");
  // With six lines for each page key the top line goes from 74 to 68, to 62 and back to 68.
  edit({"PgUp", kProbe, "PgUp", "PgDn", kProbe});
  EXPECT_EQ(at(0), std::make_pair(0, 0));
  EXPECT_EQ(at(1), std::make_pair(0, 0));
  EXPECT_EQ(shown(0), "line 68");
  EXPECT_EQ(shown(kViewRows - 1), "line 73");
}

TEST_F(NotepadTest, TabStopsEveryFourColumns) {
  set_line(0, "ab");
  // The first Tab types four blanks, x takes column 4, the next Tab needs three blanks to reach 8
  // and the third four to reach 12, which is where "ab" ends up. Shift+Tab then steps back to 8, 4
  // and 0 without changing the text.
  edit({"Tab", "x", "Tab", "Tab", kProbe, "Shift+Tab", kProbe, "Shift+Tab", "Shift+Tab", kProbe});
  EXPECT_EQ(line(0), "    x       ab") << "insert mode types blanks";
  EXPECT_EQ(at(0), std::make_pair(12, 0));
  EXPECT_EQ(at(1), std::make_pair(8, 0));
  EXPECT_EQ(at(2), std::make_pair(0, 0));
  probes.clear();
  // The last stop in a line of 44 columns is 40, so a Tab from there has no stop left and goes to
  // column 0 of the next line.
  edit({"Down", "Shift+Tab", kProbe, "Ins", "Tab", kProbe, "Right", "Tab", kProbe});
  EXPECT_EQ(at(0), std::make_pair(40, 0)) << "from the start of a line to the last stop above";
  EXPECT_EQ(at(1), std::make_pair(0, 1)) << "past the last stop: the next line";
  EXPECT_EQ(at(2), std::make_pair(4, 1)) << "overwrite: the cursor only moves";
  EXPECT_EQ(line(0), "    x       ab");
}

TEST_F(NotepadTest, TypingNeverPushesTextOffTheEnd) {
  std::vector<std::string_view> down(79, "Down");
  struct Case {
    const char* what;
    int line;
    std::string text;
    std::vector<std::string_view> keys;
  };
  // Each key here is refused, so the text must stay as it was and exactly one message appear. A
  // Tab stands for four blanks but gives up at the first refusal; otherwise there would be four
  // messages.
  const Case cases[] = {
      {"insert on the last line with its second-to-last column used",
       79,
       std::string(43, 'a'),
       {"Home", "b"}},
      {"insert on the line before the last with its last column used",
       78,
       std::string(44, 'a'),
       {"Up", "Home", "b"}},
      {"overwrite on the very last character", 79, std::string(43, 'a'), {"Ins", "End", "b"}},
      {"the blanks of a Tab, refused once", 79, std::string(43, 'a'), {"Home", "Tab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(notepad_text, ' ', sizeof notepad_text);
    set_line(c.line, c.text);
    Services::messages.clear();
    con.script({});
    for (auto k : down) con.press(k);
    for (auto k : c.keys) con.script({k});
    con.press("Esc");
    open_notepad(kLook);
    EXPECT_EQ(line(c.line), c.text);
    ASSERT_EQ(Services::messages.size(), 1u);
    EXPECT_EQ(Services::messages[0], (MessageCall{"End of Notepad.", 1, 1, 0}));
  }
}

// The counterpart of the refusals above: the i still fits into column 43 and nothing is lost, so
// no message appears.
TEST_F(NotepadTest, OnTheLastLinesTheWordStaysAndTypingGoesOnBelow) {
  std::memset(notepad_text, ' ', sizeof notepad_text);
  set_line(78, "aaaa bbbb cccc dddd eeee ffff gggg hhhh iii");
  con.script({});
  for (int i = 0; i < 78; ++i) con.press("Down");
  con.press("End");
  con.type("i");
  con.type("jj");
  con.press("Esc");
  open_notepad(kLook);
  EXPECT_EQ(line(78), "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii");
  EXPECT_EQ(line(79), "jj");
  EXPECT_TRUE(Services::messages.empty());
}

// File tests run in a fresh directory.
class NotepadFileTest : public NotepadTest {
 protected:
  // The notepad is given bare names such as "note.ss" and the printer output goes to "lpt1.prn",
  // so the working directory is moved to a fresh one to keep these files apart from other tests.
  void SetUp() override {
    NotepadTest::SetUp();
    char buf[PATH_MAX];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    old_cwd_ = buf;
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  }
  // Faults are cleared first in case a test stopped before doing so. The process leaves the
  // directory here, before dir_ is destroyed.
  void TearDown() override {
    pc_fault_clear();
    ASSERT_EQ(chdir(old_cwd_.c_str()), 0);
    NotepadTest::TearDown();
  }
  TempDir dir_;
  std::string old_cwd_;
};

TEST_F(NotepadFileTest, LoadTakesAtMostEightyRecordsOfTypableText) {
  std::string file;
  for (int n = 0; n < 85; ++n) {
    std::string rec = "record " + std::to_string(n);
    rec.resize(kLw, ' ');
    // The records follow one another without line ends; their place in the file is known from the
    // 44 bytes alone.
    file += rec;
  }
  dir_.write("note.ss", file);
  notepad_load("note.ss");
  EXPECT_EQ(line(0), "record 0");
  EXPECT_EQ(line(79), "record 79");
  EXPECT_EQ(std::string(notepad_text, kNotepadBytes).find("record 80"), std::string::npos);

  // A short last record fills the start of its line; CR LF is read as one line feed, and
  // bytes that cannot be typed become blanks; Ctrl+Z ends the file.
  std::string rec0 = "first";
  rec0.resize(kLw, ' ');
  // The literal is split after \x01 because a hex escape takes all the hex digits that follow, so
  // the d would become part of it. The bytes give "a b c d": one blank each for the CR LF pair,
  // the tab and the byte 1, and "gone" lies behind the Ctrl+Z.
  dir_.write("note.ss", rec0 + "a\r\nb\tc\x01" + "d\x1A" + "gone");
  notepad_load("note.ss");
  EXPECT_EQ(line(0), "first");
  EXPECT_EQ(line(1), "a b c d");
  EXPECT_EQ(line(2), "");

  // A missing file still blanks the notepad, so the notes loaded before do not remain.
  notepad_load("missing.ss");
  for (int n = 0; n < kNotepadLines; ++n) EXPECT_EQ(line(n), "") << n;
}

TEST_F(NotepadFileTest, SaveWritesTheLinesUpToTheLastTextAndAtLeastOne) {
  EXPECT_EQ(notepad_save("note.ss"), 0);
  EXPECT_EQ(dir_.read("note.ss"), std::string(kLw, ' ')) << "all blank: one record";
  set_line(0, "top");
  set_line(2, "third");
  EXPECT_EQ(notepad_save("note.ss"), 0);
  const std::string saved = dir_.read("note.ss");
  ASSERT_EQ(saved.size(), 3u * kLw);
  EXPECT_EQ(saved.substr(2 * kLw, 5), "third");
  EXPECT_FALSE(dir_.exists("note.ss.new"));
  // And back.
  std::memset(notepad_text, 'z', sizeof notepad_text);
  // The buffer was filled with z to show that loading also blanks the lines the file does not
  // reach.
  notepad_load("note.ss");
  EXPECT_EQ(line(0), "top");
  EXPECT_EQ(line(2), "third");
  EXPECT_EQ(line(3), "");
}

TEST_F(NotepadFileTest, AFailedSaveKeepsTheOldFileWhole) {
  struct Case {
    const char* what;
    void (*fault)();
    int result;  // -2: the disk is full
  };
  // A short write is reported as a full disk, -2, while a write or flush that fails outright gives
  // -1. In each case the old file must be unchanged and the temporary "note.ss.new" gone.
  const Case cases[] = {
      {"a failing write", [] { pc_fault_write(1, false); }, -1},
      {"a short write", [] { pc_fault_write(1, true); }, -2},
      {"a full disk", [] { pc_fault_disk_full(true); }, -2},
      {"a failing flush", [] { pc_fault_sync(1); }, -1},
  };
  const std::string old = std::string("old notes") + std::string(kLw - 9, ' ');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.write("note.ss", old);
    set_line(0, "new notes");
    set_line(5, "more");
    c.fault();
    EXPECT_EQ(notepad_save("note.ss"), c.result);
    // The fault is lifted before the files are checked, and before the next case writes its old
    // file.
    pc_fault_clear();
    EXPECT_EQ(dir_.read("note.ss"), old);
    EXPECT_FALSE(dir_.exists("note.ss.new"));
  }
  // A temporary file left by an earlier run does not stand in the way.
  dir_.write("note.ss.new", "stale");
  EXPECT_EQ(notepad_save("note.ss"), 0);
  EXPECT_EQ(dir_.read("note.ss").substr(0, 9), "new notes");
}

TEST_F(NotepadFileTest, F2PrintsAllEightyLinesAfterThePrinterCheck) {
  set_line(0, "Notes");
  set_line(79, "last");
  static int checks = 0;
  checks = 0;
  // The hook's result decides: 27, the code of Esc, gives up the printing and 0 lets it go ahead.
  // The counter is static because the lambda cannot capture, and is reset for a repeated run.
  printer_ready_hook = [] {
    ++checks;
    return 27;
  };
  edit({"F2"});
  EXPECT_EQ(checks, 1);
  EXPECT_FALSE(dir_.exists("lpt1.prn")) << "given up: nothing printed";

  printer_ready_hook = [] {
    ++checks;
    return 0;
  };
  edit({"F2"});
  // One carriage return comes first, then all 80 lines with their trailing blanks, each ended by a
  // line feed before the carriage return. That is 44 + 2 = 46 bytes a line and 3681 in all.
  std::string expected = "\r";
  for (int n = 0; n < kNotepadLines; ++n)
    expected += std::string(notepad_text + n * kLw, kLw) + "\n\r";
  EXPECT_EQ(dir_.read("lpt1.prn"), expected);
  EXPECT_EQ(expected.size(), 1u + 80u * 46u);
}

}  // namespace
