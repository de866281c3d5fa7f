// The video and keyboard layer on the headless console.
#include "screen/video.h"

#include <gtest/gtest.h>

#include "platform/headless.h"

namespace {
// The tests write cells and queue keys on a headless console, then read them back through the
// video and keyboard functions. The hot key settings are globals, so SetUp resets them before each
// test; a handler left over from an earlier test would otherwise swallow keys.
class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc_install_console(&con);
    hot_key = 0;
    hot_key_handler = nullptr;
    hot_key_busy = false;
  }
  HeadlessConsole con;
};

int handler_calls = 0;
int key_seen_in_handler = 0;
void counting_handler() {
  ++handler_calls;
  key_seen_in_handler = get_key();  // a second hot key reaches the handler's own loop
}

TEST_F(VideoTest, CellsAreCharacterThenAttribute) {
  // Row 3, column 5 is offset 3 * 160 + 5 * 2 = 490. The low byte 0x41 is the character A, the
  // high byte 0x1E the attribute.
  vid_put_cell(video_segment, 3 * 160 + 5 * 2, 0x1E41);
  EXPECT_EQ(con.char_at(5, 3), 'A');
  EXPECT_EQ(con.attr_at(5, 3), 0x1E);
  EXPECT_EQ(vid_get_cell(video_segment, 3 * 160 + 5 * 2), 0x1E41);
}

TEST_F(VideoTest, ScreenClearBlanksEverythingAndHomesCursor) {
  // Offset 3998 is 24 * 160 + 79 * 2, the last cell, so a clear that stops short is noticed.
  vid_put_cell(video_segment, 3998, 0x4F58);
  cursor_goto(10, 10);
  screen_clear();
  int col = -1, row = -1;
  cursor_where(&col, &row);
  EXPECT_EQ(col, 0);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(con.char_at(79, 24), ' ');
  EXPECT_EQ(con.attr_at(79, 24), 7);
}

TEST_F(VideoTest, KeyCodesAsciiAndExtended) {
  struct Case {
    const char* name;
    int code;
  } cases[] = {{"F1", 187},        {"F2", 188},        {"F9", 195},   {"F10", 196},
               {"Alt+X", 173},     {"Alt+F4", 235},    {"PgUp", 201}, {"PgDn", 209},
               {"Shift+Tab", 143}, {"Ctrl+Enter", 10}, {"Enter", 13}, {"Esc", 27},
               {"Backspace", 8}};
  for (const auto& c : cases) con.press(c.name);
  for (const auto& c : cases) EXPECT_EQ(get_key(), c.code) << c.name;
}

TEST_F(VideoTest, Ascii200ReadsAsUpArrow) {
  // Extended keys read as 128 plus the scan code: 0x48 is 72, giving 200, the same value as the
  // typed character.
  con.press_code(200);  // an extended key: scan 0x48
  con.type("\xC8");     // the character 200 typed with Alt and the keypad
  EXPECT_EQ(get_key(), KEY_UP);
  EXPECT_EQ(get_key(), KEY_UP);
}

TEST_F(VideoTest, HotKeyRunsHandlerOnceAndIsConsumed) {
  handler_calls = 0;
  hot_key = KEY_F1;
  hot_key_handler = counting_handler;
  // The first F1 starts the handler, whose own get_key takes the second F1 as a plain key; x is
  // left for the outer call.
  con.script({"F1", "F1", "x"});
  EXPECT_EQ(get_key(), 'x');
  EXPECT_EQ(handler_calls, 1);
  EXPECT_EQ(key_seen_in_handler, KEY_F1);
  EXPECT_FALSE(hot_key_busy);
}

TEST_F(VideoTest, F1WithoutHandlerIsAnOrdinaryKey) {
  hot_key = KEY_F1;
  con.press("F1");
  EXPECT_EQ(get_key(), KEY_F1);
}
}  // namespace
