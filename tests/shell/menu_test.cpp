// The menu bar and the main loop as an operator drives them: pull-downs, title letters, the
// arrow keys, Esc between QSO entry and the menu, F10 to the notepad, and quitting.
#include "shell/menu.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/handover.h"
#include "shell_support.h"

namespace {
// Column of title k's text on the bar, and whether it is marked there.
bool title_marked(const ScenarioResult& r, int k) {
  return r.attr_at(13 * k - 12, 1) == 0x1C;
}

void expect_only_marked(const ScenarioResult& r, int k) {
  for (int t = 1; t <= kMenuTitles; ++t) EXPECT_EQ(title_marked(r, t), t == k) << "title " << t;
}

TEST(MenuBar, TableHoldsTheTwentyTwoItemsAndPellowFdsOwn) {
  int total = 0;
  for (int k = 1; k <= kMenuTitles; ++k) {
    const MenuTitle& t = MenuBar[k - 1];
    const int n = menu_item_count(k);
    total += n;
    EXPECT_EQ(static_cast<int>(std::strlen(t.item_letters)), n) << t.text;
    EXPECT_EQ(t.text[1], menu_title_letters[k - 1]) << t.text;
    for (int i = 0; i < n; ++i) {
      const std::string item = t.items[i];
      EXPECT_EQ(item.front(), ' ');
      EXPECT_EQ(item.back(), ' ');
      // The hot letter is the item's first letter, or one of its letters where the first is
      // another item's (" CW Keyer ", K).
      EXPECT_NE(item.find(t.item_letters[i], 1), std::string::npos) << item;
      if (item != " CW Keyer ") {
        EXPECT_EQ(item[1], t.item_letters[i]) << item;
      }
    }
  }
  // The 22 of both programs and the items added to them since, each in its place.
  const struct {
    int title, item;
    const char* text;
  } added[] = {
      {2, 3, " Summary "},           {4, 1, " Export QSOs "}, {4, 2, " Statistics "},
      {4, 3, " Make Call History "}, {5, 4, " Verify Off "},  {5, 5, " Network "},
      {5, 6, " Dupes By Mode "},     {5, 7, " Bonus "},       {5, 8, " Radio "},
      {5, 9, " CW Keyer "},
  };
  EXPECT_EQ(total, 30);
  for (const auto& a : added) EXPECT_STREQ(MenuBar[a.title].items[a.item], a.text) << a.text;
  EXPECT_STREQ(MenuBar[5].item_letters, "MACUVNDBRK");
}

TEST(PullDown, GoldenToolsMenu) {
  TempDir dir;
  prepare_dir(dir);
  // Esc leaves QSO entry for the " Window " pull-down, Right moves on to " Tools ". The
  // pull-down lies over the QSO window (its fields in the window's colour on the bright rows)
  // beside the sections-worked window; the contest is stopped, so both titles are plain.
  ScenarioResult r = run_with_keys(dir, {"Esc", "Right"});
  ASSERT_TRUE(r.script_ended) << r.err;
  expect_screen(r, 1, R"(
  Window       Tools        Print        Facts        Logs         Options
       Sweeps┌────────────┐       ┌───────────── Sections Worked ──────────────┐
             │ DOS Shell  │       │ ARRL/RAC sections by call area: 1-9, 0, VE │
      ┌── You│ Begin QSO  │e ───┐ │CT  EMA ME  NH  RI  VT  WMA                 │
►Call∙       │ Ending QSO │       │ENY NLI NNJ NNY SNJ WNY     DE  EPA MDC WPA │
 Numb:      /│ Manual     │       │AL  GA  KY  NC  NFL PR                      │
 Prec:       └────────────┘       │SC  SFL TN  VA  VI  WCF                     │
 Chek:                            │AR  LA  MS  NM  NTX OK  STX WTX             │)",
                R"(
BBrBBBBBBBBBBBrrrrrrrBBBBBBBrBBBBBBBBBBBBrBBBBBBBBBBBBrBBBBBBBBBBBBrBBBBBBBBBBBB
.............BBBBBBBBBBBBBB.....................................................
.............BHHHHHHHHHHHHB........WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW.
.WWWWWWWWWWWWBBrBBBBBBBBBBBWWWWWW...............................................
WWWWWWW......BBrBBBBBBBBBBB.....W...............................................
.WWWWWW....WWBBrBBBBBBBBBBBWWWWWW...............................................
.WWWWWW.WWWWWBBBBBBBBBBBBBBWWWWWW...............................................
.WWWWWW..WWWWWWWWWWW..WWWWWWWWWWW...............................................)");
  EXPECT_EQ(row_picture(r, 24), test_legend(2));
}

