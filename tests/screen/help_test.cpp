// The help viewer on the headless console: the topic index built from the help file, the
// selection, and the window F1 shows from inside get_key.
#include "screen/help.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "scenario.h"
#include "screen_fixture.h"

namespace {

// What the screen showed while the help window waited for a key.
struct Shot {
  bool taken = false;
  std::string page;  // the 4000-byte video page
  int cursor_col = 0, cursor_row = 0;
  const std::uint8_t* cells() const { return reinterpret_cast<const std::uint8_t*>(page.data()); }
  std::string text(int col, int row, int width, int height) const {
    return region_text(cells(), col, row, width, height);
  }
  std::string attrs(int col, int row, int width, int height,
                    const std::vector<AttrName>& legend) const {
    return region_attrs(cells(), col, row, width, height, legend);
  }
  // Row `r` as CP437 bytes, 80 characters.
  std::string row(int r) const {
    std::string s(80, ' ');
    for (int c = 0; c < 80; ++c) s[c] = page[r * 160 + c * 2];
    return s;
  }
};

Shot shot;
void take_shot() {
  shot.taken = true;
  shot.page.assign(reinterpret_cast<const char*>(pc_video_page()), kVideoBytes);
  cursor_where(&shot.cursor_col, &shot.cursor_row);
}

class HelpTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    screen_clear();
    shot = Shot{};
    // The low beep of the help loop takes the picture (and stands for the message box).
    message_hook = [](const char* text, int kind, int beep, int mode) {
      Services::messages.push_back({text, kind, beep, mode});
      if (!shot.taken) take_shot();
    };
    Services::messages.clear();
  }
  void TearDown() override {
    help_unload();
    ScreenTest::TearDown();
  }
  // Writes the help file and loads it.
  void load(const std::string& bytes, const std::string& name = "pelss.hlp") {
    dir.write(name, bytes);
    help_load(dir.file(name).c_str());
  }
  // Selects the topic, presses F1, then a key that beeps (the picture is taken) and Esc.
  // Returns the picture; `taken` is false when F1 showed nothing.
  Shot show(const char* key, int col, int row) {
    shot = Shot{};
    help_select(key, col, row);
    con.script({"F1", "Space", "Esc", "#1"});
    int got = get_key();
    // When F1 shows nothing, Space reaches the caller and Esc and #1 are left over.
    if (got == ' ') {
      EXPECT_EQ(get_key(), KEY_ESC);
      EXPECT_EQ(get_key(), 1);
    } else {
      EXPECT_EQ(got, 1);
    }
    return shot;
  }
  TempDir dir;
};

const char kSampleFile[] =
    "Lines before the first header are skipped.\n"
    "<start   >\n"
    "Welcome.\n"
    "<qso     > the rest of a header line is ignored\n"
    "Type the call sign and exchange.\n"
    "F3 adds the QSO, 100% checked.\n"
    "\tTabbed line\n"
    "<end>\n"
    "<after   >\n"
    "Never indexed.\n";

TEST_F(HelpTest, GoldenHelpWindow) {
  load(kSampleFile);
  cursor_goto(5, 5);
  Shot s = show("qso     ", 16, 4);
  ASSERT_TRUE(s.taken);
  // The window at 16,4 with its border, one cell of the screen around it.
  EXPECT_EQ(s.text(15, 3, 37, 8),
            "                                     \n"
            " ┌────────── Help Screen ──────────┐ \n"
            " │Type the call sign and exchange. │ \n"
            " │F3 adds the QSO, 100% checked.   │ \n"
            " │    Tabbed line                  │ \n"
            " │ Esc-Cancel Help                 │ \n"
            " └─────────────────────────────────┘ \n"
            "                                     \n");
  // . screen (light grey on black), c black on cyan, Y yellow on cyan
  EXPECT_EQ(s.attrs(15, 3, 37, 8, {{'.', 0x07}, {'c', 0x30}, {'Y', 0x3E}}),
            ".....................................\n"
            ".cccccccccccYYYYYYYYYYYYYccccccccccc.\n"
            ".ccccccccccccccccccccccccccccccccccc.\n"
            ".ccccccccccccccccccccccccccccccccccc.\n"
            ".ccccccccccccccccccccccccccccccccccc.\n"
            ".ccYYYYYYYYYYYYYYYcccccccccccccccccc.\n"
            ".ccccccccccccccccccccccccccccccccccc.\n"
            ".....................................\n");
  // The cursor is off the screen while help shows, and back where it was afterwards.
  EXPECT_EQ(s.cursor_row, 25);
  int col, row;
  con.cursor(&col, &row);
  EXPECT_EQ(col, 5);
  EXPECT_EQ(row, 5);
  // Closing the window gave the screen back.
  for (int r = 0; r < kScreenRows; ++r) EXPECT_EQ(con.row_text(r), std::string(80, ' ')) << r;
  EXPECT_EQ(con.attr_at(20, 6), 0x07);
}

