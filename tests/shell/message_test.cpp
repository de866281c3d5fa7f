// Message boxes, the yes/no question, error codes and the key legend, each run on a fresh
// headless console with the program's rules installed.
#include "shell/message.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "app/app.h"
#include "fieldday/contest.h"
#include "platform/console.h"
#include "screen/video.h"
#include "shell/startup.h"
#include "shell_support.h"
#include "sweepstakes/contest.h"

namespace {
// Runs `body` with the Sweepstakes (or given) rules installed and the keys typed.
ScenarioResult run_body(const TempDir& dir, const std::string& keys,
                        const std::function<void()>& body,
                        const Contest& rules = sweepstakes::contest) {
  // The keys are queued before the body starts. A body that asks for a key when none is left ends
  // there with script_ended set; one that runs to its end leaves it false, and the tests use this
  // to tell whether a box waited.
  ScenarioResult r = run_scenario(
      dir.path(), [&](HeadlessConsole& con) { con.type(keys); },
      [&] {
        // The rules go in before the body because the error text and the name of the key file
        // depend on the contest installed.
        app_install(rules);
        body();
      });
  expect_clean_run(r);
  return r;
}

// Fills the screen with a pattern so that what a box restores can be checked.
void fill_pattern() {
  // The offset counts bytes, two to a cell, so 4000 covers 80 by 25. As 80 % 26 is 2, each row
  // starts two letters after the one above (row 0 with a, row 1 with c), and a restore shifted by
  // a row or a column is noticed.
  for (unsigned i = 0; i < 4000; i += 2)
    vid_put_cell(video_segment, i, static_cast<std::uint16_t>(('a' + (i / 2) % 26) | 0x0200));
}

// Compares the letter and the attribute of all 2000 cells, so one cell left over from a box is
// enough to fail.
bool shows_pattern(const ScenarioResult& r) {
  for (int i = 0; i < 2000; ++i)
    if (r.char_at(i % 80, i / 80) != 'a' + i % 26 || r.attr_at(i % 80, i / 80) != 0x02)
      return false;
  return true;
}

// The 28 interior cells of the message box's row `row` (0-based interior row).
std::string interior(const ScenarioResult& r, int row) {
  // The frame stands in columns 25 and 54 and rows 10 and 14, so the interior starts at column 26
  // of row 11, and a one-line text is on interior row 1.
  return r.row_text(11 + row).substr(26, 28);
}

TEST(ShowMessage, GoldenErrorBoxWaitingForAKey) {
  TempDir dir;
  ScenarioResult r = run_body(dir, "", [] {
    // Values 1 to 4 close the box after a delay; 5 makes it wait for a key.
    message_time = 5;
    show_message("Invalid Day (dd).", kMessageError, 0, kMessageShow);
  });
  ASSERT_TRUE(r.script_ended) << "the box waits for a key";
  expect_screen(r, 9, R"(

                         ┌────── Press any key ───────┐
                         │                            │
                         │      Invalid Day (dd).     │
                         │                            │
                         └────────────────────────────┘

)",
                R"(
................................................................................
.........................EEEEEEErrrrrrrrrrrrrrrEEEEEEEE.........................
.........................EEEEEEEEEEEEEEEEEEEEEEEEEEEEEE.........................
.........................EEEEEEEEEEEEEEEEEEEEEEEEEEEEEE.........................
.........................EEEEEEEEEEEEEEEEEEEEEEEEEEEEEE.........................
.........................EEEEEEEEEEEEEEEEEEEEEEEEEEEEEE.........................
................................................................................
)");
  // Beep value 0 is the low tone, not silence; silence takes 2 or more.
  EXPECT_EQ(r.beeps, (std::vector<BeepRecord>{{150, 100}}));
  // The screen's rows end at 24, so a cursor on row 26 is out of sight.
  EXPECT_EQ(r.cursor_row, 26);
}

TEST(ShowMessage, TextIsCentredAndCutAtTheInterior) {
  struct Case {
    std::string text;
    int row;  // interior row the text stands on
    std::string shown;
  };
  const std::string t28 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ12";
  // The left margin is (29 - length) / 2, rounded down: 10 characters get 9 blanks on each side,
  // 11 get 9 on the left and 8 on the right, 27 get 1 and 0, and 28 fill the row.
  const Case cases[] = {
      {"QSO Added.", 1, std::string(9, ' ') + "QSO Added." + std::string(9, ' ')},
      // An odd difference puts the extra blank on the right.
      {"QSO Added!!", 1, std::string(9, ' ') + "QSO Added!!" + std::string(8, ' ')},
      {t28.substr(0, 27), 1, std::string(" ").append(t28, 0, 27)},
      {t28, 1, t28},
      {t28 + "3", 1, t28},  // the 29th character is cut
      // Longer than 29: the lead-in falls outside the box, the text starts at the top left.
      {t28 + "3456", 0, t28},
      {"", 1, std::string(28, ' ')},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // Beep 2 keeps the run silent, and the open mode leaves the box standing when the body
    // returns, so the final screen can be read.
    ScenarioResult r = run_body(dir, "", [&] { show_message(c.text.c_str(), 0, 2, kMessageOpen); });
    EXPECT_EQ(interior(r, c.row), c.shown) << "'" << c.text << "'";
    // The other row must stay blank, which shows that the cut characters, such as the 3456 of the
    // longest text, do not run on to the next row.
    EXPECT_EQ(interior(r, c.row == 1 ? 0 : 1), std::string(28, ' '));
    EXPECT_EQ(r.attr_at(26, 12), 0x1F) << "blue box";
  }
}

