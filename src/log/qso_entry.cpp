// The main screen of the contest log. The form, its labels and the routines behind the keys
// come from the running contest's table (current_contest); this module builds the windows and shows
// the log's records in the form.
#include "log/qso_entry.h"

#include <cstring>

#include "log/contest.h"
#include "log/entry_state.h"
#include "log/log_files.h"
#include "log/rate_lines.h"
#include "log/section_marks.h"
#include "platform/console.h"
#include "recfile/keyfile.h"
#include "screen/form.h"
#include "screen/notepad.h"
#include "screen/video.h"
#include "shell/message.h"
#include "shell/options.h"
#include "shell/startup.h"

namespace {

constexpr int kHiddenRow = 26;
constexpr const char* kSectionsTitle = " Sections Worked ";

// Column (from the border) where a window's centred title starts.
int title_column(const Window* w, const char* title) {
  const int inner = w->width - 2;
  const int length = static_cast<int>(std::strlen(title));
  return (length <= inner ? (inner - length) / 2 : 0) + 1;
}

void call(void (*routine)()) {
  if (routine) routine();
}

}  // namespace

void set_scheme_colours(Window* w) {
  win_set_color(w, kSlotAll, scheme_background, scheme_foreground, scheme_extra);
  win_set_color(w, kSlotHighlight, scheme_foreground, scheme_background,
                scheme_background != 0 ? 8 : 0);
}

void paint_entry_title(int attr) {
  if (!qso_window) return;
  const char* title = current_contest->entry.window_title;
  win_paint_attr(qso_window, title_column(qso_window, title), 0,
                 static_cast<int>(std::strlen(title)), attr);
}

void paint_sections_title(int cells, int attr) {
  if (!sections_window) return;
  // The cells start on the title's first letter, after its leading blank.
  win_paint_attr(sections_window, title_column(sections_window, kSectionsTitle) + 1, 0, cells,
                 attr);
}

void low_beep() {
  show_message(nullptr, 0, -1, kMessageShow);
}

void draw_entry_legend() {
  draw_key_legend(contest_running ? 7 : 1);
}

void build_main_screen() {
  const EntryScreen& r = current_contest->entry;
  derive_attributes();

  // The QSO window and its form.
  qso_window = win_create(0, 2, 22, 34);
  form_clear_fields(qso_window);
  for (int i = 0; i < r.field_count; ++i) {
    const EntryField& e = r.fields[i];
    FormField* f = form_add_field(qso_window, e.col, e.row, e.mask, e.buffer, e.kind);
    if (!f) continue;
    f->skip = e.skip;
    f->replace_on_typing = e.carried;
    f->validate_action = i == 0 ? r.call_leave : e.leave;
  }
  form_blank_fields(qso_window);
  // The form starts as a new entry does after F9 (band and frequency of the last contact).
  call(r.clear_entry);
  set_scheme_colours(qso_window);
  win_set_title(qso_window, r.window_title);
  win_set_border(qso_window, kBorderBlank);
  win_show(qso_window);
  if (r.write_labels) r.write_labels(qso_window);
  for (int row = 2; row <= 11; ++row) win_paint_attr(qso_window, 1, row, 32, attr_bright);
  for (int row = 12; row <= 20; ++row) win_paint_attr(qso_window, 1, row, 12, attr_dim);
  kf_read(&mine_file, current_contest->files.mine_table);

  // The sections-worked window shows section.dat, one row per line of the grid.
  const SectionGrid grid = section_grid();
  sections_window = win_create(34, 2, grid.lines + 2, grid.cols + 2);
  set_scheme_colours(sections_window);
  win_set_title(sections_window, kSectionsTitle);
  win_set_border(sections_window, kBorderSingle);
  win_show(sections_window);
  load_sections(sections_window);
  if (contest_running) {
    paint_sections_title(15, attr_bright);
    rebuild_sections();
    win_paint_attr(qso_window, 14, 20, 9, attr_bright);
  }

  // The notepad's window, showing its text.
  open_notepad(notepad_look());
  win_paint_attr(sections_window, 1, 1, grid.cols, attr_bright);

  call(r.load_data_files);
  // The number of the next contact is shown from the start, so that a contact logged before
  // the contest is started carries its number too.
  call(r.show_figures);
  form_draw_fields(qso_window);
  // The rates from the log as it is now.
  rate_book_rebuild();
  draw_rate_line();
  cursor_goto(0, kHiddenRow);
}

void entry_resume_at(const char* buffer) {
  if (!qso_window) return;
  for (FormField* f = qso_window->first_field; f; f = f->next) {
    if (f->buffer != buffer) continue;
    form_last_field = f;
    form_last_col = f->col;
    form_last_row = f->row;
    return;
  }
}

void draw_order_pointer() {
  const int* rows = current_contest->entry.pointer_rows;
  // Blanks first (keeping the border's colour), then the triangle on the row of the order.
  for (int i = 1; i < 5; ++i) {
    if (rows[i] <= 0) continue;
    const unsigned offset = static_cast<unsigned>(rows[i] * 160);
    const std::uint16_t cell = vid_get_cell(video_segment, offset);
    vid_put_cell(video_segment, offset, static_cast<std::uint16_t>((cell & 0xFF00) | ' '));
  }
  if (browse_order >= 1 && browse_order < 5 && rows[browse_order] > 0) {
    cursor_goto(0, rows[browse_order]);
    vid_put_cell(video_segment, static_cast<unsigned>(rows[browse_order] * 160),
                 static_cast<std::uint16_t>(0x10 | (attr_bright << 8)));
  }
  cursor_goto(0, kHiddenRow);
}
