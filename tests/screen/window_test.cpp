// Windows on the headless console: placement, saved cells, border and title, colours, text
// output, scrolling and the selection bar.
#include "screen/window.h"

#include <gtest/gtest.h>

#include <string>

#include "screen_fixture.h"

namespace {

using WindowTest = ScreenTest;

TEST_F(WindowTest, CreateCutsTheWindowToTheScreen) {
  struct Case {
    int x, y, height, width;
    int want_x, want_y, want_height, want_width;
  } cases[] = {
      {0, 0, 5, 90, 0, 0, 5, 80},      // too wide: the full width at column 0
      {70, 2, 5, 20, 60, 2, 5, 20},    // too far right: moved left
      {0, 3, 30, 10, 0, 0, 25, 10},    // too tall: the full height at row 0
      {5, 22, 6, 10, 5, 19, 6, 10},    // too low: moved up
      {-4, -2, 3, 10, 0, 0, 3, 10},    // before the screen: moved to the corner
      {79, 24, 25, 80, 0, 0, 25, 80},  // the whole screen
  };
  for (const auto& c : cases) {
    Window* w = win_create(c.x, c.y, c.height, c.width);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->x, c.want_x) << c.x << "," << c.y;
    EXPECT_EQ(w->y, c.want_y) << c.x << "," << c.y;
    EXPECT_EQ(w->height, c.want_height) << c.x << "," << c.y;
    EXPECT_EQ(w->width, c.want_width) << c.x << "," << c.y;
    EXPECT_FALSE(w->shown);
    win_close(w);
  }
}

TEST_F(WindowTest, CreateStartsWithTheInitialValuesAndDrawsNothing) {
  fill_pattern();
  const std::string before = page();
  Window* w = win_create(10, 5, 6, 20);
  EXPECT_EQ(page(), before);
  EXPECT_STREQ(w->title, "");
  EXPECT_EQ(w->cur_row, 0);
  EXPECT_EQ(w->cur_col, 0);
  EXPECT_EQ(w->sel_row, 1);
  EXPECT_EQ(w->border_style, 0);
  EXPECT_EQ(w->border_color, 15);
  EXPECT_EQ(w->title_color, 15);
  EXPECT_EQ(w->highlight_color, 0x70);
  EXPECT_EQ(w->text_color, 15);
  EXPECT_EQ(w->first_field, nullptr);
  EXPECT_EQ(win_top(), w);
}

TEST_F(WindowTest, StackedWindowsRestoreTheScreenWhenClosedInReverse) {
  fill_pattern();
  const std::string before = page();
  Window* a = win_create(5, 3, 10, 30);
  win_show(a);
  win_print_at(a, 0, 0, "first window");
  const std::string with_a = page();
  Window* b = win_create(20, 8, 8, 40);
  win_show(b);
  win_print_at(b, 0, 0, "second window");
  EXPECT_EQ(win_top(), b);
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(b->prev, a);

  win_close(b);
  EXPECT_EQ(page(), with_a);
  EXPECT_EQ(win_top(), a);
  EXPECT_EQ(a->next, nullptr);
  win_close(a);
  EXPECT_EQ(page(), before);
  EXPECT_EQ(win_top(), nullptr);
}

TEST_F(WindowTest, ShowTwiceKeepsTheFirstSavedCells) {
  fill_pattern();
  const std::string before = page();
  Window* w = win_create(2, 2, 5, 12);
  win_show(w);
  win_show(w);  // already shown: nothing, so the saved cells still hold the pattern
  win_close(w);
  EXPECT_EQ(page(), before);
}

// What the release hook of a closing window saw: how often it ran, on which window, and
// whether the saved cells were still on the screen's side (the window not yet restored).
struct Released {
  int calls = 0;
  Window* window = nullptr;
  bool still_listed = false;
};
Released released;

void record_release(Window* w) {
  ++released.calls;
  released.window = w;
  released.still_listed = win_top() == w;
  w->first_field = w->last_field = nullptr;
}

