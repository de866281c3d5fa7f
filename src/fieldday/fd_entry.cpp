// The Field Day QSO window: its form and labels, the checks of a contact, the duplicate rule of
// the same call on the same band and mode class (or band text), the steps of an add that are its
// own (time stamp and day key, the counts), clearing the form, and the browse orders.
#include "fieldday/fd_entry.h"

#include <cstring>
#include <string>

#include "fieldday/fd_band.h"
#include "fieldday/fd_claimed.h"
#include "fieldday/fd_counts.h"
#include "log/contest.h"
#include "log/lifecycle.h"
#include "log/log_files.h"
#include "log/log_listener.h"
#include "log/qso_entry.h"
#include "log/section_marks.h"
#include "log/shown_contact.h"
#include "platform/console.h"
#include "review/browse.h"
#include "review/export_format.h"
#include "shell/file_error.h"
#include "shell/message.h"
#include "shell/startup.h"

namespace fieldday {

char saved_date_time[kDateTimeChars + 1] = "";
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

// A new contact typed into the form: its band, frequency and operator are the operator's,
// kept whichever key ends the form (a stored contact shown gives none).
int keep_typed(char* /*buffer*/) {
  if (!stored_contact_shown()) keep_carried_values();
  return 0;
}

}  // namespace

void keep_carried_values() {
  copy_text(last_band, qso.band, sizeof last_band);
  copy_text(last_frequency, qso.frequency, sizeof last_frequency);
  copy_text(last_operator, qso.operator_, sizeof last_operator);
}

const EntryField entry_fields[] = {
    {6, 2, kMask12, qso.call, 'A', false},
    {19, 2, kMask12, mine.my_call, 'A', true},
    {6, 3, kMask3, qso.exchange, 'A', false},
    {19, 3, kMask3, mine.my_exchange, 'A', true},
    {23, 3, kMask3, mine.my_section, 'A', true},
    {6, 4, kMask25, qso.section, 'A', false},
    // Frequency, band and operator are carried to the next contact: typing replaces them.
    {6, 5, kMask8, qso.frequency, 'A', false, keep_typed, true},
    {6, 6, kMask6, qso.band, 'A', false, keep_typed, true},
    {6, 7, kMask12, qso.operator_, 'A', false, keep_typed, true},
    {6, 10, kMask3, mine.my_mode, 'A', true},
    {6, 11, kMask25, qso.date_time, 'A', true},
    {13, 14, kMask16, qso_count_text, 'A', true},
    {13, 15, kMask16, rate_text, 'A', true},
    {13, 16, kMask16, sections_text, 'A', true},
    {13, 17, kMask16, countries_text, 'A', true},
    {13, 18, kMask16, claimed_text, 'A', true},  // the claimed score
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
  win_printf(w, "Claimed...:\nTotal Time:  %.2f hrs", op_seconds / 3600.0);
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
  if (refusal) {
    show_message(refusal, kMessageError, 0, kMessageShow);
    return -1;
  }
  if (export_frequency_off_band(qso.frequency, qso.band)) {
    show_message("Freq not in BAND.", kMessageError, 0, kMessageShow);
    entry_resume_at(qso.frequency);
    return -1;
  }
  return 0;
}

namespace {
// A lookup of the duplicate rule could not read the log: the contact is not stored, the form
// keeps it as typed, and the box says so.
int lookup_failed(int flag, int result) {
  locate_saved_qso(browse_order);
  copy_but_on_off(qso, record_shadow);
  redraw_entry_fields();
  show_file_error(current_contest->files.log_name, result,
                  flag == 1 ? "The change was NOT saved." : "The contact was NOT saved.");
  return -1;
}
}  // namespace

