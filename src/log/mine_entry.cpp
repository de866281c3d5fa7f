// The mine entry screen and F8 of QSO entry. The form edits the mine variables themselves,
// which the QSO window shows in its Mine column and the printouts use; the mine file's
// current record is the entry shown and stays current after the screen is closed.
#include "log/mine_entry.h"

#include <cstring>

#include "log/contest.h"
#include "log/log_files.h"
#include "log/qso_entry.h"
#include "screen/form.h"
#include "screen/help.h"
#include "screen/video.h"
#include "shell/file_error.h"
#include "shell/message.h"
#include "shell/options.h"

namespace {

constexpr int kHiddenRow = 26;
constexpr int kTitleAttr = 0x1E;  // yellow on blue
constexpr int kNoBeep = 2;
constexpr int kHighBeepOnly = -2;
constexpr int kLowBeepOnly = -1;
constexpr int kLowBeep = 0;

void say(const char* text) {
  show_message(text, 0, kNoBeep, kMessageShow);
}

// Reads the mine file's current record into the variables and shows it in the form.
void show_mine(Window* w) {
  kf_read(&mine_file, current_contest->files.mine_table);
  form_draw_fields(w);
}

// Steps to the neighbouring entry; at the end of the file a beep and a step back, so that
// the entry shown stays current.
void page(Window* w, int toward, int back, int beep) {
  if (kf_step(&mine_file, 1, toward) != 0) {
    show_message(nullptr, 0, beep, kMessageShow);
    kf_step(&mine_file, 1, back);
  }
  show_mine(w);
}

Window* open_mine_window(const MineScreen& m) {
  Window* w = win_create(m.col, m.row, m.height, m.width);
  if (!w) return nullptr;
  win_set_color(w, kSlotAll, 1, 7, 8);
  win_set_color(w, kSlotHighlight, scheme_background, scheme_foreground, scheme_extra);
  win_set_title(w, m.title);
  win_show(w);
  // The title's letters, after its leading blank.
  const int inner = w->width - 2;
  const int length = static_cast<int>(std::strlen(m.title));
  if (length > 1)
    win_paint_attr(w, (length <= inner ? (inner - length) / 2 : 0) + 2, 0, length - 1, kTitleAttr);
  form_clear_fields(w);
  for (int i = 0; i < m.field_count; ++i) {
    const MineField& f = m.fields[i];
    form_add_field(w, f.col, f.row, f.mask, f.buffer, f.kind);
  }
  form_blank_fields(w);
  win_print_at(w, 1, 1, m.labels);
  return w;
}

}  // namespace

void mine_entry_screen(int, int) {
  const Contest& r = *current_contest;
  if (!r.mine_screen) return;
  const MineScreen& m = *r.mine_screen;
  draw_key_legend(5);
  help_select("ours    ", 14, 4);
  Window* w = open_mine_window(m);
  if (!w) return;
  kf_step(&mine_file, 1, KF_STEP_FIRST);
  show_mine(w);     // blank when there is no entry yet
  form_resume = 2;  // every run of the form starts at the first field

  for (bool done = false; !done;) {
    switch (form_run(w)) {
      case KEY_F2: {
        // On a failure the form stays filled in for another try.
        const int result = kf_add(&mine_file, r.files.mine_table);
        if (result == 0) {
          say(m.added);
          mine_exists = 0;
        } else {
          show_file_error(r.files.mine_name, result, "The entry was NOT saved.");
        }
        break;
      }
      case KEY_F4: {
        const int result = kf_rewrite(&mine_file, r.files.mine_table);
        if (result == 0)
          say(m.saved);
        else if (result == KF_NO_CURRENT)
          say(m.no_entry);
        else
          show_file_error(r.files.mine_name, result, "The change was NOT saved.");
        break;
      }
      case KEY_F6: {
        const int result = kf_delete(&mine_file, r.files.mine_table);
        if (result == 0) {
          form_blank_fields(w);
          say(m.erased);
        } else {
          show_file_error(r.files.mine_name, result, "The entry was NOT erased.");
        }
        break;
      }
      case KEY_F9:
        form_blank_fields(w);
        break;
      case KEY_PGUP:
        page(w, KF_STEP_PREV, KF_STEP_NEXT, kHighBeepOnly);
        break;
      case KEY_PGDN:
        page(w, KF_STEP_NEXT, KF_STEP_PREV, kLowBeepOnly);
        break;
      case KEY_ESC:
        done = true;
        break;
      default:
        break;
    }
  }
  win_close(w);
  form_resume = 0;
  // The QSO window's Mine column shows what the form left in the variables.
  redraw_entry_fields();
  cursor_goto(0, kHiddenRow);
}

void next_mine_entry() {
  const Contest& r = *current_contest;
  if (mine_exists != 0) {
    show_message(r.mine_screen ? r.mine_screen->setup_first : nullptr, 0, kLowBeep, kMessageShow);
    return;
  }
  if (kf_step(&mine_file, 1, KF_STEP_NEXT) != 0 && kf_step(&mine_file, 1, KF_STEP_FIRST) != 0) {
    show_error_code(5);
    return;
  }
  if (r.entry.show_figures) r.entry.show_figures();
  kf_read(&mine_file, r.files.mine_table);
  redraw_entry_fields();  // the new entry shows in the Mine column at once
}