TEST_F(WindowTest, ClosingCallsTheReleaseHookOnceWhileTheWindowIsListed) {
  struct Case {
    bool hooked, shown;
  } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.hooked) + "," + std::to_string(c.shown));
    released = {};
    fill_pattern();
    const std::string before = page();
    Window* w = win_create(4, 4, 6, 20);
    if (c.hooked) w->release_fields = record_release;
    if (c.shown) win_show(w);
    win_close(w);
    EXPECT_EQ(released.calls, c.hooked ? 1 : 0);
    if (c.hooked) {
      EXPECT_EQ(released.window, w);
      EXPECT_TRUE(released.still_listed);
    }
    EXPECT_EQ(page(), before);
    EXPECT_EQ(win_top(), nullptr);
  }
}

TEST_F(WindowTest, ClosingAHiddenWindowLeavesTheScreenAlone) {
  fill_pattern();
  Window* w = win_create(2, 2, 5, 12);
  vid_put_cell(video_segment, 3 * 160 + 3 * 2, 0x4F21);  // drawn after creation
  const std::string before = page();
  win_close(w);
  EXPECT_EQ(page(), before);
}

TEST_F(WindowTest, ShowDrawsBorderAndClearsTheInteriorInItsColours) {
  fill_pattern();
  Window* w = win_create(10, 4, 4, 8);
  win_set_color(w, kSlotAll, 1, 7, 8);  // bright white on blue
  win_set_color(w, kSlotText, 1, 6, 0);
  win_show(w);
  EXPECT_EQ(region_text(con, 10, 4, 8, 4),
            "┌──────┐\n"
            "│      │\n"
            "│      │\n"
            "└──────┘\n");
  EXPECT_EQ(region_attrs(con, 10, 4, 8, 4, {{'B', 0x1F}, {'t', 0x16}}),
            "BBBBBBBB\n"
            "BttttttB\n"
            "BttttttB\n"
            "BBBBBBBB\n");
  // The cells around the window are untouched.
  EXPECT_EQ(con.char_at(9, 4), 'a' + (4 + 9) % 26);
  EXPECT_EQ(con.char_at(18, 7), 'a' + (7 + 18) % 26);
}

TEST_F(WindowTest, BlankBorderStyleDrawsCharacterZero) {
  Window* w = win_create(0, 0, 3, 4);
  win_set_border(w, kBorderBlank);
  win_set_color(w, kSlotBorder, 2, 0, 0);
  win_show(w);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(con.char_at(c, 0), 0);
    EXPECT_EQ(con.attr_at(c, 0), 0x20);
    EXPECT_EQ(con.char_at(c, 2), 0);
  }
  EXPECT_EQ(con.char_at(0, 1), 0);
  EXPECT_EQ(con.char_at(3, 1), 0);
}

TEST_F(WindowTest, TitleIsCentredAndCutToTheInterior) {
  struct Case {
    int width;
    const char* title;
    const char* top;
  } cases[] = {
      {10, "", "┌────────┐"},              // no title: an unbroken line
      {10, "AB", "┌───AB───┐"},            // even difference
      {9, "AB", "┌──AB───┐"},              // odd: the extra line after the title
      {10, "ABCDEFGH", "┌ABCDEFGH┐"},      // exactly the interior
      {10, "ABCDEFGHIJKL", "┌ABCDEFGH┐"},  // cut to the interior
      {4, " Help Screen ", "┌ H┐"},
  };
  for (const auto& c : cases) {
    Window* w = win_create(0, 0, 3, c.width);
    win_set_color(w, kSlotTitle, 4, 7, 0);
    win_set_title(w, c.title);
    win_show(w);
    EXPECT_EQ(region_text(con, 0, 0, c.width, 1), std::string(c.top) + "\n") << c.title;
    // The title's cells are in the title colour, the rest of the line in the border colour.
    int len = static_cast<int>(std::string(c.title).size());
    int lead = len <= c.width - 2 ? (c.width - 2 - len) / 2 : 0;
    for (int col = 1; col < c.width - 1; ++col) {
      bool in_title = col > lead && col <= lead + len;
      EXPECT_EQ(con.attr_at(col, 0), in_title ? 0x47 : 15) << c.title << " col " << col;
    }
    win_close(w);
  }
}