int fd_duplicate_check(int flag) {
  fd_set_contact_mode(qso, flag == 1);
  copy_but_on_off(record_shadow, qso);
  const std::string band = fd_rule_band(record_shadow);  // as the rule in force compares it
  bool same_call_and_band = false;  // network: a change that keeps the call and the band
  int result = kf_find(&log_file, 1, record_shadow.call, 'S', KF_FIND_EXACT);
  while (result == 0) {
    const int read = kf_read(&log_file, qso_table);
    if (read == 0) {
      if (std::strncmp(qso.call, record_shadow.call, kCallChars) != 0) break;
      const bool itself =
          flag == 1 && std::strncmp(qso.date_time, record_shadow.date_time, kDateTimeChars) == 0;
      const bool same_band = fd_rule_band(qso) == band;
      if (itself && same_band) same_call_and_band = true;
      if (!itself && same_band) {
        // A refused change shows the contact being changed again, as stored, and the log is
        // back on it: the next F4 changes what the form shows, never the duplicate found.
        if (flag == 1) locate_saved_qso(browse_order);
        show_message("Duplicate Contact.", kMessageError, 1, kMessageShow);
        return -1;
      }
    } else if (!file_error_damaged_record(read)) {
      return lookup_failed(flag, read);  // whether it is a duplicate is not known
    }
    result = kf_step(&log_file, 1, KF_STEP_NEXT);
  }
  if (result != 0 && result != KF_NOT_FOUND) return lookup_failed(flag, result);
  // --- network: the call worked on this band (and mode) by another station of the group ---
  // The same key again with the form unchanged logs (or changes) it all the same.
  const std::string typed = std::string(record_shadow.call) + "|" + record_shadow.band + "|" +
                            record_shadow.exchange + "|" + record_shadow.section + "|" +
                            record_shadow.frequency + "|" + record_shadow.operator_ + "|" +
                            record_shadow.mode;
  if (!same_call_and_band &&
      listener_vet(record_shadow.call, band.c_str(), flag == 1 ? "F4" : "F3", typed) < 0) {
    locate_saved_qso(browse_order);
    copy_but_on_off(qso, record_shadow);  // the form keeps the contact as typed
    return -1;
  }
  const int counted = count_new_section();
  if (counted != 0) return lookup_failed(flag, counted);
  if (flag != 1) write_countries_text();
  locate_saved_qso(browse_order);
  copy_but_on_off(qso, record_shadow);
  return 0;
}

namespace {

// True when a contact of the log other than the one being changed has this time text.
bool stamp_taken(const char* date_time, bool changing) {
  if (changing && std::strncmp(date_time, saved_date_time, kDateTimeChars) == 0) return false;
  char key[kDateTimeChars + 1];
  copy_text(key, date_time, sizeof key);
  return kf_find(&log_file, 3, key, 'S', KF_FIND_EXACT) == 0;
}

// Moves the clock text "hh:mm:ss" on by one second; false (unchanged) at 23:59:59 or when it
// is not such a text.
bool next_second(char* hhmmss) {
  const int places[] = {7, 6, 4, 3, 1, 0};  // from the last digit of the seconds leftwards
  const char limits[] = {'9', '5', '9', '5', '9', '2'};
  for (int i : places)
    if (hhmmss[i] < '0' || hhmmss[i] > '9') return false;
  if (std::memcmp(hhmmss, "23:59:59", 8) == 0) return false;
  for (int n = 0; n < 6; ++n) {
    char& c = hhmmss[places[n]];
    // The hours' units carry at 9, or at 3 when the tens are 2.
    const char limit = n == 4 && hhmmss[0] == '2' ? '3' : limits[n];
    if (c < limit) {
      ++c;
      return true;
    }
    c = '0';
  }
  return true;
}

}  // namespace

void stamp_unique(bool changing) {
  stamp_qso();
  // hh:mm:ss stands at characters 11 to 18 of the time text; the day is never changed.
  while (stamp_taken(qso.date_time, changing) && next_second(qso.date_time + 11)) {
  }
  day_key_text(qso.date_time, qso.day_key);
  // The contact being changed is the log's current record again.
  if (changing) kf_find(&log_file, 3, saved_date_time, 'S', KF_FIND_EXACT);
}

void stamp_new_contact() {
  stamp_unique(false);
}

int new_contact_duplicate() {
  return fd_duplicate_check(0);
}

void contact_counted(int /*position*/) {
  const int position = section_position(1);
  if (position >= 0) mark_section(position, 1);
  count_after_add();
  period_first = 0;
}

void clear_entry() {
  listener_form_cleared();  // network: a group duplicate let through no longer stands
  blank_existing(qso.call, kCallChars);
  blank_existing(qso.exchange, 3);
  blank_existing(qso.section, kSectionChars);
  blank_existing(qso.date_time, kDateTimeChars);
  qso.mode[0] = '\0';  // the next contact's class is found when it is stored
  // All three from the same contact (a blank frequency stays blank).
  copy_text(qso.band, last_band, sizeof qso.band);
  copy_text(qso.frequency, last_frequency, sizeof qso.frequency);
  copy_text(qso.operator_, last_operator, sizeof qso.operator_);
}

void save_before_key() {
  copy_text(saved_date_time, qso.date_time, sizeof saved_date_time);
  copy_text(saved_section, qso.section, sizeof saved_section);
}

int next_order(int order) {
  return order == 1 ? 2 : order == 2 ? 4 : 1;
}

}  // namespace fieldday
