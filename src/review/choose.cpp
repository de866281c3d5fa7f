// Choose QSOs. The field list stays open while the operator prints one selection after
// another; each pass fills the chosen field's selection buffer from the contact in the form,
// lets him edit it in the search-characters window, and prints the matching contacts in order
// of entry with the log sheet's header and lines: to the printer (F2) or to the results file
// (F3), which is created anew for every print. Esc in the list brings the contact shown
// before (or the last one printed) back into the form.
#include "review/choose.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "log/contest.h"
#include "log/log_files.h"
#include "log/qso_entry.h"
#include "log/record_shadow.h"
#include "log/shown_contact.h"
#include "platform/console.h"
#include "platform/printer.h"
#include "review/browse.h"
#include "review/export.h"
#include "review/print.h"
#include "screen/form.h"
#include "screen/help.h"
#include "screen/hooks.h"
#include "screen/video.h"
#include "screen/window.h"
#include "shell/message.h"

namespace {

constexpr int kHiddenRow = 26;
constexpr int kActiveTitle = 0x1E;    // yellow on blue
constexpr int kInactiveTitle = 0x1F;  // bright white on blue
constexpr int kSelectionBytes = 16;   // largest mask width and its terminator
constexpr int kNoBeep = 2;

const char kListTitle[] = " Choose QSOs ";
const char kSearchTitle[] = " Search Characters ";
const char kUnderscores[] = "_______________";

// The selection bar over the field list: the line chosen with Enter, 0 for Esc. Up and Down
// wrap around; Alt+X asks to quit; F2, F4 and F6 start the selection again on line 1.
int select_field(Window* w) {
  const int last = w->cur_row + 1;
  w->sel_row = 1;
  for (;;) {
    win_paint_row(w, w->highlight_color);
    const int key = get_key();
    win_paint_row(w, w->text_color);
    switch (key) {
      case KEY_ENTER:
        return w->sel_row;
      case KEY_ESC:
        return 0;
      case KEY_UP:
        w->sel_row = w->sel_row <= 1 ? last : w->sel_row - 1;
        break;
      case KEY_DOWN:
        w->sel_row = w->sel_row >= last ? 1 : w->sel_row + 1;
        break;
      case KEY_ALT_X:
        if (quit_hook) quit_hook();
        break;
      case KEY_F2:
      case KEY_F4:
      case KEY_F6:
        w->sel_row = 1;
        break;
      default:
        break;
    }
  }
}

Window* open_field_list(const PrintRules& r) {
  Window* w = win_create(25, 3, r.choose_list_height, 17);
  if (!w) return nullptr;
  win_set_title(w, kListTitle);
  win_set_color(w, kSlotAll, 1, 7, 8);
  win_set_color(w, kSlotHighlight, 7, 0, 0);
  draw_key_legend(6);
  win_show(w);
  win_paint_attr(w, 2, 0, 12, kActiveTitle);
  for (int i = 0; i < r.choose_count; ++i)
    win_printf(w, i + 1 < r.choose_count ? "  %s\n" : "  %s", r.choose_fields[i].label);
  return w;
}

// Prints the contacts of the log whose field matches the typed text; the count printed.
int print_matching(const ChooseField& field, const char* typed, bool* stopped) {
  char pattern[kSelectionBytes];
  bool whole_text = false;
  choose_pattern(typed, field.whole, pattern, sizeof pattern, &whole_text);
  int count = 0;
  *stopped = false;
  print_item(0);
  const PrintRules& r = *current_contest->print;
  for (int step = kf_step(&log_file, r.log_key, KF_STEP_FIRST); step == 0;
       step = kf_step(&log_file, r.log_key, KF_STEP_NEXT)) {
    if (kf_read(&log_file, current_contest->files.qso_table) != 0)
      continue;  // unreadable: passed over
    if (choose_matches(field.field, field.taken, pattern, whole_text)) {
      print_item(1);
      ++count;
    }
    if (pc_key_waiting() && get_key() == KEY_ESC) {
      *stopped = true;
      break;
    }
  }
  return count;
}

// One selection: the search characters edited, then the print. Returns when it is done or
// the operator left with Esc.
void print_chosen(Window* search, const ChooseField& field, char* buffer) {
  const PrintRules& r = *current_contest->print;
  form_resume = 0;
  if (r.first_worked_marks) std::memset(r.first_worked_marks, '0', kSectionMarks);
  for (;;) {
    const int key = form_run(search);
    if (key == KEY_ESC) {
      win_close(search);
      draw_key_legend(6);
      return;
    }
    if (key == KEY_F2) break;
    if (key == KEY_F3) {
      if (print_open_file(r.choose_file)) break;
      win_close(search);
      show_message(r.choose_file_error, kMessageError, 1, kMessageShow);
      draw_key_legend(6);
      return;
    }
    show_message(nullptr, 0, -1, kMessageShow);  // the low beep alone; editing goes on
    form_resume = 1;
  }
  char typed[kSelectionBytes];
  std::snprintf(typed, sizeof typed, "%s", buffer);
  win_close(search);

  const bool to_file = print_goes_to_file();
  if (wait_printer_ready() == 27 || print_start_dialog() != 0) {
    pc_printer_close();
    return;
  }
  bool stopped = false;
  const int count = print_matching(field, typed, &stopped);
  bool written = true;
  if (to_file)
    written = print_close_file();
  else
    print_end_job();
  print_close_progress();
  if (stopped) show_message("Printer STOPPED - Esc key.", 0, kNoBeep, kMessageShow);
  if (!written) {
    show_message(r.choose_file_error, kMessageError, 1, kMessageShow);
  } else if (count == 0) {
    show_message("No matching QSOs found.", 0, 0, kMessageShow);
  } else {
    char text[kPromptBytes];
    std::snprintf(text, sizeof text, "QSOs Printed: %i", count);
    show_message(text, 0, kNoBeep, kMessageShow);
  }
  print_finished();
}

}  // namespace

