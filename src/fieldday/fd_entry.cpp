// The Field Day QSO window: its form and labels, the checks of a contact, the section or
// country a text names, the duplicate rule of the same call on the same band, adding a contact
// with its time stamp, day key and period mark, clearing the form, and the browse orders.
#include "fieldday/fd_entry.h"

#include <cstring>

#include "fieldday/fd_counts.h"
#include "log/lifecycle.h"
#include "log/log_files.h"
#include "log/log_rules.h"
#include "log/qso_entry.h"
#include "log/section_marks.h"
#include "platform/console.h"
#include "shell/file_error.h"
#include "shell/message.h"
#include "shell/startup.h"

namespace fieldday {

char saved_date_time[kDateTimeChars + 1] = "";
char saved_section[kSectionChars + 1] = "";
char last_band[kBandChars + 1] = "      ";
char last_frequency[9] = "        ";
char last_operator[kCallChars + 1] = "            ";

namespace {

constexpr const char* kMask3 = "___";
constexpr const char* kMask6 = "______";
constexpr const char* kMask8 = "________";
constexpr const char* kMask12 = "____________";
constexpr const char* kMask16 = "________________";
constexpr const char* kMask25 = "_________________________";
constexpr int kSectionProbe = 5;  // characters of a text looked at to tell a section

bool blank_char(char c) {
  return c == ' ' || c == '\0';
}

// Overwrites the characters the string holds (at most n) with blanks.
void blank_existing(char* s, int n) {
  for (int i = 0; i < n && s[i] != '\0'; ++i) s[i] = ' ';
}

// Copies `size` - 1 characters of `from` (up to its terminator) and terminates.
void copy_text(char* to, const char* from, std::size_t size) {
  std::size_t i = 0;
  for (; i + 1 < size && from[i] != '\0'; ++i) to[i] = from[i];
  to[i] = '\0';
}

// A kept value goes back into a field when it is not blank.
void restore_if_set(char* field, std::size_t size, const char* kept) {
  if (!blank_char(kept[0])) copy_text(field, kept, size);
}

}  // namespace

const EntryField entry_fields[] = {
    {6, 2, kMask12, qso.call, 'A', false},        {19, 2, kMask12, mine.my_call, 'A', true},
    {6, 3, kMask3, qso.exchange, 'A', false},     {19, 3, kMask3, mine.my_exchange, 'A', true},
    {23, 3, kMask3, mine.my_section, 'A', true},  {6, 4, kMask25, qso.section, 'A', false},
    {6, 5, kMask8, qso.frequency, 'A', false},    {6, 6, kMask6, qso.band, 'A', false},
    {6, 7, kMask12, qso.operator_, 'A', false},   {6, 10, kMask3, mine.my_mode, 'A', true},
    {6, 11, kMask25, qso.date_time, 'A', true},   {13, 14, kMask16, qso_count_text, 'A', true},
    {13, 15, kMask16, rate_text, 'A', true},      {13, 16, kMask16, sections_text, 'A', true},
    {13, 17, kMask16, countries_text, 'A', true},
};
const int entry_field_count = sizeof entry_fields / sizeof entry_fields[0];

void write_labels(Window* w) {
  win_goto(w, 0, 1);
  win_printf(w, "\t %c%c%c Yours %c%c%c%c%c%c%c Mine %c%c%c%c", 0xDA, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4,
             0xC2, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xBF);
  win_goto(w, 0, 2);
  win_printf(w, "Call%c\nExch:\nSect%c\nFreq:\nBand:\nOper:", 0xF9, 0xF9);
  win_printf(w, "\n\n\nMode:\nDate%c", 0xF9);
  win_printf(w, "\n\n\nQSOs......: %s\nQSOs/hour : \nSections..:\nCountries.:\n", qso_count_text);
  win_printf(w, "\nTotal Time:  %.2f hrs", op_seconds / 3600.0);
}

int validate_qso() {
  const char* refusal = nullptr;
  if (blank_char(qso.call[0]))
    refusal = "Blank CALL field.";
  else if (blank_char(qso.exchange[0]))
    refusal = "Blank EXCH field.";
  else if (blank_char(qso.section[0]))
    refusal = "Blank SECT field.";
  else if (blank_char(qso.band[0]))
    refusal = "Blank BAND field.";
  if (!refusal) return 0;
  show_message(refusal, kMessageError, 0, kMessageShow);
  return -1;
}

int section_text_position(const char* text) {
  // The first five characters, a short text padded with blanks.
  char probe[kSectionProbe];
  bool ended = false;
  for (int i = 0; i < kSectionProbe; ++i) {
    if (!ended && text[i] == '\0') ended = true;
    probe[i] = ended ? ' ' : text[i];
  }
  if (probe[0] == ' ' || probe[3] != ' ' || probe[4] != ' ') return -1;
  const char* table = &section_table[0][0];
  for (int p = kSectionFirstCell; p <= kSectionLastCell; p += 4)
    if (std::memcmp(table + p, probe, 3) == 0) return p;
  return -1;
}

int section_position(int mode) {
  const char* text = mode == 3 ? saved_section : mode == 4 ? record_shadow.section : qso.section;
  return section_text_position(text);
}

int fd_duplicate_check(int flag) {
  copy_but_on_off(record_shadow, qso);
  int result = kf_find(&log_file, 1, record_shadow.call, 'S', KF_FIND_EXACT);
  while (result == 0) {
    if (kf_read(&log_file, qso_table) == 0) {
      if (std::strncmp(qso.call, record_shadow.call, kCallChars) != 0) break;
      const bool itself =
          flag == 1 && std::strncmp(qso.date_time, record_shadow.date_time, kDateTimeChars) == 0;
      if (!itself && std::strncmp(qso.band, record_shadow.band, kBandChars) == 0) {
        show_message("Duplicate Contact.", kMessageError, 1, kMessageShow);
        return -1;
      }
    }
    result = kf_step(&log_file, 1, KF_STEP_NEXT);
  }
  count_new_section();
  if (flag != 1) write_countries_text();
  locate_saved_qso(browse_order);
  copy_but_on_off(qso, record_shadow);
  return 0;
}

void add_qso() {
  if (validate_qso() < 0) return;
  stamp_qso();
  if (fd_duplicate_check(0) < 0) {
    redraw_entry_fields();
    return;
  }
  std::memcpy(qso.on_off, period_first ? "ON " : "   ", 4);
  browse_order = 1;
  draw_order_pointer();

  const int result = kf_add(&log_file, qso_table);
  if (result != 0) {
    show_file_error(log_rules->log_name, result, "The contact was NOT saved.");
    uncount_new_section();  // nothing was stored: what was counted for it goes again
  } else {
    show_record();
    copy_text(last_band, qso.band, sizeof last_band);
    copy_text(last_frequency, qso.frequency, sizeof last_frequency);
    copy_text(last_operator, qso.operator_, sizeof last_operator);
    show_message("QSO Added.", 0, 2, kMessageShow);
    const int position = section_position(1);
    if (position >= 0) mark_section(position, 1);
    count_after_add();
    period_first = 0;
    save_progress();
  }
  write_qso_count_text();
  redraw_entry_fields();
  if (pc_timer_tick_high() < date_tick_mark) draw_title_line(1);
}

void clear_entry() {
  blank_existing(qso.call, kCallChars);
  blank_existing(qso.exchange, 3);
  blank_existing(qso.section, kSectionChars);
  blank_existing(qso.date_time, kDateTimeChars);
  restore_if_set(qso.band, sizeof qso.band, last_band);
  restore_if_set(qso.frequency, sizeof qso.frequency, last_frequency);
  restore_if_set(qso.operator_, sizeof qso.operator_, last_operator);
}

void save_before_key() {
  copy_text(saved_date_time, qso.date_time, sizeof saved_date_time);
  copy_text(saved_section, qso.section, sizeof saved_section);
}

void remember_shown() {
  copy_text(saved_date_time, qso.date_time, sizeof saved_date_time);
}

int order_key(int order) {
  return order == 1 || order == 2 ? order : 4;
}

int next_order(int order) {
  return order == 1 ? 2 : order == 2 ? 4 : 1;
}

int locate_saved_qso(int order) {
  copy_text(qso.date_time, saved_date_time, sizeof qso.date_time);
  if (kf_find(&log_file, 3, qso.date_time, 'S', KF_FIND_EXACT) != 0) return -1;
  kf_read(&log_file, qso_table);
  const int key = order_key(order);
  const char* field = key == 1 ? qso.call : key == 2 ? qso.section : qso.day_key;
  char value[sizeof qso.section] = {};
  copy_text(value, field, sizeof value);
  if (kf_find(&log_file, key, value, 'S', KF_FIND_EXACT) == 0) {
    for (;;) {
      kf_read(&log_file, qso_table);
      if (std::strncmp(qso.date_time, saved_date_time, kDateTimeChars) == 0) break;
      if (kf_step(&log_file, key, KF_STEP_NEXT) != 0) break;
    }
  }
  show_record();
  return 0;
}

}  // namespace fieldday
