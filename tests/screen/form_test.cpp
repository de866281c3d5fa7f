// Forms on the headless console: drawing fields, the field editor's keys, the classification
// of ending keys, the form loop with skip fields and field checks, and the date check.
#include "screen/form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "screen_fixture.h"

namespace {

// A shown window 40 x 8 at 5,3 with blue text and a cyan highlight, and the stand-in
// services installed.
class FormTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Services::install();
    install_probe();
    w = win_create(5, 3, 8, 40);
    win_set_color(w, kSlotAll, 1, 7, 0);        // 0x17
    win_set_color(w, kSlotHighlight, 3, 0, 0);  // 0x30
    win_show(w);
  }
  // A field with its own buffer, filled with `text` (padded with blanks to the mask).
  FormField* field(int col, int row, const char* mask, int kind, const char* text = "") {
    buffers.emplace_back();
    char* buf = buffers.back().data();
    int n = 0;
    for (const char* m = mask; *m; ++m) n += *m == '_';
    std::memset(buf, ' ', n);
    std::memcpy(buf, text, std::min<std::size_t>(std::strlen(text), n));
    buf[n] = '\0';
    return form_add_field(w, col, row, mask, buf, kind);
  }
  // The screen text of interior row `row` from interior column `col`, `len` characters.
  std::string shown(int col, int row, int len) {
    return con.row_text(w->y + 1 + row).substr(w->x + 1 + col, len);
  }
  // Interior column of the hardware cursor at probe `i`.
  int probe_col(std::size_t i) { return probes.at(i).col - w->x - 1; }

  Window* w = nullptr;
  std::deque<std::array<char, 32>> buffers;  // stable addresses as fields are added
};

TEST_F(FormTest, DrawShowsMaskLiteralsAndBufferInTheTextColour) {
  FormField* date = field(2, 1, "__-__-__", 'D', "110594");
  FormField* call = field(2, 2, "______", 'A', "W1AW");
  form_draw_fields(w);
  EXPECT_EQ(shown(2, 1, 8), "11-05-94");
  EXPECT_EQ(shown(2, 2, 6), "W1AW  ");
  for (int c = 0; c < 8; ++c) EXPECT_EQ(con.attr_at(w->x + 3 + c, w->y + 2), 0x17);

  form_blank_fields(w);
  EXPECT_STREQ(date->buffer, "      ");
  EXPECT_STREQ(call->buffer, "      ");
  EXPECT_EQ(shown(2, 1, 8), "  -  -  ");
}

TEST_F(FormTest, TypingTheLastPositionMovesOnByItself) {
  FormField* a = field(0, 0, "___", 'A');
  FormField* b = field(0, 1, "___", 'A');
  con.script({"abcde", "Esc"});
  EXPECT_EQ(form_run(w), KEY_ESC);
  EXPECT_STREQ(a->buffer, "ABC");
  EXPECT_STREQ(b->buffer, "DE ");
  EXPECT_EQ(form_last_field, b);
  EXPECT_EQ(form_last_row, 1);
  EXPECT_EQ(form_last_col, 0);
  EXPECT_TRUE(record_changed);
}

TEST_F(FormTest, LeftOnTheFirstPositionGoesToThePreviousField) {
  FormField* a = field(0, 0, "___", 'A');
  FormField* b = field(0, 1, "___", 'A');
  FormField* c = field(0, 2, "___", 'A');
  // From the first field Left wraps to the last; from there on to the one before.
  con.script({"Left", "x", "Left", "Left", "y", "Esc"});
  EXPECT_EQ(form_run(w), KEY_ESC);
  EXPECT_STREQ(c->buffer, "X  ");
  EXPECT_STREQ(b->buffer, "Y  ");
  EXPECT_STREQ(a->buffer, "   ");
}

TEST_F(FormTest, BackspaceOnTheFirstPositionDoesNothing) {
  FormField* f = field(0, 0, "____", 'A', "AB");
  con.script({"Backspace", kProbe, "Esc"});
  EXPECT_EQ(field_edit(w, f), KEY_ESC);
  EXPECT_STREQ(f->buffer, "AB  ");
  EXPECT_EQ(probe_col(0), 0);
  EXPECT_FALSE(record_changed);
}