TEST_F(WindowTest, SetColourBuildsAttributesAndRespectsMonochrome) {
  Window* w = win_create(0, 0, 5, 10);
  win_set_color(w, kSlotAll, 4, 7, 8);
  EXPECT_EQ(w->border_color, 0x4F);
  EXPECT_EQ(w->title_color, 0x4F);
  EXPECT_EQ(w->highlight_color, 0x4F);
  EXPECT_EQ(w->text_color, 0x4F);
  EXPECT_EQ(w->normal_color, 0x4F);
  win_set_color(w, kSlotHighlight, 7, 0, 0);
  EXPECT_EQ(w->highlight_color, 0x70);
  EXPECT_EQ(w->text_color, 0x4F);
  win_set_color(w, kSlotText, 1, 3, 0);
  EXPECT_EQ(w->text_color, 0x13);
  EXPECT_EQ(w->normal_color, 0x13);
  win_close(w);

  con.set_video_mode(7);
  Window* m = win_create(0, 0, 5, 10);
  win_set_color(m, kSlotAll, 1, 7, 0);  // blue is no monochrome colour: nothing changes
  EXPECT_EQ(m->border_color, 15);
  EXPECT_EQ(m->highlight_color, 0x70);
  EXPECT_EQ(m->text_color, 15);
  win_set_color(m, kSlotAll, 7, 0, 0);  // black on light grey is
  EXPECT_EQ(m->border_color, 0x70);
  EXPECT_EQ(m->text_color, 0x70);
  win_close(m);
}

TEST_F(WindowTest, SettersRefreshTheNormalColour) {
  Window* w = win_create(0, 0, 5, 10);
  w->text_color = 0x1E;  // as the form loop does while a field is edited
  win_set_title(w, "T");
  EXPECT_EQ(w->normal_color, 0x1E);
  w->text_color = 0x2A;
  win_set_border(w, kBorderSingle);
  EXPECT_EQ(w->normal_color, 0x2A);
}

TEST_F(WindowTest, GotoAcceptsTheBorderColumnAndIgnoresBeyond) {
  Window* w = win_create(10, 5, 6, 12);  // interior columns 0-9, rows 0-3
  win_show(w);
  win_goto(w, 3, 2);
  int col, row;
  con.cursor(&col, &row);
  EXPECT_EQ(col, 14);
  EXPECT_EQ(row, 8);

  win_goto(w, 11, 0);  // width - 1: ignored
  EXPECT_EQ(w->cur_col, 3);
  win_goto(w, 0, 5);  // height - 1: ignored
  EXPECT_EQ(w->cur_row, 2);
  win_goto(w, -1, 0);  // outside as well
  EXPECT_EQ(w->cur_col, 3);
  con.cursor(&col, &row);
  EXPECT_EQ(col, 14);

  win_goto(w, 10, 1);  // width - 2: accepted, on the right border
  EXPECT_EQ(w->cur_col, 10);
  con.cursor(&col, &row);
  EXPECT_EQ(col, 21);
  win_putc(w, 'X');  // dropped
  EXPECT_EQ(con.char_at(21, 7), 0xB3);
  EXPECT_EQ(w->cur_col, 10);
}

TEST_F(WindowTest, TextIsClippedAtTheRightBorderNeverWrapped) {
  Window* w = win_create(0, 0, 4, 8);  // interior 6 wide
  win_show(w);
  win_print_at(w, 0, 0, "ABCDEFGHIJ");
  EXPECT_EQ(region_text(con, 0, 0, 8, 3),
            "┌──────┐\n"
            "│ABCDEF│\n"
            "│      │\n");
  EXPECT_EQ(w->cur_col, 6);
  EXPECT_EQ(w->cur_row, 0);
}

TEST_F(WindowTest, PutcDoesNotMoveTheHardwareCursor) {
  Window* w = win_create(0, 0, 4, 20);
  win_show(w);
  win_goto(w, 2, 1);
  win_printf(w, "abc");
  int col, row;
  con.cursor(&col, &row);
  EXPECT_EQ(col, 3);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(w->cur_col, 5);
}

TEST_F(WindowTest, TabsAdvanceToTheNextMultipleOfFour) {
  struct Case {
    int start;
    int want_col;
  } cases[] = {{1, 4}, {4, 8}, {0, 4}, {7, 8}};
  for (const auto& c : cases) {
    Window* w = win_create(0, 0, 3, 20);
    win_set_color(w, kSlotText, 1, 7, 0);
    win_show(w);
    win_print_at(w, 0, 0, "xxxxxxxxxxxxxxxxxx");
    w->text_color = 0x2E;
    win_goto(w, c.start, 0);
    win_putc(w, '\t');
    EXPECT_EQ(w->cur_col, c.want_col) << c.start;
    for (int col = 0; col < 18; ++col) {
      bool blanked = col >= c.start && col < c.want_col;
      EXPECT_EQ(con.char_at(col + 1, 1), blanked ? ' ' : 'x') << c.start << " col " << col;
      EXPECT_EQ(con.attr_at(col + 1, 1), blanked ? 0x2E : 0x17) << c.start << " col " << col;
    }
    win_close(w);
  }
}