TEST(ShowMessage, BeepValuesAndBeepOnly) {
  struct Case {
    int beep;
    int freq;  // 0: silent
    bool box;
  };
  // A negative value sounds the tone of -beep - 1 without a box: -1 gives the 150 of value 0, and
  // -2 the 700 of value 1.
  const Case cases[] = {{1, 700, true},   {-2, 700, false}, {0, 150, true},
                        {-1, 150, false}, {2, 0, true},     {5, 0, true}};
  for (const Case& c : cases) {
    TempDir dir;
    ScenarioResult r = run_body(dir, "", [&] {
      fill_pattern();
      // A call that only beeps has no text to show, so it passes null.
      show_message(c.beep < 0 ? nullptr : "Beep test", 0, c.beep, kMessageOpen);
    });
    if (c.freq)
      EXPECT_EQ(r.beeps, (std::vector<BeepRecord>{{c.freq, 100}})) << c.beep;
    else
      EXPECT_TRUE(r.beeps.empty()) << c.beep;
    EXPECT_EQ(!shows_pattern(r), c.box) << c.beep;
    EXPECT_EQ(r.delayed_ms, 0);
  }
}

TEST(ShowMessage, KindGivesTheBoxColour) {
  // Only kind 1 is red; 3 stands for other values, which fall back to blue.
  for (int kind : {0, 1, 3}) {
    TempDir dir;
    ScenarioResult r = run_body(dir, "", [&] { show_message("Colour", kind, 2, kMessageOpen); });
    EXPECT_EQ(r.attr_at(25, 10), kind == 1 ? 0x4F : 0x1F) << kind;
    EXPECT_EQ(r.attr_at(40, 12), kind == 1 ? 0x4F : 0x1F) << kind;
  }
}

TEST(ShowMessage, MessageTimeIsHalfSecondsThenCloses) {
  for (int t = 1; t <= 4; ++t) {
    TempDir dir;
    ScenarioResult r = run_body(dir, "", [&] {
      fill_pattern();
      message_time = t;
      show_message("QSO Added.", 0, 2, kMessageShow);
    });
    EXPECT_FALSE(r.script_ended) << "no key is read";
    // For example, a setting of 3 gives 1500 ms.
    EXPECT_EQ(r.delayed_ms, 500 * t);
    EXPECT_TRUE(shows_pattern(r)) << "the box is gone";
  }
}

TEST(ShowMessage, WaitForAnyKeyConsumesTheKey) {
  TempDir dir;
  ScenarioResult r = run_body(dir, "x", [] {
    fill_pattern();
    message_time = 5;
    show_message("QSO Added.", 0, 2, kMessageShow);
    get_key();  // nothing is left to read
  });
  // Had the box left the x unread, get_key would have returned it and the body would have finished
  // with script_ended false.
  EXPECT_TRUE(r.script_ended);
  EXPECT_TRUE(shows_pattern(r));
  EXPECT_EQ(r.delayed_ms, 0);
}

TEST(ShowMessage, OpenBoxStaysUntilTheCloseCall) {
  {
    TempDir dir;
    ScenarioResult r = run_body(dir, "", [] {
      fill_pattern();
      message_time = 5;  // an open box never waits, whatever the setting
      show_message("Printing...", 0, 2, kMessageOpen);
      // Writes an X with attribute 7 in the top left cell, outside the box, to show that control
      // came back to the caller with the box still up.
      vid_put_cell(video_segment, 0, 0x0758);  // the caller works on
    });
    EXPECT_EQ(interior(r, 1), "         Printing...        ");
    // Column 32 is where the title of a waiting box begins; here the frame's horizontal line runs
    // through it.
    EXPECT_EQ(r.char_at(32, 10), 0xC4) << "no title";
    EXPECT_EQ(r.char_at(0, 0), 'X');
    EXPECT_EQ(r.delayed_ms, 0);
  }
  {
    TempDir dir;
    ScenarioResult r = run_body(dir, "", [] {
      fill_pattern();
      show_message("Printing...", 0, 2, kMessageOpen);
      // Only the mode counts in a close call: text, colour and beep are passed here to show that
      // they have no effect.
      show_message("ignored", 1, 1, kMessageClose);
    });
    EXPECT_TRUE(shows_pattern(r));
    EXPECT_TRUE(r.beeps.empty()) << "the close call ignores its beep";
  }
}

