// The " Export QSOs " dialogue: one window with the files to write, the categories of the
// entry, the exchange sent and the operator's name and address lines. F2, or Enter on the last
// field, writes the chosen files; Esc leaves without writing anything. The contact shown in the
// QSO window is the same afterwards.
#include "review/export.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "log/contest.h"
#include "log/log_files.h"
#include "log/qso_entry.h"
#include "log/record_shadow.h"
#include "log/shown_contact.h"
#include "platform/console.h"
#include "screen/form.h"
#include "screen/help.h"
#include "screen/video.h"
#include "screen/window.h"
#include "shell/message.h"
#include "shell/startup.h"

namespace {

constexpr int kWindowCol = 1;
constexpr int kWindowRow = 3;
constexpr int kWindowHeight = 18;
constexpr int kWindowWidth = 78;
constexpr int kTitleAttr = 0x1E;  // yellow on blue: the title of the window with the keyboard
constexpr int kValueCol = 13;     // input column of the long fields
constexpr int kNoBeep = 2;
constexpr const char* kTitle = " Export QSOs ";

// A mask of `width` underscores (1..50).
const char* mask_of(int width) {
  static const std::string underscores(50, '_');
  if (width < 1) width = 1;
  if (width > 50) width = 50;
  return underscores.c_str() + (50 - width);
}

struct Dialogue {
  Window* window = nullptr;
  std::vector<FormField*> fields;  // in cursor order (ExportField numbers first)
};

FormField* add(Dialogue* d, int col, int row, int width, char* buffer, int kind = 'A') {
  FormField* f = form_add_field(d->window, col, row, mask_of(width), buffer, kind);
  if (f) d->fields.push_back(f);
  return f;
}

void label(Window* w, int col, int row, const char* text) {
  win_print_at(w, col, row, text);
}

// Builds and shows the window with its labels and fields; false when memory runs out.
bool open_dialogue(const ExportRules& rules, ExportSettings* s, Dialogue* d) {
  d->window = win_create(kWindowCol, kWindowRow, kWindowHeight, kWindowWidth);
  if (!d->window) return false;
  Window* w = d->window;
  win_set_color(w, kSlotAll, 1, 7, 8);
  win_set_color(w, kSlotHighlight, 7, 0, 0);
  win_set_title(w, kTitle);
  win_show(w);
  const int title_length = static_cast<int>(std::strlen(kTitle));
  win_paint_attr(w, 1 + (kWindowWidth - 2 - title_length) / 2, 0, title_length, kTitleAttr);

  char files[80];
  std::snprintf(files, sizeof files, "C-Cabrillo (%s)  A-ADIF (%s)  B-both", rules.cabrillo_file,
                rules.adif_file);
  label(w, 1, 0, "Files:");
  label(w, 11, 0, files);
  label(w, 1, 1, "Mode:");
  label(w, 14, 1, "Power:");
  label(w, 27, 1, "Category:");
  label(w, 48, 1, "Transmitter:");
  label(w, 1, 2, "Call:");
  label(w, 1, 4, "Operators:");
  label(w, 1, 5, "Club:");
  label(w, 1, 6, "Name:");
  label(w, 1, 7, "Address:");
  label(w, 1, 13, "Email:");
  label(w, 1, 15, "Enter on Email or F2 writes the files; Esc leaves without writing.");

  bool ok = add(d, 8, 0, 1, s->files) && add(d, 8, 1, 4, s->mode) && add(d, 21, 1, 4, s->power) &&
            add(d, 37, 1, 9, s->op_category) && add(d, 61, 1, 9, s->transmitter) &&
            add(d, 8, 2, 12, s->call);
  int col = 22;
  for (int i = 0; ok && i < rules.sent_count && i < kExportSentItems; ++i) {
    const ExportSentField& item = rules.sent_fields[i];
    label(w, col, 2, item.label);
    col += static_cast<int>(std::strlen(item.label)) + 1;
    ok = add(d, col, 2, item.width, s->sent[i], item.kind) != nullptr;
    col += item.width + 2;
  }
  // The operator's own lines keep the case typed.
  ok = ok && add(d, kValueCol, 4, 50, s->operators, 'T') &&
       add(d, kValueCol, 5, 50, s->club, 'T') && add(d, kValueCol, 6, 50, s->name, 'T');
  for (int i = 0; ok && i < kExportAddressLines; ++i)
    ok = add(d, kValueCol, 7 + i, 45, s->address[i], 'T') != nullptr;
  ok = ok && add(d, kValueCol, 13, 50, s->email, 'T');
  if (ok) form_draw_fields(w);
  return ok;
}

// Runs the dialogue's fields from `cur` until F2, Enter on the last field (both KEY_F2) or Esc.
int run_fields(Dialogue* d, FormField** cur) {
  Window* w = d->window;
  form_exit_key(KEY_TAB);  // overwrite mode to start with
  for (;;) {
    FormField* f = *cur;
    w->text_color = w->highlight_color;
    form_draw_field(w, f);
    const int key = field_edit(w, f);
    w->text_color = w->normal_color;
    form_draw_field(w, f);
    switch (key) {
      case KEY_ENTER:
        if (f == w->last_field) return KEY_F2;
        *cur = f->next;
        break;
      case KEY_TAB:
      case KEY_RIGHT:
      case KEY_DOWN:
        *cur = f->next ? f->next : w->first_field;
        break;
      case KEY_UP:
      case KEY_LEFT:
        *cur = f->prev ? f->prev : w->last_field;
        break;
      case KEY_F2:
      case KEY_ESC:
        return key;
      case KEY_F1:
        break;
      default:
        pc_beep(150, 100);  // a key without an action here
        break;
    }
  }
}

ExportTime utc_now() {
  std::tm now{};
  pc_localtime(&now);  // the PC clock runs on UTC while the program runs
  ExportTime t;
  t.year = now.tm_year + 1900;
  t.month = now.tm_mon + 1;
  t.day = now.tm_mday;
  t.hour = now.tm_hour;
  t.minute = now.tm_min;
  t.second = now.tm_sec;
  return t;
}

void error_box(const char* text) {
  show_message(text, kMessageError, 1, kMessageShow);
}

void cannot_write(const char* name) {
  char text[40];
  std::snprintf(text, sizeof text, "Cannot write %.14s.", name);
  error_box(text);
}

// Reads the log and writes the chosen files; every message of the export.
void write_export(const ExportRules& rules, const ExportSettings& s) {
  if (!export_write_settings(rules.settings_file, s)) cannot_write(rules.settings_file);
  std::vector<ExportContact> contacts;
  const int read = rules.source ? rules.source->read(&contacts) : export_read_log(rules, &contacts);
  if (read != 0) {
    show_error_code(read);
    return;
  }
  if (contacts.empty()) {
    show_message("No QSOs in log.", 0, 0, kMessageShow);
    return;
  }
  if (rules.order_by_time) export_order_by_time(&contacts);
  const char which = export_text(s.files)[0];
  std::string cabrillo, adif;
  const long score = rules.claimed_score ? rules.claimed_score(contacts) : -1;
  const char* problem = nullptr;
  if (which != 'A') problem = export_cabrillo_text(rules, s, contacts, score, &cabrillo);
  if (!problem && which != 'C') problem = export_adif_text(rules, s, contacts, utc_now(), &adif);
  if (problem) {
    error_box(problem);
    return;
  }
  if (which != 'A' && !export_write_file(rules.cabrillo_file, cabrillo)) {
    cannot_write(rules.cabrillo_file);
    return;
  }
  if (which != 'C' && !export_write_file(rules.adif_file, adif)) {
    cannot_write(rules.adif_file);
    return;
  }
  if (rules.source && rules.source->written) {
    if (const char* failed = rules.source->written()) {
      error_box(failed);
      return;
    }
  }
  char text[40];
  std::snprintf(text, sizeof text, "QSOs Exported: %i", static_cast<int>(contacts.size()));
  show_message(text, 0, kNoBeep, kMessageShow);
}

// Runs the dialogue; false when it did not open (an empty log, a log that cannot be read).
bool run_dialogue(const ExportRules& rules) {
  // A source of its own may hold contacts while the log holds none (it tells after reading).
  const int first =
      rules.source ? 0 : kf_step(&log_file, current_contest->files.entry_order_key, KF_STEP_FIRST);
  if (first == KF_NOT_FOUND) {
    show_message("No QSOs in log.", 0, 0, kMessageShow);
    return false;
  }
  if (first != 0) {
    show_error_code(first);
    return false;
  }
  ExportSettings s;
  export_initial_settings(rules, &s);
  help_select(rules.help_topic, 2, 2);
  draw_key_legend(kExportLegend);
  Dialogue d;
  if (!open_dialogue(rules, &s, &d)) {
    if (d.window) win_close(d.window);
    error_box("Not enough memory.");
    return false;
  }
  FormField* cur = d.fields.front();
  for (;;) {
    const int key = run_fields(&d, &cur);
    if (key == KEY_ESC) {
      win_close(d.window);
      return true;
    }
    int field = -1;
    if (const char* problem = export_check_settings(rules, s, &field)) {
      error_box(problem);
      if (field >= 0 && field < static_cast<int>(d.fields.size())) cur = d.fields[field];
      continue;
    }
    win_close(d.window);
    pc_present();  // the dialogue is gone from the terminal while the files are written
    write_export(rules, s);
    return true;
  }
}

}  // namespace

void export_qsos(const ExportRules& rules) {
  if (!current_contest) return;
  const bool shown_in_log = new_entry == 0;
  remember_shown_qso();
  bool opened = false;
  {
    const RecordKept form(current_contest->files.qso_table);
    opened = run_dialogue(rules);
    // The export moved the log's position: back to the contact shown, for paging on from it.
    if (shown_in_log) locate_saved_qso(browse_order);
  }
  redraw_entry_fields();
  // Once the dialogue was open the operator goes on logging: QSO entry, not the menu bar.
  if (opened) screen_mode = 'N';
}