TEST_F(WindowTest, TabStopsAtTheRightBorder) {
  Window* w = win_create(0, 0, 3, 8);  // interior 6 wide
  win_show(w);
  win_goto(w, 5, 0);
  win_putc(w, '\t');
  EXPECT_EQ(w->cur_col, 6);
  EXPECT_EQ(con.char_at(7, 1), 0xB3);
  win_putc(w, '\t');  // already on the border: nothing
  EXPECT_EQ(w->cur_col, 6);
}

TEST_F(WindowTest, NewlineMovesDownAndScrollsOnTheLastRow) {
  Window* w = win_create(0, 0, 5, 10);  // interior rows 0-2
  win_show(w);
  win_printf(w, "one\ntwo\nthree");
  EXPECT_EQ(w->cur_row, 2);
  win_printf(w, "\n");
  EXPECT_EQ(w->cur_row, 2);
  EXPECT_EQ(w->cur_col, 0);
  win_printf(w, "four");
  EXPECT_EQ(region_text(con, 0, 0, 10, 5),
            "┌────────┐\n"
            "│two     │\n"
            "│three   │\n"
            "│four    │\n"
            "└────────┘\n");
  // A carriage return is an ordinary character.
  win_printf(w, "\r");
  EXPECT_EQ(con.char_at(5, 3), '\r');
}

TEST_F(WindowTest, PrintfFormatsAndPrintAtWritesLiterally) {
  Window* w = win_create(0, 0, 4, 30);
  win_show(w);
  win_goto(w, 1, 0);
  win_printf(w, "%s %03d%%", "QSO", 7);
  win_print_at(w, 0, 1, "100% %d %s");
  EXPECT_EQ(region_text(con, 1, 1, 28, 2),
            " QSO 007%                   \n"
            "100% %d %s                  \n");
}

TEST_F(WindowTest, PrintAtOutsideTheInteriorWritesAtTheOldCursor) {
  Window* w = win_create(25, 10, 5, 30);
  win_show(w);
  win_print_at(w, 65535, 1, "long text");  // an unsigned lead-in past the window
  EXPECT_EQ(con.row_text(11).substr(26, 9), "long text");
}

TEST_F(WindowTest, PaintRowAndPaintAttrKeepTheCharacters) {
  Window* w = win_create(4, 2, 5, 10);
  win_show(w);
  win_printf(w, "abcdefgh\nijklmnop");
  w->sel_row = 2;
  win_paint_row(w, 0x70);
  for (int c = 5; c <= 12; ++c) EXPECT_EQ(con.attr_at(c, 4), 0x70) << c;
  EXPECT_EQ(con.attr_at(4, 4), 15);  // the border keeps its colour
  EXPECT_EQ(con.attr_at(13, 4), 15);
  EXPECT_EQ(con.row_text(4).substr(5, 8), "ijklmnop");

  win_paint_attr(w, 2, 1, 3, 0x1C);  // window column 2 of the first interior row
  EXPECT_EQ(con.attr_at(5, 3), 15);
  EXPECT_EQ(con.attr_at(6, 3), 0x1C);
  EXPECT_EQ(con.attr_at(8, 3), 0x1C);
  EXPECT_EQ(con.attr_at(9, 3), 15);
  EXPECT_EQ(con.row_text(3).substr(5, 8), "abcdefgh");
  win_paint_attr(w, 0, 0, 10, 0x1E);  // row 0 is the top border
  EXPECT_EQ(con.attr_at(4, 2), 0x1E);
  EXPECT_EQ(con.char_at(4, 2), 0xDA);
}

// Fills the interior of `w` with distinct characters and attributes per cell.
void fill_interior(Window* w) {
  for (int r = 1; r < w->height - 1; ++r)
    for (int c = 1; c < w->width - 1; ++c)
      vid_put_cell(video_segment, (w->y + r) * 160 + (w->x + c) * 2,
                   static_cast<std::uint16_t>(('A' + r * 3 + c) | ((r + 1) << 8)));
}