TEST(ShowMessage, ASecondOpenBoxReplacesTheFirstAndTheCloseRestoresTheScreen) {
  {
    TempDir dir;
    ScenarioResult r = run_body(dir, "", [] {
      fill_pattern();
      show_message("Printing...", 0, 2, kMessageOpen);
      show_message("Page 2", kMessageError, 2, kMessageOpen);
    });
    // The new box is shown, in its own colour; nothing of the first is left.
    EXPECT_EQ(interior(r, 1), "           Page 2           ");
    EXPECT_EQ(r.attr_at(30, 12) >> 4, 4) << "the error box's red";
  }
  {
    TempDir dir;
    ScenarioResult r = run_body(dir, "", [] {
      fill_pattern();
      show_message("Printing...", 0, 2, kMessageOpen);
      show_message("Page 2", 0, 2, kMessageOpen);
      // One close is enough after two opens, and it must bring back the pattern. If the second
      // open had saved the screen with the first box on it, that box would reappear here.
      show_message(nullptr, 0, 2, kMessageClose);
    });
    EXPECT_TRUE(shows_pattern(r)) << r.screen_text();
  }
}

TEST(ConfirmAction, OnlyYesAnswersYes) {
  struct Case {
    std::string key;
    int answer;
  };
  const Case cases[] = {
      {"y", 1},  {"Y", 1}, {"n", 0}, {"N", 0},   {"\x1b", 0},
      {"\r", 0}, {"x", 0}, {" ", 0}, {"\xd9", 0}};  // 0xD9 is also a key code (Y's scan code + 128)
  for (const Case& c : cases) {
    TempDir dir;
    ScenarioResult r = run_body(dir, c.key, [] {
      fill_pattern();
      std::strcpy(prompt_text, "  Quit Pellow-SS.");
      // The answer leaves the run as its exit code, 101 for yes and 100 for no, so neither can be
      // mistaken for a plain exit with 0.
      pc_exit(100 + confirm_action(1));
    });
    EXPECT_EQ(r.exit_code, 100 + c.answer) << static_cast<int>(c.key[0]);
    EXPECT_TRUE(shows_pattern(r)) << "the box is closed";
    EXPECT_EQ(r.cursor_row, 26);
  }
}

TEST(ConfirmAction, QuestionAndCursorInsideTheBrackets) {
  for (int kind : {0, 1}) {
    TempDir dir;
    // With no key typed the run stops while the question waits, which leaves the box and the
    // cursor on the screen to be checked.
    ScenarioResult r = run_body(dir, "", [&] {
      std::strcpy(prompt_text, " Discard changes to record.");
      confirm_action(kind);
    });
    ASSERT_TRUE(r.script_ended);
    // The prompt is not centred: it is shown from column 26 as the caller wrote it, so its leading
    // blank is part of prompt_text.
    EXPECT_EQ(r.row_text(11).substr(26, 28), " Discard changes to record. ");
    EXPECT_EQ(r.row_text(12).substr(26, 28), "  Are you sure..(y/n)? [ ]  ");
    // This box has one row more than a message box, its frame running from row 9 to row 14.
    EXPECT_EQ(r.char_at(25, 9), 0xDA);
    EXPECT_EQ(r.char_at(25, 14), 0xC0);
    // The blank between the brackets is character 24 of the interior row, so the cursor belongs in
    // column 26 + 24 = 50.
    EXPECT_EQ(r.cursor_col, 50);
    EXPECT_EQ(r.cursor_row, 12);
    EXPECT_EQ(r.attr_at(30, 11), kind == 1 ? 0x4F : 0x1F);
  }
}

TEST(ShowErrorCode, EachProgramHasItsText) {
  struct Case {
    const Contest* rules;
    const char* text;
  };
  const Case cases[] = {{&sweepstakes::contest, "ERROR -3. See manual."},
                        {&fieldday::contest, "ERROR -3."}};
  for (const Case& c : cases) {
    TempDir dir;
    ScenarioResult r = run_body(
        dir, "",
        [] {
          message_time = 5;
          show_error_code(-3);
        },
        *c.rules);
    EXPECT_NE(r.row_text(12).find(c.text), std::string::npos) << r.row_text(12);
    EXPECT_EQ(r.attr_at(30, 12), 0x4F);
    EXPECT_EQ(r.beeps, (std::vector<BeepRecord>{{700, 100}}));
  }
}

