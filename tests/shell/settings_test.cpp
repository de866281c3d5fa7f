// The settings dialogues of the Options menu as an operator uses them: the Verify switch, the
// message time, the colour scheme with its preview and the rebuild of the screen, the UTC
// offset with the clock and the operating time, and the date and time change of a contact
// (Alt+F4) up to the clock being set for the stamped change and put back.
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>

#include "fieldday/contest.h"
#include "log/contest.h"
#include "log/lifecycle.h"
#include "log/log_settings.h"
#include "platform/console.h"
#include "shell/step_trace.h"
#include "shell_support.h"
#include "sweepstakes/contest.h"
#include "sweepstakes/ss_log.h"

namespace {

// Beep frequencies. The refused UTC offset sounds the low one and the missing colour adapter the
// high one, so beeps_of can tell which was heard.
constexpr int kLow = 150;
constexpr int kHigh = 700;
// Saturday 5 November 1994, 21:00:00 on the host.
constexpr std::int64_t kContestStart = 784069200;

// A run's setup: the host clock at the contest's start, 'y' to the start-up question, then
// the keys (key names pressed, other items typed).
std::function<void(HeadlessConsole&)> started_then(std::vector<std::string_view> keys) {
  // The key list is captured by value because the returned function runs after this call has
  // ended. The views inside still point at the caller's characters, so callers must pass string
  // literals or other text that outlives the run.
  return [keys](HeadlessConsole& con) {
    con.set_host_time(kContestStart);
    // Queued ahead of the keys; otherwise the first of them would be taken as the answer to the
    // start-up question.
    con.type("y");
    for (std::string_view k : keys) {
      // A positive code marks a key name such as "Tab" or "Alt+F4", pressed as one key. Anything
      // else, such as "W1AW", is typed character by character.
      if (headless_key_code(k) > 0)
        con.press(k);
      else
        con.type(k);
    }
  };
}

std::string options_of(const TempDir& dir) {
  // The tests that read these settings end their keys with Alt+X and y, so that the program has
  // quit normally before the file is examined.
  return dir.read("pelss.opt");
}

// Screen text of `count` cells from (col, row).
std::string cells(const ScenarioResult& r, int col, int row, int count) {
  return r.row_text(row).substr(static_cast<std::size_t>(col), static_cast<std::size_t>(count));
}

TEST(VerifySwitch, ItemTextFlipsAndFormsAskBeforeDiscarding) {
  struct Case {
    std::initializer_list<std::string_view> keys;
    const char* item;
  };
  // The menu stays open after V, so a second V flips the switch back. Both texts are padded to 12
  // cells, which makes the comparison also catch a leftover letter of the longer "Off".
  const Case cases[] = {
      {{"Esc", "O", "V"}, " Verify On  "},
      {{"Esc", "O", "V", "V"}, " Verify Off "},
  };
  for (const Case& c : cases) {
    TempDir dir;
    prepare_dir(dir);
    ScenarioResult r = run_with_keys(dir, c.keys);
    ASSERT_TRUE(r.script_ended) << r.err;
    EXPECT_EQ(cells(r, 64, 7, 12), c.item) << r.screen_text();
    EXPECT_EQ(highlighted_row(r, 63), 7);
  }
  // With Verify on, F9 over a typed call asks first; with it off it clears at once.
  for (bool on : {true, false}) {
    TempDir dir;
    prepare_dir(dir);
    // The run for "off" never touches the switch and so relies on Verify being off at the start.
    // In the other run the Esc after V leaves the menu, so that W1AW lands in the form.
    ScenarioResult r = on ? run_with_keys(dir, {"Esc", "O", "V", "Esc", "W1AW", "F9"})
                          : run_with_keys(dir, {"W1AW", "F9"});
    ASSERT_TRUE(r.script_ended) << r.err;
    EXPECT_EQ(screen_has(r, "Discard changes to record."), on) << r.screen_text();
  }
}

TEST(MessageTime, ChosenLineBecomesTheSettingAndOtherKeysKeepIt) {
  struct Case {
    std::initializer_list<std::string_view> keys;
    int stored;
  };
  // The stored value is the line number counted from 1, and the runs start at 3. Down gives 4;
  // three times Up goes 3, 2, 1 and then wraps to 5. F2, Esc and F6 after a move all leave 3
  // behind, so only Enter takes the bar's line.
  const Case cases[] = {
      {{"Esc", "O", "A", "Down", "Enter", "Alt+X", "y"}, 4},
      {{"Esc", "O", "A", "Up", "Up", "Up", "Enter", "Alt+X", "y"}, 5},  // wraps round
      {{"Esc", "O", "A", "Down", "F2", "Alt+X", "y"}, 3},
      {{"Esc", "O", "A", "Down", "Esc", "Alt+X", "y"}, 3},
      {{"Esc", "O", "A", "Down", "F6", "Alt+X", "y"}, 3},
  };
  for (const Case& c : cases) {
    TempDir dir;
    prepare_dir(dir);
    ScenarioResult r = run_with_keys(dir, c.keys);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string opt = options_of(dir);
    ASSERT_EQ(opt.size(), 25u);
    EXPECT_EQ(opt[3], c.stored);
  }
  // The list: five choices on the window's interior rows, the bar on the setting.
  TempDir dir;
  prepare_dir(dir);
  ScenarioResult r = run_with_keys(dir, {"Esc", "O", "A"});
  ASSERT_TRUE(r.script_ended) << r.err;
  const std::size_t title = r.row_text(3).find("Adjust Time");
  ASSERT_NE(title, std::string::npos) << r.screen_text();
  EXPECT_EQ(r.attr_at(static_cast<int>(title), 3), 0x1E) << "the title in yellow";
  const char* lines[] = {"  0.5 seconds", "  1.0 seconds", "  1.5 seconds", "  2.0 seconds",
                         "  Wait for any key"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(cells(r, 53, 4 + i, static_cast<int>(std::strlen(lines[i]))), lines[i]);
    EXPECT_EQ(r.attr_at(60, 4 + i), i == 2 ? 0x70 : 0x1F) << "line " << i + 1;
  }
}

TEST(ColorSetting, PreviewInTheListEscKeepsEnterRebuilds) {
  // The list opens in the first scheme and follows the bar.
  struct Preview {
    std::initializer_list<std::string_view> keys;
    int text_attr, bar_attr, bar_row;
  };
  // An attribute holds the background in its high half and the text colour in its low half: 0x1F
  // is white (F) on blue (1). The eight schemes fill rows 4 to 11, so Up from row 4 wraps to row
  // 11.
  const Preview previews[] = {
      {{"Esc", "O", "C"}, 0x70, 0x0F, 4},               // black on grey, the bar inverted
      {{"Esc", "O", "C", "Down"}, 0x07, 0x70, 5},       // grey on black
      {{"Esc", "O", "C", "Up"}, 0x1F, 0x79, 11},        // wraps to White on Blue
      {{"Esc", "O", "C", "Down", "x"}, 0x07, 0x70, 5},  // other keys leave the bar
  };
  for (const Preview& p : previews) {
    TempDir dir;
    prepare_dir(dir);
    ScenarioResult r = run_with_keys(dir, p.keys);
    ASSERT_TRUE(r.script_ended) << r.err;
    EXPECT_EQ(cells(r, 52, 4, 16), " Default (color)");
    EXPECT_EQ(cells(r, 52, 11, 14), " White on Blue");
    // One cell of each line is enough: the previewed scheme must recolour the whole list, with the
    // bar's attribute on exactly one row.
    for (int row = 4; row <= 11; ++row)
      EXPECT_EQ(r.attr_at(60, row), row == p.bar_row ? p.bar_attr : p.text_attr) << row;
  }

  // Esc: the screen is as it was and the colours stay.
  TempDir kept, before;
  prepare_dir(kept);
  prepare_dir(before);
  ScenarioResult esc = run_with_keys(kept, {"Esc", "O", "C", "Down", "Down", "Esc"});
  // Reaches the same menu item with two Downs but never opens the list, which gives the picture
  // that Esc has to restore.
  ScenarioResult menu = run_with_keys(before, {"Esc", "O", "Down", "Down"});
  ASSERT_TRUE(esc.script_ended) << esc.err;
  // A row is 80 cells of two bytes, character and attribute, so 160 bytes. The comparison starts
  // after row 0 and covers rows 1 to 23, colours included.
  EXPECT_TRUE(esc.screen.substr(160, 23 * 160) == menu.screen.substr(160, 23 * 160))
      << esc.screen_text() << "\n\n"
      << menu.screen_text();

  // Enter on " Blue on White": the working windows come back in it, with what they showed.
  const std::initializer_list<std::string_view> contact = {"W1AW", "Tab", "123", "Tab",
                                                           "A",    "99",  "CT",  "F3"};
  // Both runs begin with the same contact and the same host time, so a difference between their
  // screens comes from the colour change alone.
  std::vector<std::string_view> keys(contact);
  for (std::string_view k : {"Esc", "O", "C", "Down", "Down", "Down", "Down", "Enter", "Esc"})
    keys.push_back(k);
  TempDir dir, plain;
  prepare_dir(dir);
  prepare_dir(plain);
  ScenarioResult r = run_program(dir, {"/@"}, started_then(keys));
  ScenarioResult p = run_program(plain, {"/@"}, started_then(contact));
  ASSERT_TRUE(r.script_ended) << r.err;
  ASSERT_TRUE(p.script_ended) << p.err;
  EXPECT_EQ(r.attr_at(0, 10), 0x71) << "QSO window in blue on white\n" << r.screen_text();
  EXPECT_EQ(r.attr_at(34, 6), 0x71) << "sections window";
  EXPECT_EQ(r.attr_at(34, 20), 0x71) << "notepad window";
  EXPECT_EQ(r.attr_at(60, 20), 0x71) << "notepad window";
  // The run without the change shows the starting colours, grey on black, which proves that 0x71
  // in the other run came from the choice.
  EXPECT_EQ(p.attr_at(0, 10), 0x07);
  // Only the text of columns 0 to 33 is compared, since the attributes are meant to differ after
  // the rebuild.
  for (int row = 3; row < 24; ++row)
    EXPECT_EQ(r.row_text(row).substr(0, 34), p.row_text(row).substr(0, 34))
        << "row " << row << " of the QSO window: contact, next number and figures kept";
  TempDir quit;
  prepare_dir(quit);
  ScenarioResult q =
      run_with_keys(quit, {"Esc", "O", "C", "Down", "Down", "Down", "Down", "Enter", "Alt+X", "y"});
  EXPECT_EQ(q.exit_code, 0) << q.err;
  // The first two bytes are the halves of attribute 0x71: background 7, text colour 1. The
  // expected string is built from a list of bytes so that its closing zero counts as a third
  // character.
  EXPECT_EQ(options_of(quit).substr(0, 3), std::string({7, 1, 0}));
}

TEST(ColorSetting, MonochromeAdapterRefuses) {
  TempDir dir;
  prepare_dir(dir);
  messages_wait_for_a_key(dir);
  // Video mode 7 is the monochrome text mode. Messages wait for a key here, so the refusal is
  // still on the screen when the keys run out.
  ScenarioResult r = run_with_keys(dir, {"Esc", "O", "C"}, nullptr,
                                   [](HeadlessConsole& c) { c.set_video_mode(7); });
  ASSERT_TRUE(r.script_ended) << r.err;
  EXPECT_TRUE(screen_has(r, "Color adapter needed.")) << r.screen_text();
  EXPECT_EQ(beeps_of(r, kHigh), 1);
}

TEST(UtcSetting, ParsesSignsAndTakesWhatIsNoNumberAsZero) {
  struct Case {
    const char* text;
    int value;
  };
  // Spaces around the number and a leading sign are accepted, and reading stops at the first
  // character that is no digit, so "7x1" gives 7. The parser sets no limit: 999 comes back as it
  // is, and the range is checked elsewhere.
  const Case cases[] = {{"3  ", 3}, {" -5", -5}, {"+12", 12}, {"-13", -13},
                        {"ab ", 0}, {"   ", 0},  {"7x1", 7},  {"999", 999}};
  for (const Case& c : cases) EXPECT_EQ(parse_utc_entry(c.text), c.value) << c.text;
}

// Notes in clock.log the clock's lead over the host as each companion return restarts the
// operating period.
void note_clock_at_restart(HeadlessConsole&) {
  step_trace = [](const char* step, int) {
    if (std::string(step) != "operating_period_restart") return;
    if (std::FILE* f = std::fopen("clock.log", "a")) {
      const std::int64_t lead = pc_time_us() / 1000000 - pc_console()->host_time_us() / 1000000;
      std::fprintf(f, "restart %lld\n", static_cast<long long>(lead));
      std::fclose(f);
    }
  };
}

TEST(UtcSetting, ChangeMovesTheClockAndKeepsTheJumpOutOfTheOperatingTime) {
  struct Case {
    std::initializer_list<std::string_view> keys;
    int stored;        // byte 4 of pelss.opt
    const char* lead;  // the clock's lead over the host after the change
  };
  const Case cases[] = {
      {{"Esc", "O", "U", "3", "F2", "Esc", "F2", "y", "Alt+X", "y"}, 3, "restart 10804\n"},
      {{"Esc", "O", "U", "-5", "F2", "Esc", "F2", "y", "Alt+X", "y"}, 251, "restart -17996\n"},
      {{"Esc", "O", "U", "ab", "F2", "Esc", "F2", "y", "Alt+X", "y"}, 0, "restart 4\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    prepare_dir(dir);
    ScenarioResult r = run_with_keys(
        dir, c.keys, nullptr,
        [](HeadlessConsole& con) {
          note_clock_at_restart(con);
          con.set_host_time(kContestStart);
          con.set_key_step_ms(60 * 1000);
        },
        "y");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string opt = options_of(dir);
    ASSERT_EQ(opt.size(), 25u);
    EXPECT_EQ(static_cast<unsigned char>(opt[4]), c.stored);
    EXPECT_EQ(dir.read("clock.log"), c.lead);
    // Seven keys of a minute each from the start to the stop; the hours of the jump are not
    // operating time.
    double seconds;
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | static_cast<unsigned char>(opt[9 + i]);
    std::memcpy(&seconds, &bits, sizeof seconds);
    EXPECT_GE(seconds, 6 * 60.0);
    EXPECT_LE(seconds, 10 * 60.0);
  }
}

TEST(UtcSetting, OutOfRangeIsRefusedAndTheWindowStays) {
  TempDir dir;
  prepare_dir(dir);
  messages_wait_for_a_key(dir);
  ScenarioResult r = run_with_keys(dir, {"Esc", "O", "U", "13", "F2"});
  ASSERT_TRUE(r.script_ended) << r.err;
  EXPECT_TRUE(screen_has(r, "Incorrect UTC value.")) << r.screen_text();
  EXPECT_EQ(beeps_of(r, kLow), 1);
  TempDir again;
  prepare_dir(again);
  // Goes on past the refusal, leaves the window with Esc and quits, so that the options file shows
  // whether the refused 13 was stored.
  ScenarioResult w = run_with_keys(again, {"Esc", "O", "U", "13", "F2", "x", "Esc", "Alt+X", "y"});
  EXPECT_EQ(w.exit_code, 0) << w.err;
  EXPECT_EQ(options_of(again)[4], 0) << "the offset is unchanged";
}

TEST(UtcSetting, TheProgramsOwnRefusalText) {
  Contest rules = sweepstakes::contest;
  rules.texts.utc_refused = fieldday::contest.texts.utc_refused;
  TempDir dir;
  prepare_dir(dir);
  messages_wait_for_a_key(dir);
  ScenarioResult r = run_with_keys(dir, {"Esc", "O", "U", "-13", "F2"}, &rules);
  ASSERT_TRUE(r.script_ended) << r.err;
  EXPECT_TRUE(screen_has(r, "Invalid UTC.")) << r.screen_text();
  EXPECT_FALSE(screen_has(r, "Incorrect UTC value."));
}

// The date and time of the first contact of the log in `dir`.
std::string first_contact_time(const TempDir& dir) {
  const std::vector<DumpedRecord> rows = dump_records(dir, "sweep.dat", "ss", 12);
  return rows.empty() ? "" : rows[0].fields[9].substr(0, 24);
}

// The typed keys after the contest's start, and the companion's returns noted.
std::function<void(HeadlessConsole&)> noted_then(std::vector<std::string_view> keys) {
  return [started = started_then(std::move(keys))](HeadlessConsole& con) {
    note_clock_at_restart(con);
    started(con);
  };
}

TEST(ChangeDateTime, SetsTheClockForTheStampedChangeAndPutsItBack) {
  struct Case {
    std::initializer_list<std::string_view> dialogue;
    const char* stamp;  // the stamped contact's date and time
    const char* log;
  };
  // The clock is put back two seconds after where it stood, whatever the stamped change took
  // of the host's time (here two seconds).
  const Case cases[] = {
      {{"123192", "2359", "F2"}, "Thu Dec 31 23:59:01 1992", "restart 2\n"},
      {{"110726", "0105", "F2"}, "Sat Nov 07 01:05:01 2026", "restart 2\n"},
      {{"010100", "2460", "F2"}, "Sun Jan 02 01:00:01 2000", "restart 2\n"},  // 24 and 60 pass
  };
  for (const Case& c : cases) {
    TempDir dir;
    prepare_dir(dir);
    std::vector<std::string_view> keys = {"W1AW", "Tab", "123", "Tab",   "A",
                                          "99",   "CT",  "F3",  "Alt+F4"};
    keys.insert(keys.end(), c.dialogue.begin(), c.dialogue.end());
    ScenarioResult r = run_program(dir, {"/@"}, noted_then(keys));
    ASSERT_TRUE(r.script_ended) << r.err;
    EXPECT_EQ(first_contact_time(dir), c.stamp);
    EXPECT_EQ(dir.read("clock.log"), c.log);
    EXPECT_FALSE(screen_has(r, "Change Date/Time")) << "the window is closed";
  }
}

TEST(ChangeDateTime, RefusalsAndTheirMessages) {
  struct Case {
    bool call;
    std::initializer_list<std::string_view> dialogue;
    const char* message;  // nullptr: the window is still open without a message
  };
  const Case cases[] = {
      {false, {}, "CALL sign is needed."},
      {true, {"F2"}, "Date is required."},
      {true, {"123192", "F2"}, "Time is required."},
      {true, {"123192", "2561", "F2"}, "Invalid time format."},
      {true, {"123192", "1261", "F2"}, "Invalid time format."},
      {true, {"123192", "1200", "F4"}, nullptr},
  };
  for (const Case& c : cases) {
    TempDir dir;
    prepare_dir(dir);
    messages_wait_for_a_key(dir);
    std::vector<std::string_view> keys;
    if (c.call) keys = {"W1AW", "Tab", "123", "Tab", "A", "99", "CT", "F3", "x"};
    keys.push_back("Alt+F4");
    keys.insert(keys.end(), c.dialogue.begin(), c.dialogue.end());
    ScenarioResult r = run_program(dir, {"/@"}, noted_then(keys));
    ASSERT_TRUE(r.script_ended) << r.err;
    if (c.call) {
      EXPECT_EQ(first_contact_time(dir).substr(20), "1994") << "the contact keeps its time";
    }
    if (c.message) {
      EXPECT_TRUE(screen_has(r, c.message)) << c.message << "\n" << r.screen_text();
    }
    EXPECT_EQ(screen_has(r, "Change Date/Time"), c.call) << r.screen_text();
    EXPECT_EQ(dir.read("clock.log"), "") << "no change was made";
  }
}

TEST(ChangeDateTime, MomentOfTheBuffers) {
  struct Case {
    const char* date;
    const char* time;
    int year, month, day, hour, minute;
  };
  // Years count from 1900 and months from 0, as in std::tm. Years from 80 belong to the 1900s and
  // lower ones to the 2000s, so 79 gives 179. 29 February 2079 does not exist, yet its fields come
  // back unchanged: the buffers are split, not normalised.
  const Case cases[] = {{"123192", "2359", 92, 11, 31, 23, 59},
                        {"010180", "0000", 80, 0, 1, 0, 0},
                        {"022979", "1230", 179, 1, 29, 12, 30},
                        {"110726", "2100", 126, 10, 7, 21, 0}};
  for (const Case& c : cases) {
    std::tm t{};
    date_time_moment(c.date, c.time, &t);
    EXPECT_EQ(t.tm_year, c.year) << c.date;
    EXPECT_EQ(t.tm_mon, c.month) << c.date;
    EXPECT_EQ(t.tm_mday, c.day) << c.date;
    EXPECT_EQ(t.tm_hour, c.hour) << c.time;
    EXPECT_EQ(t.tm_min, c.minute) << c.time;
    // The buffers carry no seconds; the fixed 1 is what the stamps ending in ":01" above show.
    EXPECT_EQ(t.tm_sec, 1);
  }
}

}  // namespace