TEST_F(FormTest, EditingKeysChangeTheBufferAndTheScreen) {
  struct Case {
    const char* start;
    std::vector<std::string> keys;
    const char* want;
  } cases[] = {
      {"ABCD", {"Home", "Right", "Del"}, "ACD "},  // Del pulls the rest left
      {"ABCD", {"End", "Backspace"}, "ABD "},      // End on a full field: last place
      {"AB", {"End", "x"}, "ABX "},                // End: after the last non-blank
      {"AB", {"Right", "Right", "Right", "Home", "z"}, "ZB  "},
      {"A C", {"End", "Backspace", "Backspace", "q"}, "AQ  "},
      {"ABCD", {"Ins", "x"}, "XABC"},  // insert mode loses the last character
      {"AB", {"Right", "Ins", "x", "y"}, "AXYB"},
  };
  for (const auto& c : cases) {
    FormField* f = field(0, 0, "____", 'A', c.start);
    form_draw_field(w, f);
    for (const auto& k : c.keys) con.script({k});
    con.script({"Esc"});
    EXPECT_EQ(field_edit(w, f), KEY_ESC) << c.start;
    EXPECT_STREQ(f->buffer, c.want) << c.start << " " << c.keys[0];
    EXPECT_EQ(shown(0, 0, 4), c.want) << c.start << " " << c.keys[0];
    form_clear_fields(w);
  }
}

TEST_F(FormTest, MaskLiteralsArePassedOverBothWays) {
  FormField* f = field(3, 0, "__-__-__", 'D');
  form_draw_field(w, f);
  // After two digits the cursor jumps the dash; Left jumps it back.
  con.script({"0", "3", kProbe, "Left", kProbe, "9", kProbe, "1", "2", "9", "4", "Esc"});
  // The last digit leaves the field to the right by itself: Esc is not read.
  EXPECT_EQ(field_edit(w, f), KEY_RIGHT);
  EXPECT_EQ(con.keys_left(), 1u);
  EXPECT_STREQ(f->buffer, "091294");
  EXPECT_EQ(shown(3, 0, 8), "09-12-94");
  ASSERT_EQ(probes.size(), 3u);
  EXPECT_EQ(probe_col(0), 3 + 3);
  EXPECT_EQ(probe_col(1), 3 + 1);
  EXPECT_EQ(probe_col(2), 3 + 3);
}

TEST_F(FormTest, EndFindsThePlaceAfterTheLastCharacter) {
  struct Case {
    const char* start;
    int want_mask_pos;
  } cases[] = {
      {"0312", 6},    // the fifth position: the year's first digit
      {"", 0},        // blank: the first position
      {"031294", 7},  // full: the last position
      {"0 1", 4},
  };
  for (const auto& c : cases) {
    probes.clear();
    FormField* f = field(0, 0, "__-__-__", 'D', c.start);
    con.script({"End", kProbe, "Esc"});
    EXPECT_EQ(field_edit(w, f), KEY_ESC);
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probe_col(0), c.want_mask_pos) << c.start;
    form_clear_fields(w);
  }
}

TEST_F(FormTest, RightOffTheEndLeavesTheField) {
  FormField* f = field(0, 0, "__", 'A', "AB");
  con.script({"Right", "Right"});
  EXPECT_EQ(field_edit(w, f), KEY_RIGHT);
  EXPECT_FALSE(record_changed);
}