TEST_F(HelpTest, WindowWidthFollowsTheLongestLine) {
  struct Case {
    std::string body;
    int want_width;
  } cases[] = {
      {std::string(40, 'x') + "\n", 43},  // 40 characters and the line end, plus the border
      {"short\nlines\n", 18},             // the least width: just the hint
      {std::string(15, 'y') + "\n", 18},
      {std::string(16, 'y') + "\n", 19},
      {std::string(40, 'x') + "\r\n", 43},  // CR LF counts as one line end
  };
  for (const auto& c : cases) {
    help_unload();
    load("<topic   \n" + c.body + "<end>\n");
    Shot s = show("topic   ", 2, 2);
    ASSERT_TRUE(s.taken) << c.want_width;
    // The top-right corner closes the window at its width.
    EXPECT_EQ(s.cells()[2 * 160 + 2 * 2], 0xDA) << c.want_width;
    EXPECT_EQ(s.cells()[2 * 160 + (2 + c.want_width - 1) * 2], 0xBF) << c.want_width;
    EXPECT_EQ(s.cells()[2 * 160 + (2 + c.want_width) * 2], ' ') << c.want_width;
  }
}

TEST_F(HelpTest, PercentSignsShowAsTheyAre) {
  load("<pct     \n100% %d %s %n%%\n<end>\n");
  Shot s = show("pct     ", 0, 0);
  ASSERT_TRUE(s.taken);
  EXPECT_EQ(s.row(1).substr(1, 15), "100% %d %s %n%%");
}

TEST_F(HelpTest, KeysOtherThanEscBeepAndASecondF1IsOneOfThem) {
  load(kSampleFile);
  help_select("start   ", 1, 13);
  con.script({"F1", "F1", "x", "Enter", "Esc", "z"});
  EXPECT_EQ(get_key(), 'z');
  EXPECT_EQ(Services::messages,
            (std::vector<MessageCall>{{"", 0, -1, 0}, {"", 0, -1, 0}, {"", 0, -1, 0}}));
  EXPECT_FALSE(hot_key_busy);
}

TEST_F(HelpTest, WithoutAMessageBoxTheBeepIsSoundedDirectly) {
  message_hook = nullptr;
  load(kSampleFile);
  help_select("start   ", 1, 13);
  con.script({"F1", "F1", "Esc", "z"});
  EXPECT_EQ(get_key(), 'z');
  EXPECT_EQ(con.beeps(), (std::vector<BeepRecord>{{150, 100}}));
}

TEST_F(HelpTest, OnlyTheFirstThirtyTopicsAreIndexed) {
  std::string file;
  for (int i = 0; i < 31; ++i) {
    char header[32];
    std::snprintf(header, sizeof header, "<t%02d     \ntopic %02d\n", i, i);
    file += header;
  }
  load(file);
  Shot s = show("t29     ", 10, 10);
  ASSERT_TRUE(s.taken);
  EXPECT_EQ(s.row(11).substr(11, 8), "topic 29");
  EXPECT_FALSE(show("t30     ", 10, 10).taken);
  EXPECT_TRUE(show("t00     ", 10, 10).taken);
}