void choose_pattern(const char* typed, bool keep_blank, char* pattern, int size, bool* whole_text) {
  std::snprintf(pattern, static_cast<std::size_t>(size), "%s", typed);
  char* blank = std::strchr(pattern, ' ');
  *whole_text = blank == nullptr;
  if (blank) blank[keep_blank ? 1 : 0] = '\0';
}

bool choose_matches(const char* field, int taken, const char* pattern, bool whole_text) {
  const std::size_t n = std::strlen(pattern);
  std::size_t length = 0;
  while (length < static_cast<std::size_t>(taken) && field[length] != '\0') ++length;
  if (n > length || (whole_text && n != length)) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(field[i])) !=
        std::toupper(static_cast<unsigned char>(pattern[i])))
      return false;
  return true;
}

namespace {
void choose_and_print() {
  const PrintRules& r = *current_contest->print;
  Window* list = nullptr;
  char buffers[kSelectionBytes * 8] = {};
  for (;;) {
    help_select("2prt    ", 35, 4);
    if (!list) list = open_field_list(r);
    if (!list) return;
    Window* search = win_create(20, 9, 5, 29);
    if (!search) break;
    win_set_title(search, kSearchTitle);
    win_set_color(search, kSlotAll, 1, 7, 8);
    win_set_color(search, kSlotHighlight, 7, 0, 0);

    const int line = select_field(list);
    if (line < 1 || line > r.choose_count) {
      win_close(search);
      break;
    }
    const ChooseField& field = r.choose_fields[line - 1];
    win_show(search);
    win_paint_attr(search, 6, 0, 17, kActiveTitle);
    win_paint_attr(list, 2, 0, 12, kInactiveTitle);

    // The selection buffer starts with the contact's value, blank after it.
    const int width = field.width < kSelectionBytes ? field.width : kSelectionBytes - 1;
    char* buffer = buffers + kSelectionBytes * ((line - 1) % 8);
    std::memset(buffer, ' ', static_cast<std::size_t>(width));
    buffer[width] = '\0';
    for (int i = 0; i < field.taken && i < width && field.field[i] != '\0'; ++i)
      buffer[i] = field.field[i];
    form_add_field(search, field.input_col, 1, kUnderscores + (15 - width), buffer, 'A');
    form_draw_fields(search);
    win_goto(search, 1, 1);
    win_printf(search, " %s:", field.label);

    help_select("1prt    ", 45, 8);
    draw_key_legend(3);
    {
      // The next search starts again from the value in the form, not the last one printed.
      const RecordKept form(current_contest->files.qso_table);
      print_chosen(search, field, buffer);
    }

    draw_key_legend(6);
    win_paint_attr(list, 2, 0, 12, kActiveTitle);
    cursor_goto(0, kHiddenRow);
  }
  if (list) win_close(list);
}
}  // namespace

void choose_qsos(int, int) {
  if (!current_contest || !current_contest->print) return;
  // The form shows afterwards the contact it showed before (or the new contact as typed).
  const ShownContactKept shown;
  choose_and_print();
}