TEST(PullDown, TitleLettersOpenTheirMenus) {
  struct Case {
    const char* key;
    int title;
    int col;  // the Options menu is moved left to stay on the screen
    const char* first_item;
  };
  const Case cases[] = {
      {"W", 1, 0, " QSO Entry "},    {"T", 2, 13, " DOS Shell "},   {"P", 3, 26, " Choose QSOs "},
      {"F", 4, 39, " Band Layout "}, {"L", 5, 52, " New Contest "}, {"O", 6, 63, " Mine Entry "},
      {"t", 2, 13, " DOS Shell "},   {"o", 6, 63, " Mine Entry "},
  };
  for (const Case& c : cases) {
    TempDir dir;
    prepare_dir(dir);
    ScenarioResult r = run_with_keys(dir, {"Esc", c.key});
    EXPECT_TRUE(pull_down_open_at(r, c.col, c.first_item)) << c.key << "\n" << r.screen_text();
    expect_only_marked(r, c.title);
    EXPECT_EQ(highlighted_row(r, c.col), 3) << c.key;
  }
}

TEST(PullDown, LeftAndRightWrapAroundTheBar) {
  struct Case {
    std::initializer_list<std::string_view> keys;
    int title, col;
    const char* first_item;
  };
  const Case cases[] = {
      {{"Esc", "Left"}, 6, 63, " Mine Entry "},
      {{"Esc", "Left", "Right"}, 1, 0, " QSO Entry "},
      {{"Esc", "O", "Right"}, 1, 0, " QSO Entry "},
      {{"Esc", "Right", "Right", "Right"}, 4, 39, " Band Layout "},
      {{"Esc", "Left", "Left"}, 5, 52, " New Contest "},
  };
  for (const Case& c : cases) {
    TempDir dir;
    prepare_dir(dir);
    copy_screens(dir);
    ScenarioResult r = run_with_keys(dir, c.keys);
    EXPECT_TRUE(pull_down_open_at(r, c.col, c.first_item)) << r.screen_text();
    expect_only_marked(r, c.title);
    // Every title keeps its light red hot letter.
    for (int k = 1; k <= kMenuTitles; ++k) EXPECT_EQ(r.attr_at(13 * k - 11, 1), 0x1C) << k;
  }
}

TEST(MainLoop, EscBetweenQsoEntryAndTheMenuKeepsTitleAndItem) {
  {
    // " Ending QSO " chosen (it does nothing yet), then Esc to QSO entry.
    TempDir dir;
    prepare_dir(dir);
    ScenarioResult r = run_with_keys(dir, {"Esc", "T", "E", "Esc"});
    EXPECT_FALSE(pull_down_open_at(r, 13, " DOS Shell ")) << "no pull-down in QSO entry";
    EXPECT_EQ(row_picture(r, 2).substr(0, 26), "       Sweepstakes Contest")
        << "the QSO window's title lies there again";
    EXPECT_EQ(row_picture(r, 24), test_legend(1));
    expect_only_marked(r, 2);
  }
  {
    // The next Esc reopens " Tools " on " Ending QSO ".
    TempDir dir;
    prepare_dir(dir);
    ScenarioResult r = run_with_keys(dir, {"Esc", "T", "E", "Esc", "Esc"});
    EXPECT_TRUE(pull_down_open_at(r, 13, " DOS Shell "));
    EXPECT_EQ(highlighted_row(r, 13), 5);
    EXPECT_EQ(row_picture(r, 24), test_legend(2));
  }
  {
    // Moving the bar without choosing is not remembered.
    TempDir dir;
    prepare_dir(dir);
    ScenarioResult r = run_with_keys(dir, {"Esc", "T", "Down", "Down", "Esc", "Esc"});
    EXPECT_TRUE(pull_down_open_at(r, 13, " DOS Shell "));
    EXPECT_EQ(highlighted_row(r, 13), 3);
  }
}