TEST_F(HelpTest, ATallTopicShowsItsFirstLinesAndTheHintOnTheScreen) {
  std::string file = "<tall    \n";
  for (int i = 1; i <= 40; ++i) file += "line " + std::to_string(100 + i).substr(1) + "\n";
  file += "<end>\n";
  load(file);
  Shot s = show("tall    ", 1, 13);
  ASSERT_TRUE(s.taken);
  EXPECT_EQ(s.cells()[0 * 160 + 1 * 2], 0xDA);  // moved up to row 0
  for (int i = 1; i <= 22; ++i)
    EXPECT_EQ(s.row(i).substr(2, 7), "line " + std::to_string(100 + i).substr(1)) << i;
  EXPECT_EQ(s.row(23).substr(2, 16), " Esc-Cancel Help");
  EXPECT_EQ(s.cells()[24 * 160 + 1 * 2], 0xC0);  // the bottom border on the last row
  EXPECT_EQ(s.page.find("line 23"), std::string::npos);
}

TEST_F(HelpTest, LinesOverSeventyNineCharactersCountAsSeveral) {
  std::string digits;
  for (int i = 0; i < 10; ++i) digits += "0123456789";  // 100 characters
  const std::string exact(78, 'e');                     // 78 and the line end: one line
  load("<long    \n" + digits + "\n" + exact + "\r\nnext\n<end>\n");
  Shot s = show("long    ", 30, 0);
  ASSERT_TRUE(s.taken);
  // 79 characters without a line end make the window 81 wide: cut to the screen.
  EXPECT_EQ(s.cells()[0 * 160 + 0], 0xDA);
  EXPECT_EQ(s.cells()[0 * 160 + 79 * 2], 0xBF);
  // Rows: the first 78 of the 79 characters read, then the rest of the physical line, the
  // 78-character line, "next" and the hint; the window is 3 + 4 rows high.
  EXPECT_EQ(s.row(1).substr(1, 78), digits.substr(0, 78));
  EXPECT_EQ(s.row(2).substr(1, 22), digits.substr(79) + " ");
  EXPECT_EQ(s.row(3).substr(1, 78), exact);
  EXPECT_EQ(s.row(4).substr(1, 5), "next ");
  EXPECT_EQ(s.row(5).substr(1, 16), " Esc-Cancel Help");
  EXPECT_EQ(s.cells()[6 * 160], 0xC0);
}

TEST_F(HelpTest, AMissingFileInstallsF1ThatDoesNothing) {
  help_load(dir.file("absent.hlp").c_str());
  EXPECT_EQ(hot_key, KEY_F1);
  EXPECT_EQ(hot_key_handler, &help_show);
  help_select("start   ", 1, 13);
  con.script({"F1", "x"});
  EXPECT_EQ(get_key(), 'x');
  for (int r = 0; r < kScreenRows; ++r) EXPECT_EQ(con.row_text(r), std::string(80, ' ')) << r;
  EXPECT_TRUE(Services::messages.empty());
}

TEST_F(HelpTest, F1DoesNothingForAKeyNoHeaderNames) {
  load(kSampleFile);
  EXPECT_FALSE(show("nothing ", 1, 1).taken);
  EXPECT_FALSE(show("after   ", 1, 1).taken);  // behind "<end>"
  EXPECT_TRUE(show("qso", 1, 1).taken);        // a short key is padded with blanks
}

TEST_F(HelpTest, NothingShowsBeforeAScreenSelectsItsTopic) {
  load(kSampleFile);
  con.script({"F1", "x"});
  EXPECT_EQ(get_key(), 'x');
  EXPECT_FALSE(shot.taken);
}

