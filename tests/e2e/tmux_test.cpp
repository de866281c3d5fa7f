// The tmux harness itself, checked against small shell programs: pane size, directory and
// environment, literal text and named keys, screen text, attributes, cursor and exit status.
#include "tmux.h"

#include <gtest/gtest.h>

#include "scenario.h"

namespace {

TEST(Tmux, RunsInAnExact80x25PaneWithTheGivenDirectoryAndEnvironment) {
  TempDir dir;
  TmuxSession t;
  ASSERT_TRUE(t.start("printf 'dir=%s var=%s\\n' \"$(pwd)\" \"$E2E_VAR\"; read x", dir.path(),
                      {"E2E_VAR=hello world"}))
      << t.error();
  ASSERT_TRUE(t.wait_for("var=hello world")) << t.describe();
  EXPECT_EQ(t.display("#{pane_width}x#{pane_height}"), "80x25");
  EXPECT_EQ(t.rows()[0].rfind("dir=", 0), 0u);
  EXPECT_NE(t.rows()[0].find(dir.path()), std::string::npos) << t.describe();
  EXPECT_EQ(t.rows().size(), 25u);
}

TEST(Tmux, TextAndKeysReachTheProgramAndItsExitStatusIsRead) {
  TempDir dir;
  TmuxSession t;
  ASSERT_TRUE(
      t.start("printf 'ready\\n'; read a; printf 'got<%s>\\n' \"$a\"; "
              "od -An -c | head -1; exit 3",
              dir.path()))
      << t.error();
  ASSERT_TRUE(t.wait_for("ready")) << t.describe();
  ASSERT_TRUE(t.send_text("a;b $HOME"));
  ASSERT_TRUE(t.send_keys({"Enter"}));
  ASSERT_TRUE(t.wait_for("got<a;b $HOME>")) << t.describe();
  // Named keys arrive as their sequences; od shows them once input ends with C-d.
  ASSERT_TRUE(t.send_keys({"M-x", "Enter", "C-d"}));
  ASSERT_TRUE(t.wait_for("033   x  \\n")) << t.describe();
  int status = -1;
  ASSERT_TRUE(t.wait_exit(5000, &status)) << t.describe();
  EXPECT_EQ(status, 3);
}

TEST(Tmux, ProgramEndedBySignalGives128PlusTheSignal) {
  TempDir dir;
  TmuxSession t;
  ASSERT_TRUE(t.start("kill -TERM $$", dir.path())) << t.error();
  int status = -1;
  ASSERT_TRUE(t.wait_exit(5000, &status)) << t.describe();
  EXPECT_EQ(status, 128 + 15);
}

TEST(Tmux, CapturesAttributesAndTheCursor) {
  TempDir dir;
  TmuxSession t;
  // Bright white on blue, light red on blue (bright foreground by 9x), blink; then the cursor
  // is left at column 5 of row 3, shown, and hidden after a key.
  ASSERT_TRUE(
      t.start("printf '\\033[97;44mMENU\\033[91;44mT\\033[0m \\033[5;33;41mB\\033[0m "
              "\\342\\225\\224\\342\\211\\241\\033[4;6H'; read x; printf '\\033[?25l'; "
              "read y",
              dir.path()))
      << t.error();
  ASSERT_TRUE(t.wait_for("MENU")) << t.describe();
  auto cells = t.cells();
  EXPECT_EQ(cells[0][0].glyph, "M");
  EXPECT_EQ(cells[0][0].attribute(), 0x1F);
  EXPECT_EQ(cells[0][4].glyph, "T");
  EXPECT_EQ(cells[0][4].attribute(), 0x1C);
  EXPECT_EQ(cells[0][5].attribute(), 0x07);
  EXPECT_EQ(cells[0][6].attribute(), 0x80 | 0x46);  // blink, brown on red
  EXPECT_EQ(cells[0][8].glyph, "\xE2\x95\x94");     // CP437 0xC9
  EXPECT_EQ(cells[0][9].glyph, "\xE2\x89\xA1");     // CP437 0xF0
  const std::string row0 = t.rows()[0];
  EXPECT_EQ(text_column(row0, "\xE2\x89\xA1"), 9);
  EXPECT_EQ(glyph_at(row0, 8), "\xE2\x95\x94");
  EXPECT_NE(t.capture(true).find("\033["), std::string::npos);
  EXPECT_EQ(t.capture(false).find("\033["), std::string::npos);
  int col = -1, row = -1;
  bool visible = false;
  ASSERT_TRUE(t.cursor(&col, &row, &visible));
  EXPECT_EQ(col, 5);
  EXPECT_EQ(row, 3);
  EXPECT_TRUE(visible);
  ASSERT_TRUE(t.send_keys({"Enter"}));
  ASSERT_TRUE(t.wait_until([&](const std::string&) {
    t.cursor(&col, &row, &visible);
    return !visible;
  })) << t.describe();
}

TEST(Tmux, TimeoutsAreReportedAndTheServerIsGoneAfterKill) {
  TempDir dir;
  TmuxSession t;
  ASSERT_TRUE(t.start("printf 'shown\\n'; sleep 30", dir.path())) << t.error();
  ASSERT_TRUE(t.wait_for("shown")) << t.describe();
  EXPECT_FALSE(t.wait_for("never shown", 200));
  EXPECT_FALSE(t.wait_exit(200, nullptr));
  t.kill();
  std::string out;
  EXPECT_NE(run_command("tmux -L " + t.socket_name() + " has-session 2>/dev/null", &out), 0);
}

TEST(TextColumn, CountsCellsNotBytes) {
  EXPECT_EQ(text_column("ab\xE2\x95\x94 cd", "cd"), 4);
  EXPECT_EQ(text_column("abc", "x"), -1);
  EXPECT_EQ(glyph_at("a\xE2\x89\xA1z", 2), "z");
  EXPECT_EQ(glyph_at("a", 3), "");
}

}  // namespace