// The screen after scrolling a shown 6 x 9 window at 7,3 with text colour 0x5E: by moving
// video memory when `force_cells` is false, cell by cell through a younger (hidden) window
// otherwise.
std::string scrolled_screen(int direction, bool force_cells) {
  for (unsigned off = 0; off < kVideoBytes; off += 2)
    vid_put_cell(video_segment, off, static_cast<std::uint16_t>('.' | (0x07 << 8)));
  Window* w = win_create(7, 3, 6, 9);
  w->text_color = 0x5E;
  win_show(w);
  fill_interior(w);
  Window* younger = force_cells ? win_create(0, 0, 5, 5) : nullptr;
  win_scroll(w, direction);
  std::string s(reinterpret_cast<const char*>(pc_video_page()), kVideoBytes);
  win_close(younger);
  win_close(w);
  return s;
}

TEST_F(WindowTest, BothScrollPathsGiveTheSameScreen) {
  for (int direction : {KEY_UP, KEY_DOWN, 0}) {
    const std::string direct = scrolled_screen(direction, false);
    const std::string cells = scrolled_screen(direction, true);
    EXPECT_EQ(direct, cells) << direction;

    // And that screen is the interior moved by one line with a blank line in text_color.
    const bool up = direction == KEY_UP;
    auto cell = [&](int col, int row) {
      const std::size_t off = static_cast<std::size_t>(row * 160 + col * 2);
      return std::pair<int, int>(static_cast<unsigned char>(direct[off]),
                                 static_cast<unsigned char>(direct[off + 1]));
    };
    for (int r = 1; r <= 4; ++r) {
      for (int c = 1; c <= 7; ++c) {
        const bool freed = up ? r == 4 : r == 1;
        const int src = up ? r + 1 : r - 1;
        std::pair<int, int> want = freed ? std::pair<int, int>(' ', 0x5E)
                                         : std::pair<int, int>('A' + src * 3 + c, src + 1);
        EXPECT_EQ(cell(7 + c, 3 + r), want) << direction << " row " << r << " col " << c;
      }
    }
    EXPECT_EQ(cell(7, 4).first, 0xB3);  // the border stays
    EXPECT_EQ(cell(6, 4).first, '.');   // and so does the screen around
  }
}

TEST_F(WindowTest, SmallAndHiddenWindowsScrollCellByCell) {
  // Three rows high: the only interior row is blanked.
  Window* w = win_create(0, 0, 3, 6);
  win_show(w);
  win_printf(w, "abcd");
  win_scroll(w, KEY_UP);
  EXPECT_EQ(region_text(con, 0, 1, 6, 1), "│    │\n");
  win_close(w);

  // A hidden window still moves the cells of its rectangle.
  for (unsigned off = 0; off < kVideoBytes; off += 2)
    vid_put_cell(video_segment, off, static_cast<std::uint16_t>('.' | (0x07 << 8)));
  Window* h = win_create(0, 0, 5, 6);
  vid_put_cell(video_segment, 1 * 160 + 2 * 2, 0x0758);  // 'X' on interior row 0
  win_scroll(h, KEY_DOWN);
  EXPECT_EQ(con.char_at(2, 2), 'X');
  EXPECT_EQ(con.char_at(2, 1), ' ');
  EXPECT_EQ(con.attr_at(2, 1), 15);
}

// Menu selection over three printed lines; the title letters and the bar's item letters.
class MenuSelectTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Services::install();
    w = win_create(10, 2, 5, 12);
    win_set_color(w, kSlotAll, 1, 7, 0);
    win_set_color(w, kSlotHighlight, 7, 0, 0);
    win_show(w);
    win_printf(w, " One\n Two\n Three");
  }
  Window* w = nullptr;
};

