// The zones contest's records and QSO window: the field tables, the form and its labels, the
// checks of a contact with its duplicate rule (a call once per mode), the entry number and
// time stamp, the figures, and the counts kept on an add, a change and an erase.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "log/contact_flow.h"
#include "log/contest.h"
#include "log/lifecycle.h"
#include "log/log_files.h"
#include "log/qso_entry.h"
#include "log/section_marks.h"
#include "log/shown_contact.h"
#include "screen/window.h"
#include "shell/file_error.h"
#include "shell/message.h"
#include "tiny_contest.h"
#include "tiny_parts.h"

namespace tiny {

Contact qso = {};
Mine mine = {};
int contacts = 0;
int next_number = 1;
char saved_number[6] = "";
char score_text[8] = "       ";
char zones_text[4] = "   ";
char contacts_text[5] = "    ";

const FieldDesc qso_table[] = {
    {'S', 'S', 'D', sizeof qso.call, 1, qso.call},
    {'S', 'S', 'D', sizeof qso.zone, 2, qso.zone},
    {'S', 'S', 'U', sizeof qso.number, 3, qso.number},
    {'S', 'N', 'N', sizeof qso.name, 0, qso.name},
    {'S', 'N', 'N', sizeof qso.mode, 0, qso.mode},
    {'S', 'N', 'N', sizeof qso.band, 0, qso.band},
    {'S', 'N', 'N', sizeof qso.frequency, 0, qso.frequency},
    {'S', 'N', 'N', sizeof qso.date_time, 0, qso.date_time},
    {'S', 'N', 'N', sizeof qso.on_off, 0, qso.on_off},
    {'E', 'E', 'N', 0, 0, nullptr},
};

const FieldDesc mine_table[] = {
    {'S', 'S', 'D', sizeof mine.my_call, 1, mine.my_call},
    {'S', 'N', 'N', sizeof mine.my_zone, 0, mine.my_zone},
    {'S', 'N', 'N', sizeof mine.my_name, 0, mine.my_name},
    {'E', 'E', 'N', 0, 0, nullptr},
};

const EntryField entry_fields[] = {
    {6, 2, "____________", qso.call, 'A', false},
    {19, 2, "____________", mine.my_call, 'A', true},
    {6, 3, "__", qso.zone, 'N', false},
    {19, 3, "__", mine.my_zone, 'N', true},
    {6, 4, "__________", qso.name, 'A', false},
    {19, 4, "__________", mine.my_name, 'A', true},
    {6, 5, "__", qso.mode, 'A', false},
    {6, 7, "_______", qso.frequency, 'A', false},
    {6, 8, "___", qso.band, 'A', false},
    {6, 9, "_________________________", qso.date_time, 'A', true},
    {6, 10, "_____", qso.number, 'N', true},
    {13, 13, "_______", score_text, 'A', true},
    {13, 14, "___", zones_text, 'A', true},
    {13, 15, "____", contacts_text, 'A', true},
};
const int entry_field_count = sizeof entry_fields / sizeof entry_fields[0];

namespace {

// What a new contact carries on from the last one: its mode, band and frequency.
char last_mode[3] = "  ";
char last_band[4] = "   ";
char last_frequency[8] = "       ";
int number_before = 0;  // next_number before the new contact took its number

void blank(char* s, std::size_t size) {
  std::memset(s, ' ', size - 1);
  s[size - 1] = '\0';
}

bool blank_text(const char* s) {
  return s[0] == ' ' || s[0] == '\0';
}

void refuse(const char* text) {
  show_message(text, kMessageError, 0, kMessageShow);
}

// The duplicate rule over the log: another contact with the call and the mode of the form
// (`changing`: the contact with the remembered number is the one being changed, not another).
// 0, 1 for a duplicate, or the engine's code of a read that failed. The form and, while
// changing, the log's position on the contact changed are put back.
int same_call_and_mode(bool changing) {
  const Contact typed = qso;
  int found = 0;
  int rc = kf_find(&log_file, 1, typed.call, 'S', KF_FIND_EXACT);
  while (rc == 0 && found == 0) {
    const int read = kf_read(&log_file, qso_table);
    if (read == 0) {
      if (std::strncmp(qso.call, typed.call, sizeof qso.call) != 0) break;
      const bool itself = changing && std::strncmp(qso.number, saved_number, 5) == 0;
      if (!itself && std::strncmp(qso.mode, typed.mode, 2) == 0) found = 1;
    } else if (!file_error_damaged_record(read)) {
      found = read;
    }
    rc = kf_step(&log_file, 1, KF_STEP_NEXT);
  }
  if (found == 0 && rc != 0 && rc != KF_NOT_FOUND) found = rc;
  // The log's position back on the contact being changed, in the browse order, so that the
  // rewrite and the next PgUp or PgDn start from it; the form keeps what was typed.
  if (changing) locate_saved_qso(browse_order);
  qso = typed;
  if (changing) redraw_entry_fields();
  return found;
}

int duplicate_rule(bool changing) {
  const int found = same_call_and_mode(changing);
  if (found == 1) {
    refuse("Dupe on MODE.");
    return -1;
  }
  if (found != 0) {
    show_file_error(current_contest->files.log_name, found,
                    changing ? "The change was NOT saved." : "The contact was NOT saved.");
    return -1;
  }
  return 0;
}

}  // namespace

int zone_position(const char* zone) {
  return find_section_cell(zone, 2);
}

void write_labels(Window* w) {
  win_goto(w, 0, 1);
  win_printf(w, "\t Yours        Mine\n");
  win_printf(w, "Call:\nZone:\nName:\nMode:\n\nFreq:\nBand:\nDate:\nNumb:\n\n\n");
  win_printf(w, "Score.....:\nZones.....:\nQSOs......:\n\n\n\n");
  win_printf(w, "Total Time:  %.2f hrs", op_seconds / 3600.0);
}

int next_order(int order) {
  return order >= 3 ? 1 : order + 1;
}

void write_figures() {
  write_figure(score_text, 7, static_cast<long>(contacts) * sections_count);
  write_figure(zones_text, 3, sections_count);
  write_figure(contacts_text, 4, contacts);
}

void clear_entry() {
  blank(qso.call, sizeof qso.call);
  blank(qso.zone, sizeof qso.zone);
  blank(qso.name, sizeof qso.name);
  blank(qso.number, sizeof qso.number);
  blank(qso.date_time, sizeof qso.date_time);
  blank(qso.on_off, sizeof qso.on_off);
  std::memcpy(qso.mode, last_mode, sizeof qso.mode);
  std::memcpy(qso.band, last_band, sizeof qso.band);
  std::memcpy(qso.frequency, last_frequency, sizeof qso.frequency);
}

void save_before_key() {
  std::memcpy(saved_number, qso.number, sizeof saved_number);
  saved_number[sizeof saved_number - 1] = '\0';
}

// The checks of a contact in the form: its zone's grid cell, or -1 after the message. The
// zone is written back as the grid names it ("05" is "5 ").
int validate() {
  if (blank_text(qso.call)) {
    refuse("Blank CALL field.");
    return -1;
  }
  char* end = nullptr;
  const long zone = std::strtol(qso.zone, &end, 10);
  if (blank_text(qso.zone) || (*end != ' ' && *end != '\0') || zone < 1 || zone > 40) {
    refuse("Bad ZONE field.");
    return -1;
  }
  std::snprintf(qso.zone, sizeof qso.zone, "%-2ld", zone);
  if (blank_text(qso.name)) {
    refuse("Blank NAME field.");
    return -1;
  }
  if (std::strcmp(qso.mode, "CW") != 0 && std::strcmp(qso.mode, "PH") != 0) {
    refuse("Bad MODE field.");
    return -1;
  }
  const int position = zone_position(qso.zone);
  if (position < 0) refuse("Bad ZONE field.");
  return position;
}

void stamp_new() {
  stamp_time_text(qso.date_time);
  number_before = next_number;
  std::snprintf(qso.number, sizeof qso.number, "%05d", next_number++);
}

void stamp_changed() {
  stamp_time_text(qso.date_time);
}

int duplicate_new() {
  return duplicate_rule(false);
}

int change_check() {
  const int position = validate();
  if (position < 0) return -1;
  return duplicate_rule(true) < 0 ? -1 : position;
}

void add_failed() {
  next_number = number_before;
}

void keep_carried() {
  std::memcpy(last_mode, qso.mode, sizeof last_mode);
  std::memcpy(last_band, qso.band, sizeof last_band);
  std::memcpy(last_frequency, qso.frequency, sizeof last_frequency);
}

void added(int position) {
  ++contacts;
  mark_section(position, 1);
  add_operating_time();
  period_first = 0;
  if (contest_running) write_figures();
}

// A change may move a contact to another zone: the marks are counted again from the log.
void changed(int /*check*/) {
  rebuild_sections();
}

void erased() {
  --contacts;
  clear_entry();
  rebuild_sections();
}

bool cell_worked(const char* name, int* failed) {
  int rc = kf_find(&log_file, 2, std::string(name, 2).c_str(), 'S', KF_FIND_EXACT);
  while (rc == 0) {
    const int read = kf_read(&log_file, qso_table);
    if (read == 0) return std::strncmp(qso.zone, name, 2) == 0;
    if (!file_error_damaged_record(read)) *failed = read;
    rc = kf_step(&log_file, 2, KF_STEP_NEXT);
  }
  if (rc != 0 && rc != KF_NOT_FOUND) *failed = rc;
  return false;
}

// Start-up: the contacts counted, the next entry number after the last one, and the last
// contact's mode, band and frequency carried on. 0, or the engine's code.
int start_from_log() {
  contacts = 0;
  next_number = 1;
  int rc = kf_step(&log_file, 3, KF_STEP_FIRST);
  for (; rc == 0; rc = kf_step(&log_file, 3, KF_STEP_NEXT)) ++contacts;
  if (rc != KF_NOT_FOUND) return rc;
  if (contacts == 0) return 0;
  rc = kf_step(&log_file, 3, KF_STEP_LAST);
  if (rc == 0) rc = kf_read(&log_file, qso_table);
  if (rc != 0) return rc;
  next_number = std::atoi(qso.number) + 1;
  keep_carried();
  return 0;
}

bool log_is_empty() {
  return contacts == 0;
}

void new_log_reset() {
  contacts = 0;
  next_number = 1;
  clear_section_marks();
  write_figures();
}

const ContactRules contact_rules = {
    .validate = validate,
    .stamp_new = stamp_new,
    .duplicate = duplicate_new,
    .period_mark_always = true,
    .before_store = nullptr,
    .retry_store = nullptr,
    .duplicate_refused = nullptr,
    .add_failed = add_failed,
    .stored = keep_carried,
    .added = added,
    .show_add_figure = nullptr,
    .keep_stored = nullptr,
    .change_check = change_check,
    .stamp = stamp_changed,
    .changed = changed,
    .duplicate_text = nullptr,
    .change_failed = nullptr,
    .erase_prepare = nullptr,
    .erased = erased,
};

}  // namespace tiny