TEST_F(HelpTest, HeaderKeys) {
  load(
      "<start>\n"  // closed at once: the key is "start>" and two blanks
      "short key\n"
      "<pop1\n"  // a header line ending early: padded with blanks
      "first menu\n"
      "<notepad trailing words\n"
      "notes\n");  // the last topic ends at the end of the file, without a line end
  EXPECT_FALSE(show("start   ", 1, 1).taken);
  Shot s = show("start>  ", 1, 1);
  ASSERT_TRUE(s.taken);
  EXPECT_EQ(s.row(2).substr(2, 9), "short key");
  s = show("pop1    ", 1, 1);
  ASSERT_TRUE(s.taken);
  EXPECT_EQ(s.row(2).substr(2, 10), "first menu");
  s = show("notepad ", 1, 1);
  ASSERT_TRUE(s.taken);
  EXPECT_EQ(s.row(2).substr(2, 6), "notes ");
  EXPECT_EQ(s.row(3).substr(2, 16), " Esc-Cancel Help");
}

TEST_F(HelpTest, CrLfAndLfFilesLookAlike) {
  std::string lf = kSampleFile;
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  load(lf, "lf.hlp");
  Shot a = show("qso     ", 16, 4);
  help_unload();
  screen_clear();
  load(crlf, "crlf.hlp");
  Shot b = show("qso     ", 16, 4);
  ASSERT_TRUE(a.taken);
  ASSERT_TRUE(b.taken);
  EXPECT_EQ(a.page, b.page);
}

TEST_F(HelpTest, AWindowNearTheBottomRightIsMovedOntoTheScreen) {
  load(kSampleFile);
  Shot s = show("qso     ", 70, 22);  // 35 wide, 6 high
  ASSERT_TRUE(s.taken);
  EXPECT_EQ(s.cells()[19 * 160 + 45 * 2], 0xDA);
  EXPECT_EQ(s.cells()[24 * 160 + 79 * 2], 0xD9);
}

TEST_F(HelpTest, MonochromeHelpIsLightGreyOnBlack) {
  video_segment = kMonoSegment;
  con.set_video_mode(7);
  load(kSampleFile);
  Shot s = show("start   ", 1, 13);
  ASSERT_TRUE(s.taken);
  EXPECT_EQ(s.attrs(1, 13, 18, 4, {{'.', 0x07}, {'Y', 0x3E}}),
            "..YYYYYYYYYYYYY...\n"
            "..................\n"
            "..YYYYYYYYYYYYYYY.\n"
            "..................\n");
}

TEST_F(HelpTest, LoadingTheSameNameAgainKeepsTheIndex) {
  load(kSampleFile);
  dir.write("pelss.hlp", "<other   \nchanged\n");
  help_load(dir.file("pelss.hlp").c_str());  // the same name: nothing happens
  EXPECT_FALSE(show("other   ", 1, 1).taken);
  dir.write("pelfd.hlp", "<other   \nchanged\n");
  help_load(dir.file("pelfd.hlp").c_str());  // another name: a new index
  EXPECT_TRUE(show("other   ", 1, 1).taken);
}

TEST_F(HelpTest, BadFilesNeitherCrashNorShowForeignText) {
  const std::string nul_line("<bin     \nab\0cd\n", 16);
  const std::string garbage = std::string("<junk    \n") + std::string(300, '\xFF') + "\r\r\n\r";
  const std::string files[] = {
      "",                            // empty
      "<",                           // a header of one character at the end of the file
      "<x",                          //
      "no header at all\nnone\n",    //
      "<end>\n<qso     \nhidden\n",  // ends before the first topic
      nul_line,                      //
      garbage,                       //
      std::string(5000, '<'),        // one very long header line
  };
  int i = 0;
  for (const auto& f : files) {
    help_unload();
    load(f, "bad" + std::to_string(i++) + ".hlp");
    for (const char* key : {"qso     ", "bin     ", "junk    ", "x       ", "        "})
      show(key, 3, 3);
  }
  // The file with a NUL byte shows its line with the NUL cell in place.
  help_unload();
  load(nul_line, "nul.hlp");
  Shot s = show("bin     ", 3, 3);
  ASSERT_TRUE(s.taken);
  const std::uint8_t want[] = {'a', 'b', 0, 'c', 'd', ' '};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s.cells()[4 * 160 + (4 + i) * 2], want[i]) << i;
}

}  // namespace