TEST(KeyLegend, KeyNamesLightRedTheRestBrightWhite) {
  TempDir dir;
  std::string line = "F1-Help  Esc-Cancel Alt-X-Quit  Notes";
  // Records are counted from 0, so draw_key_legend(2) must pick the third one.
  write_key_records(dir, "pelss.key", {"zero", "one", line, "three"});
  ScenarioResult r = run_body(dir, "", [] { pc_exit(100 + draw_key_legend(2)); });
  EXPECT_EQ(r.exit_code, 100);
  // In Alt-X-Quit the last hyphen colours all of Alt-X, its inner hyphen included, while that last
  // hyphen stays white. Notes has no hyphen and stays white too.
  EXPECT_EQ(row_picture(r, 24), line);
  // Right to left: a hyphen turns what stands left of it light red until the next blank.
  EXPECT_EQ(attr_picture(r, 24), "RR" + std::string(7, 'W') + "RRR" + std::string(8, 'W') +
                                     "RRRRR" + std::string(55, 'W'));
}

TEST(KeyLegend, MissingOrShortFileShowsTheMessageAndKeepsTheLine) {
  struct Case {
    const Contest* rules;
    const char* file;  // key file written (short), nullptr for none
    const char* message;
  };
  const Case cases[] = {{&sweepstakes::contest, nullptr, "ERROR: PELSS.KEY"},
                        {&fieldday::contest, nullptr, "ERROR: PELFD.KEY"},
                        {&sweepstakes::contest, "pelss.key", "ERROR: PELSS.KEY"},
                        {&fieldday::contest, "pelss.key", "ERROR: PELFD.KEY"}};  // not its file
  for (const Case& c : cases) {
    TempDir dir;
    // Two whole records and a part of the third.
    if (c.file) dir.write(c.file, std::string(83 * 2 + 40, 'k'));
    // A record takes 83 bytes, so record 2 would cover bytes 166 to 248, but the file ends after
    // 206. The first run stops at the waiting message so that the box can be examined.
    ScenarioResult waiting = run_body(
        dir, "",
        [] {
          message_time = 5;
          // Row 24 starts at byte 24 * 160; the A put there marks the line that a failed draw must
          // leave alone.
          vid_put_cell(video_segment, 24 * 160, 0x0741);
          draw_key_legend(2);
        },
        *c.rules);
    ASSERT_TRUE(waiting.script_ended);
    EXPECT_EQ(interior(waiting, 1), "      " + std::string(c.message) + "      ");
    EXPECT_EQ(waiting.attr_at(30, 12), 0x1F) << "a blue box";
    EXPECT_EQ(waiting.beeps, (std::vector<BeepRecord>{{700, 100}}));

    // The second run lets the message time out, so draw_key_legend returns and its result can be
    // read from the exit code.
    ScenarioResult done = run_body(
        dir, "",
        [] {
          message_time = 1;
          vid_put_cell(video_segment, 24 * 160, 0x0741);
          pc_exit(100 + draw_key_legend(2));
        },
        *c.rules);
    // A failed draw returns -1, hence 99; a successful one returns 0 and gives 100.
    EXPECT_EQ(done.exit_code, 99);
    EXPECT_EQ(row_picture(done, 24), "A") << "the bottom line keeps what it showed";
  }
  // The whole records of the short file are still shown.
  TempDir dir;
  // The four bytes after the second record do not stop record 1 from being read. Of its 83 bytes
  // the first 80 fill the row.
  dir.write("pelss.key", std::string(83, 'k') + std::string(83, 'm') + "tail");
  ScenarioResult r = run_body(dir, "", [] { pc_exit(100 + draw_key_legend(1)); });
  EXPECT_EQ(r.exit_code, 100);
  EXPECT_EQ(row_picture(r, 24), std::string(80, 'm'));
}

TEST(KeyLegend, ShippedKeyFilesHoldEightLines) {
  for (const char* name : {"pelss.key", "pelfd.key"}) {
    TempDir dir;
    const std::string shipped = data_path(name);
    // Without the shipped file there is nothing to check, and the skip ends the whole test, not
    // just this name.
    if (std::FILE* f = std::fopen(shipped.c_str(), "rb"))
      std::fclose(f);
    else
      GTEST_SKIP() << shipped << " is not there yet";
    dir.copy_data({name});
    const Contest& rules =
        std::string(name) == "pelss.key" ? sweepstakes::contest : fieldday::contest;
    ScenarioResult r = run_body(
        dir, "",
        [] {
          int sum = 0;
          // Each successful draw adds 0 and a failed one -1, so the exit code stays at 100 only
          // when all eight lines can be read.
          for (int n = 0; n < 8; ++n) sum += draw_key_legend(n);
          pc_exit(100 + sum);
        },
        rules);
    EXPECT_EQ(r.exit_code, 100) << name;
    // A failed draw would also have beeped with its message.
    EXPECT_TRUE(r.beeps.empty());
  }
}
}  // namespace