TEST_F(FormTest, InsertModeEndsWhenTheFieldIsLeftByItsLastPositionOrAnArrow) {
  // Ins, then typing the last position moves on: the next field is in overwrite mode and keeps
  // its last character. The same when Right runs off the end or Left off the start.
  struct Case {
    const char* name;
    std::vector<std::string_view> leave;  // keys after Ins that leave field 1
  } cases[] = {
      {"last position", {"wxyz"}},
      {"Right off the end", {"Right", "Right", "Right", "Right"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form_clear_fields(w);
    field(0, 0, "____", 'A');
    FormField* b = field(0, 1, "____", 'A', "ABCD");
    con.script({"Ins"});
    for (auto k : c.leave) con.script({k});
    con.script({kProbe, "q", "Esc"});
    probes.clear();
    EXPECT_EQ(form_run(w), KEY_ESC);
    EXPECT_STREQ(b->buffer, "QBCD");
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probes[0].shape, 0x0607);
    EXPECT_FALSE(insert_mode);
  }
  // Left off the start of field 2 back to field 1.
  form_clear_fields(w);
  FormField* a = field(0, 0, "____", 'A', "ABCD");
  field(0, 1, "____", 'A');
  con.script({"Tab", "Ins", "Left", kProbe, "q", "Esc"});
  probes.clear();
  EXPECT_EQ(form_run(w), KEY_ESC);
  EXPECT_STREQ(a->buffer, "QBCD");
  ASSERT_EQ(probes.size(), 1u);
  EXPECT_EQ(probes[0].shape, 0x0607);
}

TEST_F(FormTest, InsertModeShowsTheTallCursorAndEndsWithTheField) {
  FormField* a = field(0, 0, "____", 'A', "AB");
  field(0, 1, "____", 'A');
  con.script({kProbe, "Ins", kProbe, "x", "Tab", kProbe, "Ins", "Ins", kProbe, "Esc"});
  EXPECT_EQ(form_run(w), KEY_ESC);
  EXPECT_STREQ(a->buffer, "XAB ");
  ASSERT_EQ(probes.size(), 4u);
  EXPECT_EQ(probes[0].shape, 0x0607);
  EXPECT_EQ(probes[1].shape, 0x0106);
  EXPECT_EQ(probes[2].shape, 0x0607);  // Tab ended the field and insert mode with it
  EXPECT_EQ(probes[3].shape, 0x0607);
  EXPECT_FALSE(insert_mode);
}

TEST_F(FormTest, NumericFieldsTakeDigitsOnly) {
  for (int kind : {'N', 'D', 'Z'}) {
    Services::messages.clear();
    record_changed = false;
    FormField* f = field(0, 0, "___", kind);
    con.script({"1", "a", "2", "Esc"});
    EXPECT_EQ(field_edit(w, f), KEY_ESC);
    EXPECT_STREQ(f->buffer, "12 ") << char(kind);
    EXPECT_EQ(Services::messages, (std::vector<MessageCall>{{"Numbers only.", 1, 0, 0}}))
        << char(kind);
    EXPECT_TRUE(record_changed);
    form_clear_fields(w);
  }
}

TEST_F(FormTest, NumbersOnlyWithoutAMessageBoxIsTheLowBeep) {
  message_hook = nullptr;
  FormField* f = field(0, 0, "___", 'N');
  con.script({"x", "Esc"});
  EXPECT_EQ(field_edit(w, f), KEY_ESC);
  EXPECT_EQ(con.beeps(), (std::vector<BeepRecord>{{150, 100}}));
  EXPECT_STREQ(f->buffer, "   ");
}

TEST_F(FormTest, TextFieldsUpperCaseAndKeepBlankToTilde) {
  FormField* f = field(0, 0, "______", 'A');
  FormField* n = field(0, 1, "______", 'N');
  con.script({"a", "Z", " ", "~", "-", "Esc"});
  EXPECT_EQ(field_edit(w, f), KEY_ESC);
  EXPECT_STREQ(f->buffer, "AZ ~- ");
  EXPECT_EQ(con.char_at(w->x + 4, w->y + 1), '~');  // echoed as typed
  EXPECT_TRUE(con.beeps().empty());
  // A numeric field does not upper-case: 'a' is no digit either way.
  con.script({"a", "Esc"});
  EXPECT_EQ(field_edit(w, n), KEY_ESC);
  EXPECT_EQ(Services::messages.size(), 1u);
}

TEST_F(FormTest, KeysThatAreNoCharactersAreDroppedWithTheLowBeep) {
  // Control codes the form does not use, Del (127), the upper half and extended keys the
  // form passes to the field (Shift+Tab, Alt+O, Shift+F1).
  const char* keys[] = {"#1",   "#3",   "#26",  "#31",       "#127",
                        "#128", "#152", "#255", "Shift+Tab", "Shift+F1"};
  for (const char* key : keys) {
    for (int kind : {'A', 'N'}) {
      SCOPED_TRACE(std::string(key) + " in " + char(kind));
      Services::messages.clear();
      con.clear_beeps();
      FormField* f = field(0, 0, "____", kind);
      // A key alone changes nothing.
      record_changed = false;
      con.script({key, "Esc"});
      EXPECT_EQ(field_edit(w, f), KEY_ESC);
      EXPECT_FALSE(record_changed);
      // Between two characters it leaves no trace but the beep.
      con.script({"1", key, "2", "Esc"});
      EXPECT_EQ(field_edit(w, f), KEY_ESC);
      EXPECT_STREQ(f->buffer, "12  ");
      EXPECT_EQ(shown(0, 0, 4), "12  ");
      EXPECT_EQ(con.beeps(), (std::vector<BeepRecord>{{150, 100}, {150, 100}}));
      EXPECT_TRUE(Services::messages.empty());
      EXPECT_TRUE(record_changed);
      form_clear_fields(w);
    }
  }
}

TEST_F(FormTest, FieldBeingEditedIsHighlighted) {
  field(0, 0, "___", 'A', "AB");
  field(0, 1, "___", 'A', "CD");
  form_draw_fields(w);
  static std::vector<int> seen;
  static Window* win;
  static HeadlessConsole* console;
  seen.clear();
  win = w;
  console = &con;
  hot_key_handler = [] {
    seen.push_back(console->attr_at(win->x + 1, win->y + 1));
    seen.push_back(console->attr_at(win->x + 1, win->y + 2));
  };
  con.script({kProbe, "Tab", kProbe, "Esc"});
  EXPECT_EQ(form_run(w), KEY_ESC);
  EXPECT_EQ(seen, (std::vector<int>{0x30, 0x17, 0x17, 0x30}));
  EXPECT_EQ(con.attr_at(w->x + 1, w->y + 2), 0x17);  // back to normal at the end
  EXPECT_EQ(w->text_color, 0x17);
}

TEST_F(FormTest, MovingKeysGoRoundTheForm) {
  struct Case {
    const char* key;
    int want_field;  // index of the field the next letter goes to, starting in field 1
  } cases[] = {
      {"Tab", 2}, {"Enter", 2}, {"Down", 2}, {"Up", 0}, {"F1", 1},
  };
  for (const auto& c : cases) {
    FormField* f[3] = {field(0, 0, "__", 'A'), field(0, 1, "__", 'A'), field(0, 2, "__", 'A')};
    form_last_field = f[1];
    form_resume = 1;
    con.script({c.key, "q", "Esc"});
    EXPECT_EQ(form_run(w), KEY_ESC) << c.key;
    for (int i = 0; i < 3; ++i)
      EXPECT_STREQ(f[i]->buffer, i == c.want_field ? "Q " : "  ") << c.key << " field " << i;
    form_clear_fields(w);
  }
  form_resume = 0;
}

TEST_F(FormTest, MovingPastTheEndsWraps) {
  FormField* a = field(0, 0, "__", 'A');
  FormField* b = field(0, 1, "__", 'A');
  con.script({"Tab", "Tab", "1", "Up", "2", "Esc"});
  EXPECT_EQ(form_run(w), KEY_ESC);
  EXPECT_STREQ(a->buffer, "1 ");
  EXPECT_STREQ(b->buffer, "2 ");
}

TEST_F(FormTest, EndingKeysAreReturned) {
  const char* keys[] = {"Esc", "Ctrl+Enter", "F2", "F3",  "F4",   "F5",   "F6",
                        "F7",  "F8",         "F9", "F10", "PgUp", "PgDn", "Alt+F4"};
  for (const char* k : keys) {
    record_changed = false;
    FormField* a = field(0, 0, "___", 'A');
    field(0, 1, "___", 'A');
    con.script({"ab", k});
    Services::verify = false;  // no question on F9, PgUp and PgDn after typing
    EXPECT_EQ(form_run(w), headless_key_code(k)) << k;
    EXPECT_STREQ(a->buffer, "AB ") << k;
    EXPECT_EQ(form_last_field, a) << k;
    EXPECT_EQ(con.keys_left(), 0u) << k;
    form_clear_fields(w);
  }
}

TEST_F(FormTest, SkipFieldsArePassedOverInTheDirectionOfTravel) {
  FormField* a = field(0, 0, "__", 'A');
  FormField* s = field(0, 1, "__", 'A', "SK");
  FormField* c = field(0, 2, "__", 'A');
  s->skip = true;
  con.script({"Tab", "1", "Up", "2", "Esc"});
  EXPECT_EQ(form_run(w), KEY_ESC);
  EXPECT_STREQ(c->buffer, "1 ");
  EXPECT_STREQ(a->buffer, "2 ");
  EXPECT_STREQ(s->buffer, "SK");
}

TEST_F(FormTest, ResumeStartsOnTheLastFieldOfTheSameWindowOnly) {
  FormField* a = field(0, 0, "__", 'A');
  FormField* b = field(0, 1, "__", 'A');
  con.script({"Tab", "Esc"});
  EXPECT_EQ(form_run(w), KEY_ESC);
  EXPECT_EQ(form_last_field, b);

  form_resume = 1;
  con.script({"x", "Esc"});
  form_run(w);
  EXPECT_STREQ(b->buffer, "X ");

  // Another window ignores the request.
  Window* other = win_create(0, 15, 5, 20);
  win_show(other);
  char buf[3] = "  ";
  FormField* o = form_add_field(other, 0, 0, "__", buf, 'A');
  form_add_field(other, 0, 1, "__", buf, 'A');
  con.script({"y", "Esc"});
  form_run(other);
  EXPECT_EQ(form_last_field, o);
  EXPECT_STREQ(buf, "Y ");
  win_close(other);
  EXPECT_EQ(form_last_field, nullptr);  // its fields are gone
  EXPECT_STREQ(a->buffer, "  ");
}

TEST_F(FormTest, DiscardQuestionGuardsChangedRecords) {
  struct Case {
    bool changed, verify;
    int answer;
    int want, asked;
  } cases[] = {
      {true, true, 0, 3, 1},   // declined: the key is dropped, the changes kept
      {true, true, 1, 1, 1},   // agreed: the changes go
      {true, false, 0, 1, 0},  // Verify off: no question
      {false, true, 0, 1, 0},  // nothing changed: no question
  };
  for (int key : {KEY_ALT_X, KEY_F9, KEY_PGUP, KEY_PGDN}) {
    for (const auto& c : cases) {
      Services::questions.clear();
      Services::question_kinds.clear();
      record_changed = c.changed;
      Services::verify = c.verify;
      Services::confirm_answer = c.answer;
      insert_mode = true;
      EXPECT_EQ(form_exit_key(key), c.want) << key;
      EXPECT_EQ(Services::questions.size(), static_cast<std::size_t>(c.asked)) << key;
      if (c.asked) {
        EXPECT_EQ(Services::questions[0], " Discard changes to record.");
        EXPECT_EQ(Services::question_kinds[0], 0);
      }
      EXPECT_EQ(record_changed, c.want == 3) << key;
      EXPECT_EQ(insert_mode, c.want == 3) << key;
    }
  }
}

TEST_F(FormTest, ExitKeyClasses) {
  struct Case {
    int key;
    int want;
    bool clears_changed;
  } cases[] = {
      {KEY_F2, 1, true},   {KEY_F3, 1, true},          {KEY_F4, 1, true},
      {KEY_F5, 1, true},   {KEY_F6, 1, true},          {KEY_ALT_F4, 1, true},
      {KEY_TAB, 1, false}, {KEY_CTRL_ENTER, 1, false}, {KEY_ENTER, 1, false},
      {KEY_ESC, 1, false}, {KEY_F1, 1, false},         {KEY_F7, 1, false},
      {KEY_F8, 1, false},  {KEY_F10, 1, false},        {KEY_HOME, 1, false},
      {KEY_UP, 1, false},  {KEY_END, 1, false},        {KEY_DOWN, 1, false},
      {'a', 0, false},     {KEY_SHIFT_TAB, 0, false},  {KEY_LEFT, 0, false},
  };
  for (const auto& c : cases) {
    record_changed = true;
    insert_mode = true;
    pc_cursor_set_shape(0x0106);
    EXPECT_EQ(form_exit_key(c.key), c.want) << c.key;
    EXPECT_EQ(record_changed, !c.clears_changed) << c.key;
    EXPECT_EQ(insert_mode, c.want == 0) << c.key;
    EXPECT_EQ(con.cursor_shape(), c.want == 0 ? 0x0106 : 0x0607) << c.key;
  }
  record_changed = false;
  EXPECT_EQ(form_exit_key('x'), 0);
  EXPECT_TRUE(record_changed);  // an ordinary key marks the record changed
}

TEST_F(FormTest, DeclinedDiscardKeepsEditingInTheField) {
  FormField* f = field(0, 0, "____", 'A');
  Services::verify = true;
  Services::confirm_answer = 0;
  con.script({"a", "PgDn", "b", "Esc"});
  EXPECT_EQ(form_run(w), KEY_ESC);
  EXPECT_STREQ(f->buffer, "AB  ");
  EXPECT_EQ(Services::questions, (std::vector<std::string>{" Discard changes to record."}));
}

TEST_F(FormTest, AltXInAFieldAsksToQuitAndEditingGoesOn) {
  FormField* f = field(0, 0, "____", 'A');
  Services::verify = false;
  con.script({"a", "Alt+X", "b", "Esc"});
  EXPECT_EQ(field_edit(w, f), KEY_ESC);
  EXPECT_EQ(Services::quits, 1);
  EXPECT_STREQ(f->buffer, "AB  ");

  // Declining to discard the changes does not even ask to quit.
  Services::verify = true;
  Services::confirm_answer = 0;
  con.script({"c", "Alt+X", "Esc"});
  EXPECT_EQ(field_edit(w, f), KEY_ESC);
  EXPECT_EQ(Services::quits, 1);
  EXPECT_EQ(Services::questions.size(), 1u);
}

int checks = 0;
int check_answer_once = 1;  // the first call refuses, later ones agree
int refusing_check(char*) {
  ++checks;
  if (check_answer_once) {
    check_answer_once = 0;
    return 1;
  }
  return 0;
}

TEST_F(FormTest, F3LeavesOnlyAfterTheCheckAgreesAndF2SkipsIt) {
  FormField* call = field(0, 0, "______", 'A');
  field(0, 1, "___", 'A');
  call->validate_action = refusing_check;
  Services::running = true;

  checks = 0;
  check_answer_once = 1;
  con.script({"k1ab", "F3", "End", "c", "F3"});
  EXPECT_EQ(form_run(w), KEY_F3);
  EXPECT_EQ(checks, 2);
  EXPECT_STREQ(call->buffer, "K1ABC ");  // the refused F3 kept the cursor in the field
  EXPECT_EQ(form_last_field, call);

  checks = 0;
  check_answer_once = 1;
  con.script({"F2"});
  EXPECT_EQ(form_run(w), KEY_F2);
  EXPECT_EQ(checks, 0);
}

TEST_F(FormTest, ChecksRunOnlyWhileTheContestRuns) {
  FormField* call = field(0, 0, "___", 'A');
  FormField* next = field(0, 1, "___", 'A');
  call->validate_action = refusing_check;

  Services::running = false;
  checks = 0;
  check_answer_once = 1;
  con.script({"ab", "Tab", "x", "Esc"});
  EXPECT_EQ(form_run(w), KEY_ESC);
  EXPECT_EQ(checks, 0);
  EXPECT_STREQ(next->buffer, "X  ");

  // While it runs, a refusal on Tab keeps the cursor where it was; Esc is not checked.
  form_blank_fields(w);
  Services::running = true;
  checks = 0;
  check_answer_once = 1;
  con.script({"ab", "Tab", kProbe, "Esc"});
  EXPECT_EQ(form_run(w), KEY_ESC);
  EXPECT_EQ(checks, 1);
  ASSERT_EQ(probes.size(), 1u);
  EXPECT_EQ(probes[0].row, w->y + 1);  // still on the call field's row
  EXPECT_EQ(form_last_field, call);
}

TEST_F(FormTest, CtrlEnterEndsTheFormFromAnyField) {
  field(0, 0, "___", 'A');
  FormField* b = field(0, 1, "___", 'A');
  con.script({"Tab", "x", "Ctrl+Enter"});
  EXPECT_EQ(form_run(w), KEY_CTRL_ENTER);
  EXPECT_EQ(form_last_field, b);
  EXPECT_STREQ(b->buffer, "X  ");
}

TEST_F(FormTest, ABadDateKeepsTheCursorInTheDateField) {
  FormField* date = field(0, 0, "__-__-__", 'D');
  FormField* next = field(0, 1, "___", 'A');
  // 13 is no month: Tab is refused, the digits are typed over, the date then passes.
  con.script({"131294", "Home", "11", "Tab", "x", "Esc"});
  EXPECT_EQ(form_run(w), KEY_ESC);
  EXPECT_EQ(Services::messages, (std::vector<MessageCall>{{"Invalid Month (mm).", 1, 0, 0}}));
  EXPECT_STREQ(date->buffer, "111294");
  EXPECT_STREQ(next->buffer, "X  ");
}

TEST_F(FormTest, EscLeavesADateFieldUnchecked) {
  FormField* date = field(0, 0, "__-__-__", 'D');
  con.script({"99", "Esc"});
  EXPECT_EQ(field_edit(w, date), KEY_ESC);
  EXPECT_TRUE(Services::messages.empty());
  con.script({"Left"});  // any other leaving key runs the check
  EXPECT_EQ(field_edit(w, date), -1);
  EXPECT_EQ(Services::messages.size(), 1u);
  EXPECT_EQ(Services::messages[0].text, "Invalid date format.");
}

TEST_F(FormTest, DateCheckCases) {
  struct Case {
    const char* date;
    int want;
    const char* message;
  } cases[] = {
      {"022996", 0, nullptr},               // leap year
      {"022995", -1, "Invalid Day (dd)."},  // not a leap year
      {"022900", 0, nullptr},               // 00 divides by 4
      {"022800", 0, nullptr},
      {"023096", -1, "Invalid Day (dd)."},
      {"133194", -1, "Invalid Month (mm)."},
      {"003194", -1, "Invalid Month (mm)."},
      {"120094", 0, nullptr},  // day 00 passes
      {"123194", 0, nullptr},
      {"113194", -1, "Invalid Day (dd)."},  // November has 30 days
      {"043094", 0, nullptr},
      {"0431 4", -1, "Invalid date format."},  // some but not all six digits
      {"1     ", -1, "Invalid date format."},
      {"      ", 0, nullptr},  // no date at all
      {"", 0, nullptr},        // a short buffer reads as blanks
      {"0312", -1, "Invalid date format."},
  };
  for (const auto& c : cases) {
    Services::messages.clear();
    EXPECT_EQ(date_check(c.date), c.want) << "'" << c.date << "'";
    if (c.message)
      EXPECT_EQ(Services::messages, (std::vector<MessageCall>{{c.message, 1, 0, 0}}))
          << "'" << c.date << "'";
    else
      EXPECT_TRUE(Services::messages.empty()) << "'" << c.date << "'";
  }
}

TEST_F(FormTest, IsBlank) {
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank("    "));
  EXPECT_TRUE(is_blank(nullptr));
  EXPECT_FALSE(is_blank("  x "));
  EXPECT_FALSE(is_blank("\t"));
}

TEST_F(FormTest, AFormWithNothingToEditEndsAtOnce) {
  FormField* s = field(0, 0, "__", 'A');
  s->skip = true;
  EXPECT_EQ(form_run(w), KEY_ESC);
  form_clear_fields(w);
  EXPECT_EQ(form_run(w), KEY_ESC);
  EXPECT_EQ(con.keys_left(), 0u);
}

TEST_F(FormTest, ClosingTheWindowFreesItsFields) {
  // LeakSanitizer in the sanitizer build checks that the fields go with the window.
  field(0, 0, "__", 'A');
  field(0, 1, "__", 'A');
  con.script({"Esc"});
  form_run(w);
  EXPECT_NE(w->release_fields, nullptr);  // the form told the window how to free them
  win_close(w);
  w = nullptr;
  EXPECT_EQ(form_last_field, nullptr);
  EXPECT_EQ(form_last_row, 0);
}

}  // namespace