TEST(MainLoop, ChosenItemReturnsToItsPullDownHighlighted) {
  struct Case {
    std::initializer_list<std::string_view> keys;
    int col;
    const char* first_item;
    int row;
  };
  const Case cases[] = {
      // D runs the " DOS Shell " item; the pull-down comes back on it.
      {{"Esc", "T", "Down", "Down", "D"}, 13, " DOS Shell ", 3},
      // " About " shows its page; Esc comes back.
      {{"Esc", "F", "Up", "Enter", "Esc"}, 39, " Band Layout ", 7},
      {{"Esc", "O", "v"}, 63, " Mine Entry ", 7},
  };
  for (const Case& c : cases) {
    TempDir dir;
    prepare_dir(dir);
    copy_screens(dir);
    ScenarioResult r = run_with_keys(dir, c.keys);
    EXPECT_TRUE(pull_down_open_at(r, c.col, c.first_item)) << r.screen_text();
    EXPECT_EQ(highlighted_row(r, c.col), c.row) << c.first_item;
    EXPECT_TRUE(r.beeps.empty());
    EXPECT_EQ(r.char_at(25, 10), ' ') << "no message box";
  }
}

TEST(MainLoop, F10FlipsBetweenQsoEntryAndNotepad) {
  struct Case {
    std::initializer_list<std::string_view> keys;
    int legend;  // key-legend record on the bottom row
    bool menu;
  };
  const Case cases[] = {
      {{"F10"}, 0, false},
      {{"F10", "F10"}, 1, false},
      {{"F10", "Esc"}, 2, true},
      {{"Esc", "N"}, 0, false},            // the " Notepad " item
      {{"Esc", "N", "Esc"}, 2, true},      // back to the menu, on " Notepad "
      {{"Esc", "Enter", "Esc"}, 2, true},  // " QSO Entry " item, then Esc to the menu
  };
  for (const Case& c : cases) {
    TempDir dir;
    prepare_dir(dir);
    ScenarioResult r = run_with_keys(dir, c.keys);
    ASSERT_TRUE(r.script_ended) << r.err;
    EXPECT_EQ(row_picture(r, 24), test_legend(c.legend));
    EXPECT_EQ(pull_down_open_at(r, 0, " QSO Entry "), c.menu);
  }
  TempDir dir;
  prepare_dir(dir);
  ScenarioResult r = run_with_keys(dir, {"Esc", "N", "Esc"});
  EXPECT_EQ(highlighted_row(r, 0), 4) << "the pull-down reopens on \" Notepad \"";
}

TEST(Quit, AnsweredNoGoesOnWhereTheOperatorWas) {
  {
    TempDir dir;
    prepare_dir(dir);
    ScenarioResult r = run_with_keys(dir, {"Esc", "Alt+X", "n", "Down"});
    EXPECT_TRUE(r.script_ended);
    EXPECT_TRUE(dir.exists(kHandoverFile));
    EXPECT_TRUE(pull_down_open_at(r, 0, " QSO Entry "));
    EXPECT_EQ(highlighted_row(r, 0), 4);
    EXPECT_EQ(r.char_at(25, 9), ' ') << "the question is gone";
  }
  {
    TempDir dir;
    prepare_dir(dir);
    ScenarioResult r = run_with_keys(dir, {"Alt+X", "Esc", "F10"});
    EXPECT_TRUE(r.script_ended);
    EXPECT_EQ(row_picture(r, 24), test_legend(0)) << "still in QSO entry after the no";
  }
}

