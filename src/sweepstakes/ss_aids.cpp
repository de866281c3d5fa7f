// The aids of the Sweepstakes QSO window: the call history's columns (Check, Sect, Prec) and
// the line of the exchange as heard. A blank typed in a new contact's Call field (a call never
// holds one) leaves the call as Tab does and opens the line on the empty row under Pnts; what
// is typed there ("123 A 83 CT", in any order, corrected on the fly) is read at every key into
// Call, Numb, Prec, Chek and Sect. Enter (or Tab, an arrow) closes it and keeps what it gave, Esc
// puts the fields back as they were, and a function key closes it and acts on the form (F3
// adds the contact after the form's usual checks).
#include "sweepstakes/ss_aids.h"

#include <cstring>
#include <string>

#include "aids/exchange.h"
#include "log/entry_aids.h"
#include "log/lifecycle.h"
#include "log/log_files.h"
#include "log/qso_entry.h"
#include "screen/form.h"
#include "screen/help.h"
#include "screen/video.h"
#include "shell/message.h"
#include "shell/options.h"
#include "sweepstakes/qso_record.h"

namespace {

constexpr int kLineRow = 8;     // the QSO window's empty row under Pnts
constexpr int kLineCol = 6;     // where the fields' values start
constexpr int kLineChars = 26;  // up to the window's right edge
constexpr int kHeardLegend = 13;
constexpr const char* kLineMask = "__________________________";
static_assert(sizeof("__________________________") == kLineChars + 1);

const HistoryField kHistoryFields[] = {
    {qso.check, 2, 'N', "Check", "CK"},
    {qso.section, 3, 'A', "Sect"},
    {qso.precedence, 1, 'A', "Prec"},
};

// One field the line writes: what it held before the line opened, and whether the line's
// present text gives it a value.
struct Target {
  char* buffer;
  int width;
  std::string before;
  bool given = false;
};

Target targets[] = {
    {qso.call, 12, {}}, {qso.number_received, 4, {}}, {qso.precedence, 1, {}},
    {qso.check, 2, {}}, {qso.section, 3, {}},
};
enum { kCall, kNumber, kPrecedence, kCheck, kSection };

bool in_section_list(std::string_view word) {
  if (word.empty() || word.size() > 3) return false;
  char name[4] = {' ', ' ', ' ', '\0'};
  std::memcpy(name, word.data(), word.size());
  return find_section_cell(name, 3) >= 0;
}

std::string value_of(const Target& t) {
  return std::string(t.buffer, strnlen(t.buffer, static_cast<std::size_t>(t.width)));
}

void set_value(const Target& t, const std::string& value) {
  std::memset(t.buffer, ' ', static_cast<std::size_t>(t.width));
  std::memcpy(t.buffer, value.data(), std::min<std::size_t>(value.size(), t.width));
  t.buffer[t.width] = '\0';
}

FormField* field_of(Window* w, const char* buffer) {
  for (FormField* f = w->first_field; f; f = f->next)
    if (f->buffer == buffer) return f;
  return nullptr;
}

// Draws a field the line changed in the form's normal colour (the call's field, which has the
// cursor, stays highlighted).
void draw_target(Window* w, const Target& t) {
  FormField* f = field_of(w, t.buffer);
  if (!f) return;
  const int text = w->text_color;
  if (f != w->first_field) w->text_color = w->normal_color;
  form_draw_field(w, f);
  w->text_color = text;
}

// Gives a field the line's value, or back what it held when the line no longer gives one.
void apply(Window* w, Target& t, const std::string& heard) {
  std::string want;
  if (!heard.empty()) {
    want = heard;
    t.given = true;
  } else if (t.given) {
    want = t.before;
    t.given = false;
  } else {
    return;
  }
  const std::string old = value_of(t);
  set_value(t, want);
  if (value_of(t) != old) draw_target(w, t);
}

Window* line_window = nullptr;  // the QSO window while the line is open

void read_line(Window* /*w*/, FormField* line, int /*left*/) {
  const aids::ExchangeLists lists{prec_letters, in_section_list};
  const aids::HeardExchange h = aids::parse_heard_exchange(
      std::string_view(line->buffer, strnlen(line->buffer, kLineChars)), lists);
  Window* w = line_window;
  apply(w, targets[kCall], h.call);
  apply(w, targets[kNumber], h.number);
  apply(w, targets[kPrecedence], h.precedence);
  apply(w, targets[kCheck], h.check);
  apply(w, targets[kSection], h.section);
}

// Keys that close the line and go on to act on the form.
bool acts_on_form(int key) {
  switch (key) {
    case KEY_F2:
    case KEY_F3:
    case KEY_F4:
    case KEY_F5:
    case KEY_F6:
    case KEY_F7:
    case KEY_F8:
    case KEY_F9:
    case KEY_F10:
    case KEY_PGUP:
    case KEY_PGDN:
    case KEY_ALT_F4:
      return true;
    default:
      return false;
  }
}

// The line on the QSO window's empty row; the key the Call field goes on with (0: none).
int run_heard_line(Window* w) {
  std::uint16_t saved[34];
  const int screen_row = w->y + 1 + kLineRow;
  for (int c = 0; c < 34; ++c)
    saved[c] = vid_get_cell(video_segment, static_cast<unsigned>((screen_row * 80 + w->x + c) * 2));
  for (Target& t : targets) {
    t.before = value_of(t);
    t.given = false;
  }
  char text[kLineChars + 1];
  std::memset(text, ' ', kLineChars);
  text[kLineChars] = '\0';
  FormField line;
  line.mask = kLineMask;
  line.buffer = text;
  line.kind = 'A';
  line.row = kLineRow;
  line.col = kLineCol;
  line.edited = read_line;
  line_window = w;

  const HelpSelection help_before = help_selection();
  help_select("heard   ", 1, 1);
  draw_key_legend(kHeardLegend);
  win_print_at(w, 0, kLineRow, "Hear:");
  win_paint_attr(w, 1, kLineRow + 1, 5, attr_bright);
  const int text_color = w->text_color;
  w->text_color = w->highlight_color;
  form_draw_field(w, &line);
  int key = field_edit(w, &line);
  w->text_color = text_color;

  if (key == KEY_ESC)
    for (Target& t : targets)
      if (t.given) {
        set_value(t, t.before);
        draw_target(w, t);
      }
  for (int c = 0; c < 34; ++c)
    vid_put_cell(video_segment, static_cast<unsigned>((screen_row * 80 + w->x + c) * 2), saved[c]);
  help_restore(help_before);
  draw_entry_legend();
  line_window = nullptr;
  if (acts_on_form(key)) return key;  // F3 stores only what was typed, heard or seen filled
  // A call heard in place of the one typed takes its history for the fields still empty.
  if (targets[kCall].given && value_of(targets[kCall]) != targets[kCall].before)
    fill_from_history();
  return 0;
}

// The blank in the Call field of a new contact: the call is left as with Tab (its history, its
// duplicate check), then the line opens unless the check brought an earlier contact into the
// form. While a stored contact is corrected the blank is an ordinary character.
int heard_key(Window* w, FormField* f, int key) {
  if (key != ' ' || !new_entry) return key;
  hide_partial_list();
  const int was_new = new_entry;
  fill_from_history();
  if (contest_running && f->validate_action) f->validate_action(f->buffer);
  if (was_new && !new_entry) return 0;
  return run_heard_line(w);
}

}  // namespace

const EntryAids ss_entry_aids = {
    .call = qso.call,
    .band = nullptr,
    .history_fields = kHistoryFields,
    .history_field_count = sizeof kHistoryFields / sizeof kHistoryFields[0],
    .other_count = nullptr,
    .other_calls = nullptr,
    .other_rows = nullptr,
    .call_key = heard_key,
    .partial_legend = 12,
};
