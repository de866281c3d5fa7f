// Forms of masked input fields: drawing from mask and buffer, the one-field editor with its
// key bindings, the classification of keys that end editing, the form loop with skip fields
// and field checks, and the MMDDYY date check.
#include "screen/form.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/console.h"
#include "screen/video.h"

bool insert_mode = false;
bool record_changed = false;
int form_resume = 0;
FormField* form_last_field = nullptr;
int form_last_col = 0;
int form_last_row = 0;

namespace {

constexpr std::uint16_t kCursorOverwrite = 0x0607;
constexpr std::uint16_t kCursorInsert = 0x0106;

void set_insert_mode(bool on) {
  insert_mode = on;
  cursor_shape(on ? kCursorInsert : kCursorOverwrite);
}

// The message box with the low beep; the beep alone when no message box is installed.
void error_message(const char* text) {
  if (message_hook)
    message_hook(text, 1, 0, 0);
  else
    pc_beep(150, 100);
}

bool contest_running() {
  return contest_running_hook && contest_running_hook();
}

int upper_ascii(int key) {
  return (key >= 'a' && key <= 'z') ? key - 'a' + 'A' : key;
}

// A character a field stores: printable ASCII, blank to tilde.
bool is_printable(int key) {
  return key >= 32 && key <= 126;
}

bool is_digit(int key) {
  return key >= '0' && key <= '9';
}

// Mask positions of the input places of a field, in order.
std::vector<int> input_positions(const FormField* f) {
  std::vector<int> pos;
  if (f->mask)
    for (int i = 0; f->mask[i]; ++i)
      if (f->mask[i] == '_') pos.push_back(i);
  return pos;
}

// Draws the field's mask from mask position `from` on, buffer position `index` first.
void draw_from(Window* w, const FormField* f, int from, int index) {
  if (!f->mask) return;
  win_goto(w, f->col + from, f->row);
  bool ended = !f->buffer;  // a short buffer shows blanks, never read past its end
  for (const char* m = f->mask + from; *m; ++m) {
    if (*m != '_') {
      win_putc(w, static_cast<unsigned char>(*m));
      continue;
    }
    char ch = ' ';
    if (!ended) {
      ch = f->buffer[index++];
      if (ch == '\0') {
        ended = true;
        ch = ' ';
      }
    }
    win_putc(w, static_cast<unsigned char>(ch));
  }
}

// Value of two characters read as a number (digits up to the first other character).
int two_digits(const char* s) {
  int v = 0;
  for (int i = 0; i < 2 && is_digit(static_cast<unsigned char>(s[i])); ++i) v = v * 10 + s[i] - '0';
  return v;
}

bool field_in_window(const Window* w, const FormField* target) {
  for (const FormField* f = w->first_field; f; f = f->next)
    if (f == target) return true;
  return false;
}

// Keys after which the field's check is not run.
bool skips_validation(int key) {
  switch (key) {
    case KEY_ESC:
    case KEY_F2:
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

}  // namespace

FormField* form_add_field(Window* w, int col, int row, const char* mask, char* buffer, int kind) {
  if (!w) return nullptr;
  FormField* f = new (std::nothrow) FormField;
  if (!f) return nullptr;
  f->mask = mask;
  f->buffer = buffer;
  f->kind = kind;
  f->col = col;
  f->row = row;
  f->prev = w->last_field;
  w->release_fields = form_clear_fields;
  if (w->last_field)
    w->last_field->next = f;
  else
    w->first_field = f;
  w->last_field = f;
  return f;
}

void form_clear_fields(Window* w) {
  if (!w) return;
  FormField* f = w->first_field;
  while (f) {
    FormField* next = f->next;
    if (f == form_last_field) form_last_field = nullptr;  // its column and row stay readable
    delete f;
    f = next;
  }
  w->first_field = w->last_field = nullptr;
}

void form_draw_field(Window* w, FormField* f) {
  if (!w || !f) return;
  draw_from(w, f, 0, 0);
}

void form_draw_fields(Window* w) {
  if (!w) return;
  for (FormField* f = w->first_field; f; f = f->next) form_draw_field(w, f);
}

void form_blank_fields(Window* w) {
  if (!w) return;
  for (FormField* f = w->first_field; f; f = f->next) {
    if (!f->mask || !f->buffer) continue;
    int n = 0;
    for (const char* m = f->mask; *m; ++m)
      if (*m == '_') f->buffer[n++] = ' ';
  }
  form_draw_fields(w);
}

int form_exit_key(int key) {
  switch (key) {
    case KEY_F2:
    case KEY_F3:
    case KEY_F4:
    case KEY_F5:
    case KEY_F6:
    case KEY_ALT_F4:
      record_changed = false;
      set_insert_mode(false);
      return 1;
    case KEY_TAB:
    case KEY_CTRL_ENTER:
    case KEY_ENTER:
    case KEY_ESC:
    case KEY_F1:
    case KEY_F7:
    case KEY_F8:
    case KEY_F10:
    case KEY_HOME:
    case KEY_UP:
    case KEY_END:
    case KEY_DOWN:
      set_insert_mode(false);
      return 1;
    case KEY_ALT_X:
    case KEY_F9:
    case KEY_PGUP:
    case KEY_PGDN:
      // Without a question box installed nothing can ask: the changes are let go.
      if (record_changed && verify_hook && verify_hook() && confirm_hook &&
          !confirm_hook(" Discard changes to record.", 0))
        return 3;
      set_insert_mode(false);
      record_changed = false;
      return 1;
    default:
      record_changed = true;
      return 0;
  }
}

int field_edit(Window* w, FormField* f) {
  if (!w || !f) return KEY_ESC;
  const std::vector<int> pos = input_positions(f);
  const int n = static_cast<int>(pos.size());
  char* buf = f->buffer;
  int b = 0;  // buffer position; pos[b] is its place in the mask
  int result = 0;
  bool replacing = f->replace_on_typing;  // until the first key that edits in place

  auto redraw_rest = [&] {
    if (b < n) draw_from(w, f, pos[b], b);
  };

  for (bool left = false; !left;) {
    win_goto(w, f->col + (b < n ? pos[b] : 0), f->row);
    int key = get_key();
    if (f->kind == 'A') key = upper_ascii(key);
    const bool replace_now = replacing;
    replacing = false;  // only the first key read in the field can replace
    switch (key) {
      case KEY_LEFT:
        if (b == 0) {
          result = KEY_LEFT;
          left = true;
        } else {
          --b;
        }
        break;
      case KEY_BACKSPACE:
      case KEY_DEL:
        if (key == KEY_BACKSPACE) {
          if (b == 0) break;
          --b;
        }
        record_changed = true;
        if (buf && b < n) {
          for (int i = b; i + 1 < n; ++i) buf[i] = buf[i + 1];
          buf[n - 1] = ' ';
          redraw_rest();
        }
        break;
      case KEY_RIGHT:
        if (++b >= n) {
          result = KEY_RIGHT;
          left = true;
        }
        break;
      case KEY_HOME:
        b = 0;
        break;
      case KEY_END: {
        int last = -1;
        for (int i = 0; buf && i < n; ++i)
          if (buf[i] != ' ') last = i;
        b = last < 0 ? 0 : (last == n - 1 ? n - 1 : last + 1);
        break;
      }
      case KEY_INS:
        set_insert_mode(!insert_mode);
        break;
      case KEY_ALT_X:
        if (form_exit_key(KEY_ALT_X) != 3 && quit_hook) quit_hook();
        break;
      default: {
        const bool was_changed = record_changed;
        int kind = form_exit_key(key);
        if (kind == 3) break;
        if (kind == 1) {
          result = key;
          left = true;
          break;
        }
        if (!is_printable(key)) {
          // Control codes, Del and extended keys are no characters of a field.
          record_changed = was_changed;
          pc_beep(150, 100);
          break;
        }
        if (f->kind != 'A' && f->kind != 'T' && !is_digit(key)) {
          error_message("Numbers only.");
          break;
        }
        if (!buf || b >= n) break;
        if (replace_now) {
          for (int i = b + 1; i < n; ++i) buf[i] = ' ';
          redraw_rest();
          win_goto(w, f->col + pos[b], f->row);
        }
        if (insert_mode) {
          for (int i = n - 1; i > b; --i) buf[i] = buf[i - 1];
          redraw_rest();
          win_goto(w, f->col + pos[b], f->row);
        }
        buf[b] = static_cast<char>(key);
        win_putc(w, key);
        if (++b >= n) {
          result = KEY_RIGHT;
          left = true;
        }
        break;
      }
    }
  }

  // Insert mode never outlives the field, whichever key left it.
  set_insert_mode(false);
  if (f->kind == 'D' && result != KEY_ESC && buf && date_check(buf) != 0) result = -1;
  return result;
}

int form_run(Window* w) {
  set_insert_mode(false);
  if (!w) return KEY_ESC;
  bool editable = false;
  for (FormField* f = w->first_field; f; f = f->next) editable |= !f->skip;
  if (!editable) return KEY_ESC;  // nothing to edit: the form ends as if left

  FormField* cur = w->first_field;
  if (form_resume == 1 && form_last_field && field_in_window(w, form_last_field))
    cur = form_last_field;
  // A run that starts on a display-only field passes over it forwards.
  int key = cur->skip ? KEY_TAB : 0;

  for (bool done = false; !done;) {
    win_goto(w, cur->col, cur->row);
    if (!cur->skip) {
      w->text_color = w->highlight_color;
      form_draw_field(w, cur);
      key = field_edit(w, cur);
      if (contest_running()) {
        w->text_color = w->normal_color;
        if (!skips_validation(key) && cur->validate_action &&
            cur->validate_action(cur->buffer) != 0)
          continue;
      }
    }
    w->text_color = w->normal_color;
    form_draw_field(w, cur);

    switch (key) {
      case KEY_TAB:
      case KEY_ENTER:
      case KEY_RIGHT:
      case KEY_DOWN:
        cur = cur->next ? cur->next : w->first_field;
        break;
      case KEY_UP:
      case KEY_LEFT:
        cur = cur->prev ? cur->prev : w->last_field;
        break;
      case KEY_F1:
        break;
      default:
        if (form_exit_key(key) != 0) done = true;
        break;
    }
  }
  form_last_field = cur;
  form_last_col = cur->col;
  form_last_row = cur->row;
  return key;
}

int date_check(const char* buffer) {
  if (!buffer) return 0;
  char d[6];
  int filled = 0;
  bool ended = false;
  for (int i = 0; i < 6; ++i) {
    if (!ended && buffer[i] == '\0') ended = true;
    d[i] = ended ? ' ' : buffer[i];
    if (d[i] != ' ') ++filled;
  }
  if (filled == 0) return 0;
  if (filled != 6) {
    error_message("Invalid date format.");
    return -1;
  }
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int year = two_digits(d + 4);
  int month = two_digits(d);
  int day = two_digits(d + 2);
  if (month == 0 || month > 12) {
    error_message("Invalid Month (mm).");
    return -1;
  }
  int length = kDays[month - 1];
  if (month == 2 && year % 4 == 0) length = 29;
  if (day > length) {
    error_message("Invalid Day (dd).");
    return -1;
  }
  return 0;
}

bool is_blank(const char* s) {
  if (!s) return true;
  for (; *s; ++s)
    if (*s != ' ') return false;
  return true;
}