TEST(Quit, AnsweredYesEndsTheRun) {
  const std::initializer_list<std::string_view> ways[] = {
      {"Alt+X", "y"}, {"Esc", "Alt+X", "Y"}, {"Esc", "E", "y"}, {"Esc", "Up", "Enter", "y"}};
  for (const auto& keys : ways) {
    TempDir dir;
    prepare_dir(dir);
    ScenarioResult r = run_with_keys(dir, keys);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(dir.exists(kHandoverFile));
    EXPECT_EQ(r.out, kCreatingLogFiles) << "the quit prints nothing";
    EXPECT_EQ(r.cursor_shape, 0x0607);
    EXPECT_EQ(r.row_text(1), std::string(80, ' '));
    EXPECT_EQ(r.attr_at(40, 12), 7);
  }
}
}  // namespace

namespace {

// Pellow-SS has no group network and one duplicate rule: its " Network " and " Dupes By Mode "
// items say so and change nothing.
TEST(MainLoop, NetworkAndDupesInPellowSsSayTheyAreForFieldDay) {
  const struct {
    const char* letter;
    const char* message;
  } cases[] = {{"N", "Network: Field Day only."}, {"D", "Dupes: Field Day only."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letter);
    TempDir dir;
    prepare_dir(dir);
    messages_wait_for_a_key(dir);
    const std::string options = dir.read("pelss.opt");
    ScenarioResult r = run_with_keys(dir, {"Esc", "O", c.letter});
    EXPECT_TRUE(screen_has(r, c.message)) << r.screen_text();
    EXPECT_FALSE(dir.exists("net.fd"));
    EXPECT_EQ(dir.read("pelss.opt"), options);
  }
}

// Nor an entry's power and bonuses, nor a Field Day summary sheet.
TEST(MainLoop, BonusAndSummaryInPellowSsSayTheyAreForFieldDay) {
  const struct {
    const char* title;
    const char* item;
    const char* message;
  } cases[] = {{"O", "B", "Bonus: Field Day only."}, {"P", "S", "Summary: Field Day only."}};
  for (const auto& c : cases) {
    TempDir dir;
    prepare_dir(dir);
    messages_wait_for_a_key(dir);
    ScenarioResult r = run_with_keys(dir, {"Esc", c.title, c.item});
    EXPECT_TRUE(screen_has(r, c.message)) << r.screen_text();
    EXPECT_FALSE(dir.exists("bonus.fd"));
    EXPECT_FALSE(dir.exists("summary.txt"));
  }
}

}  // namespace

TEST(PullDown, EachOptionsItemLightsItsOwnHotLetter) {
  TempDir dir;
  prepare_dir(dir);
  ScenarioResult r = run_with_keys(dir, {"Esc", "O"});
  ASSERT_TRUE(pull_down_open_at(r, 63, " Mine Entry ")) << r.screen_text();
  const struct {
    int row;
    const char* item;
    int hot;  // the item's character that is its hot letter
  } items[] = {{11, " Radio ", 1}, {12, " CW Keyer ", 4}};
  for (const auto& item : items) {
    SCOPED_TRACE(item.item);
    EXPECT_EQ(r.row_text(item.row).substr(64, std::strlen(item.item)), item.item);
    for (int i = 1; i + 1 < static_cast<int>(std::strlen(item.item)); ++i)
      EXPECT_EQ(r.attr_at(64 + i, item.row) == 0x1C, i == item.hot) << "character " << i;
  }
  // K opens the CW Keyer dialogue (C is Color Setting's).
  ScenarioResult keyer = run_with_keys(dir, {"Esc", "O", "K"});
  EXPECT_TRUE(screen_has(keyer, " CW Keyer ")) << keyer.screen_text();
  EXPECT_TRUE(screen_has(keyer, "Speed:")) << keyer.screen_text();
}