TEST_F(MenuSelectTest, KeysGiveTheirResults) {
  struct Case {
    std::vector<std::string> keys;
    int first;
    const char* title_letters;
    const char* item_letters;
    int want;
  } cases[] = {
      {{"Enter"}, 1, "", "", 1},
      {{"Enter"}, 2, "", "", 2},
      {{"Up", "Enter"}, 1, "", "", 3},                    // wraps to the last printed line
      {{"Down", "Down", "Down", "Enter"}, 1, "", "", 1},  // wraps to the first
      {{"Down", "Up", "Up", "Enter"}, 1, "", "", 3},
      {{"Esc"}, 3, "", "", 0},
      {{"Left"}, 1, "", "", KEY_LEFT},
      {{"Right"}, 1, "", "", KEY_RIGHT},
      {{"f"}, 1, "FETSRQ", "", kMenuTitleChoice},  // title letters: the first one, lower case
      {{"Q"}, 1, "FETSRQ", "", kMenuTitleChoice + 5},
      {{"b"}, 1, "", "ABC", 2},                        // item letters of the menu bar: index + 1
      {{"e"}, 1, "FET", "AEC", kMenuTitleChoice + 1},  // title letters are tried first
      {{"x", "#1", "Enter"}, 2, "", "", 2},            // unknown keys are ignored
  };
  for (const auto& c : cases) {
    Services::item_letters = c.item_letters;
    for (const auto& k : c.keys) con.script({k});
    EXPECT_EQ(win_menu_select(w, c.first, c.title_letters, 0), c.want) << c.keys[0];
    EXPECT_EQ(con.keys_left(), 0u) << c.keys[0];
  }
}

TEST_F(MenuSelectTest, ItemLettersTakePartWithoutAMenuBarService) {
  menu_item_letters_hook = nullptr;
  con.script({"a", "Enter"});
  EXPECT_EQ(win_menu_select(w, 1, nullptr, 0), 1);
}

TEST_F(MenuSelectTest, AltXAsksToQuitAndTheLoopGoesOn) {
  con.script({"Down", "Alt+X", "Down", "Enter"});
  EXPECT_EQ(win_menu_select(w, 1, "", 0), 3);
  EXPECT_EQ(Services::quits, 1);
}

std::vector<std::string> bar_pictures;
TEST_F(MenuSelectTest, BarFollowsTheSelectionAndHotLettersAreRepainted) {
  // The probe notes which interior rows are highlighted while the loop waits for a key.
  static Window* menu;
  static HeadlessConsole* console;
  menu = w;
  console = &con;
  bar_pictures.clear();
  hot_key = 250;
  hot_key_handler = [] {
    std::string rows;
    for (int r = 1; r <= 3; ++r)
      rows += console->attr_at(menu->x + 1, menu->y + r) == 0x70 ? 'H' : '.';
    bar_pictures.push_back(rows);
  };
  con.script({kProbe, "Down", kProbe, "Down", kProbe, "Down", kProbe, "Enter"});
  EXPECT_EQ(win_menu_select(w, 1, "", 1), 1);
  EXPECT_EQ(bar_pictures, (std::vector<std::string>{"H..", ".H.", "..H", "H.."}));
  // Every row the bar left has its hot letter (window column 2) in light red on blue.
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(con.attr_at(w->x + 1, w->y + r), 0x17) << r;
    EXPECT_EQ(con.attr_at(w->x + 2, w->y + r), 0x1C) << r;
    EXPECT_EQ(con.attr_at(w->x + 3, w->y + r), 0x17) << r;
  }
}

TEST_F(MenuSelectTest, WithoutTheFlagNoHotLetterIsPainted) {
  con.script({"Down", "Enter"});
  EXPECT_EQ(win_menu_select(w, 1, "", 0), 2);
  EXPECT_EQ(con.attr_at(w->x + 2, w->y + 1), 0x17);
  EXPECT_EQ(con.attr_at(w->x + 2, w->y + 2), 0x17);
}

TEST_F(WindowTest, NoWindowMeansNoEffect) {
  // Callers do not test win_create's result; every operation takes "none" quietly.
  fill_pattern();
  const std::string before = page();
  win_set_color(nullptr, kSlotAll, 1, 7, 0);
  win_set_title(nullptr, "x");
  win_set_border(nullptr, 0);
  win_show(nullptr);
  win_goto(nullptr, 1, 1);
  win_putc(nullptr, 'x');
  win_printf(nullptr, "%d", 1);
  win_print_at(nullptr, 0, 0, "x");
  win_scroll(nullptr, KEY_UP);
  win_paint_row(nullptr, 0x70);
  win_paint_attr(nullptr, 0, 0, 5, 0x70);
  EXPECT_EQ(win_menu_select(nullptr, 1, "", 0), 0);
  win_close(nullptr);
  EXPECT_EQ(page(), before);
}

}  // namespace
