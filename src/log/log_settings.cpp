// The colour rebuild of the working windows and the date and time change of the shown
// contact. The change itself is the log's stamped change: the dialogue only sets the
// process-local clock to the moment typed while it runs, with the companion program told
// before and after, and puts the clock back to the real time.
#include "log/log_settings.h"

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "log/contact_flow.h"
#include "log/contest.h"
#include "log/lifecycle.h"
#include "log/qso_entry.h"
#include "platform/console.h"
#include "screen/form.h"
#include "screen/help.h"
#include "screen/notepad.h"
#include "screen/video.h"
#include "shell/message.h"
#include "shell/settings.h"
#include "shell/startup.h"

namespace {

char date_entry[7];  // MMDDYY, kept between calls of one run
char time_entry[5];  // HHMM
bool entries_blanked = false;

int digit(char c) {
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

int two_digits(const char* p) {
  return digit(p[0]) * 10 + digit(p[1]);
}

// Shows a refusal in the error box with the low beep; the next form run resumes in the field.
void refuse(const char* text) {
  show_message(text, kMessageError, 0, kMessageShow);
  form_resume = 1;
}

}  // namespace

void rebuild_main_screen() {
  const EntryScreen& r = current_contest->entry;
  // What the form shows survives the rebuild, which blanks the fields.
  std::vector<std::string> kept;
  for (int i = 0; i < r.field_count; ++i) {
    const char* b = r.fields[i].buffer;
    kept.emplace_back(b, std::strlen(r.fields[i].mask));
  }
  // Last opened, first closed: the notepad, the sections worked, the QSO window.
  notepad_close_window();
  win_close(sections_window);
  win_close(qso_window);
  sections_window = qso_window = nullptr;
  build_main_screen();
  for (int i = 0; i < r.field_count; ++i)
    std::memcpy(r.fields[i].buffer, kept[static_cast<std::size_t>(i)].data(),
                kept[static_cast<std::size_t>(i)].size());
  redraw_entry_fields();
  draw_order_pointer();
}

void date_time_moment(const char* date, const char* time, std::tm* out) {
  std::tm t{};
  const int year = two_digits(date + 4);
  t.tm_year = year >= 80 ? year : 100 + year;
  t.tm_mon = two_digits(date) - 1;
  t.tm_mday = two_digits(date + 2);
  t.tm_hour = two_digits(time);
  t.tm_min = two_digits(time + 2);
  t.tm_sec = 1;
  t.tm_isdst = 0;
  *out = t;
}

void change_date_time() {
  const EntryScreen& r = current_contest->entry;
  if (r.field_count < 1 || r.fields[0].buffer[0] == ' ' || r.fields[0].buffer[0] == '\0') {
    show_message("CALL sign is needed.", 0, 0, kMessageShow);
    return;
  }
  help_select("date2   ", 1, 7);
  draw_key_legend(4);
  Window* w = dialogue_window(30, 8, 8, 24, " Change Date/Time ", 4, 16);
  if (!w) return;
  win_goto(w, 0, 0);
  win_printf(w, "\n  Date:\n\t    MM-DD-YY\n  Time:\n\t    HH:MM");
  form_clear_fields(w);
  form_add_field(w, 8, 1, "__-__-__", date_entry, 'D');
  form_add_field(w, 8, 3, "__:__", time_entry, 'Z');
  if (!entries_blanked) {
    form_blank_fields(w);
    entries_blanked = true;
  }
  form_draw_fields(w);
  form_resume = 0;

  for (;;) {
    const int key = form_run(w);
    if (key == KEY_ESC) break;
    if (is_blank(date_entry)) {
      refuse("Date is required.");
      continue;
    }
    if (is_blank(time_entry)) {
      refuse("Time is required.");
      continue;
    }
    if (two_digits(time_entry) > 24 || two_digits(time_entry + 2) > 60) {
      refuse("Invalid time format.");
      continue;
    }
    if (key != KEY_F2) continue;

    win_close(w);
    std::tm moment;
    date_time_moment(date_entry, time_entry, &moment);
    // The time up to the change counts; the clock's two jumps do not.
    add_operating_time();
    run_outside_program(0);
    const std::time_t before = pc_time();
    pc_set_time(moment);
    change_stamped_qso();
    pc_shift_time(static_cast<std::int64_t>(before) + 2 - pc_time());
    run_outside_program(1);
    help_select("qso     ", 1, 1);
    return;
  }
  win_close(w);
  help_select("qso     ", 1, 1);
}
