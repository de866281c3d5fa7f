// The Sweepstakes QSO window: its form and labels, the checks of a contact, the duplicate
// warning when the call field is left, the steps of an add that are its own (entry number,
// time stamp, the taken-number retry, "Duplicate CALL.", scoring), and clearing the form.
#include "sweepstakes/ss_entry.h"

#include <cstring>

#include "log/lifecycle.h"
#include "log/qso_entry.h"
#include "log/shown_contact.h"
#include "platform/console.h"
#include "review/browse.h"
#include "review/export_format.h"
#include "screen/form.h"
#include "shell/file_error.h"
#include "shell/message.h"
#include "shell/startup.h"
#include "sweepstakes/qso_record.h"
#include "sweepstakes/score.h"

char last_band[4] = "   ";
char last_frequency[8] = "       ";
char saved_sequence[kSavedSequenceBytes] = "";

namespace {

constexpr const char* kMask1 = "_";
constexpr const char* kMask2 = "__";
constexpr const char* kMask3 = "___";
constexpr const char* kMask4 = "____";
constexpr const char* kMask7 = "_______";
constexpr const char* kMask12 = "____________";
constexpr const char* kMask25 = "_________________________";

// Tries at most this many entry numbers when the one due is taken by a contact the log cannot
// read back (a damaged last record at start-up).
constexpr int kSequenceRetries = 100;

bool blank_char(char c) {
  return c == ' ' || c == '\0';
}

// Copies at most n characters of src (up to its terminator) into dst, which is zero-filled.
void copy_upto(char* dst, const char* src, std::size_t n) {
  for (std::size_t i = 0; i < n && src[i] != '\0'; ++i) dst[i] = src[i];
}

// Overwrites the characters the string holds (at most n) with blanks.
void blank_existing(char* s, int n) {
  for (int i = 0; i < n && s[i] != '\0'; ++i) s[i] = ' ';
}

// `value` (at most size characters, to its terminator) blank-padded into `last`.
void keep_value(char* last, const char* value, std::size_t size) {
  std::memset(last, ' ', size);
  copy_upto(last, value, size);
}

// Band and frequency go together: a clean form never takes one from one contact and the
// other from another.
void keep_pair(const char* band, const char* frequency) {
  keep_value(last_band, band, sizeof last_band - 1);
  keep_value(last_frequency, frequency, sizeof last_frequency - 1);
}

// The band and frequency of a new contact the operator is typing are his: F9 after a duplicate
// display or a browse step brings them back, not those of the contact shown. A stored contact
// shown (browsed, found, or being corrected) gives none.
int keep_typed(char* /*buffer*/) {
  if (!stored_contact_shown()) keep_pair(qso.band, qso.frequency);
  return 0;
}

}  // namespace

namespace sweepstakes {

const EntryField entry_fields[] = {
    {6, 2, kMask12, qso.call, 'A', false},
    {19, 2, kMask12, mine.my_call, 'A', true},
    {6, 3, kMask4, qso.number_received, 'N', false},
    {13, 3, kMask4, qso.number_sent, 'N', true},
    {19, 3, kMask4, next_serial_text, 'N', true},
    {6, 4, kMask1, qso.precedence, 'A', false},
    {19, 4, kMask1, mine.my_precedence, 'A', true},
    {6, 5, kMask2, qso.check, 'N', false},
    {19, 5, kMask2, mine.my_check, 'N', true},
    {6, 6, kMask3, qso.section, 'A', false},
    {19, 6, kMask3, mine.my_section, 'A', true},
    {6, 7, kMask1, qso.points, 'N', false},
    {19, 7, kMask1, mine.my_points, 'N', true},
    // Frequency and band are carried to the next contact: typing replaces them.
    {6, 9, kMask7, qso.frequency, 'A', false, keep_typed, true},
    {6, 10, kMask3, qso.band, 'A', false, keep_typed, true},
    {6, 11, kMask2, mine.my_mode, 'A', true},
    {6, 12, kMask25, qso.date_time, 'A', true},
    {13, 15, kMask7, score_text, 'A', true},
    {13, 16, kMask3, rate_text, 'A', true},
    {13, 17, kMask4, sections_text, 'A', true},
};
const int entry_field_count = sizeof entry_fields / sizeof entry_fields[0];

namespace {
const MineField mine_fields[] = {
    {7, 1, kMask12, mine.my_call, 'A'},  {7, 2, kMask1, mine.my_precedence, 'A'},
    {7, 3, kMask2, mine.my_check, 'N'},  {7, 4, kMask3, mine.my_section, 'A'},
    {7, 5, kMask1, mine.my_points, 'N'}, {7, 6, kMask2, mine.my_mode, 'A'},
};
}  // namespace

const MineScreen mine_screen = {
    .col = 54,
    .row = 3,
    .height = 9,
    .width = 23,
    .title = " Mine Entry ",
    .labels = "Call:\n Prec:\n Chek:\n Sect:\n Pnts:\n Mode:",
    .fields = mine_fields,
    .field_count = sizeof mine_fields / sizeof mine_fields[0],
    .added = "Mine entry Added.",
    .saved = "Mine entry Saved.",
    .no_entry = "No entry to Save.",
    .erased = "Mine entry Erased.",
    .setup_first = "Setup Mine Entry first.",
};

}  // namespace sweepstakes

void sweepstakes::write_labels(Window* w) {
  win_goto(w, 0, 1);
  win_printf(w, "\t %c%c%c Yours %c%c%c%c%c%c%c Mine %c%c%c%c", 0xDA, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4,
             0xC2, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xBF);
  win_goto(w, 0, 2);
  win_printf(w, "Call%c\nNumb:\t   /\nPrec:\nChek:\nSect%c\nPnts:\n\n", 0xF9, 0xF9);
  win_printf(w, "Freq:\nBand:\nMode:\nDate%c\n\n\n", 0xF9);
  win_printf(w, "Score.....: %s\n", score_text);
  win_printf(w, "QSOs/hour : \nSections..:\n\n");
  win_printf(w, "Total Time:  %.2f hrs", op_seconds / 3600.0);
}

int validate_qso() {
  const char* refusal = nullptr;
  if (blank_char(qso.call[0]))
    refusal = "Blank CALL field.";
  else if (blank_char(qso.number_received[0]))
    refusal = "Blank NUMB field.";
  else if (qso.precedence[0] == '\0' || !std::strchr(prec_letters, qso.precedence[0]))
    refusal = "Invalid PREC field.";
  else if (blank_char(qso.check[0]))
    refusal = "Blank CHEK field.";
  if (refusal) {
    show_message(refusal, kMessageError, 0, kMessageShow);
    return -1;
  }
  if (blank_char(qso.points[0])) {
    qso.points[0] = '1';
    qso.points[1] = '\0';
  }
  const int position = section_position(1);
  if (position < 0) return -1;
  if (export_frequency_off_band(qso.frequency, qso.band)) {
    show_message("Freq not in BAND.", kMessageError, 0, kMessageShow);
    entry_resume_at(qso.frequency);
    return -1;
  }
  return position;
}

namespace {
// The last run of dupe_check said "Duplicate CALL." (F3 then does not say it again).
bool dupe_said = false;

// While a stored contact is being corrected, the call typed is looked up without leaving it:
// true when another contact of the log has that call. The form and the log's position stay on
// the contact being corrected.
bool call_logged_elsewhere(const char* call) {
  const QsoRecord typed = qso;
  bool elsewhere = false;
  if (kf_find(&log_file, 1, call, 'S', KF_FIND_EXACT) == 0 && kf_read(&log_file, qso_table) == 0)
    elsewhere = std::strncmp(qso.sequence, typed.sequence, kSequenceDigits) != 0;
  qso = typed;
  kf_find(&log_file, 3, qso.sequence, 'S', KF_FIND_EXACT);
  return elsewhere;
}
}  // namespace

int dupe_check(char* buffer) {
  dupe_said = false;
  if (blank_char(buffer[0])) return 0;
  if (!new_entry && stored_contact_shown()) {
    // A correction: the contact itself is no duplicate, and another one with this call is
    // only named (F4 refuses the call), never brought into the form.
    dupe_said = call_logged_elsewhere(buffer);
  } else if (kf_find(&log_file, 1, buffer, 'S', KF_FIND_EXACT) == 0) {
    show_record();
    dupe_said = true;
  }
  if (dupe_said) show_message("Duplicate CALL.", kMessageError, 1, kMessageShow);
  return 0;
}

namespace {
std::int32_t serial_before = 0;  // next_serial before the new contact took its number
}  // namespace

void stamp_new_contact() {
  stamp_date_time();
  serial_before = next_serial;
  stamp_sequence();
}

void number_new_contact() {
  std::memcpy(qso.number_sent, next_serial_text, 4);
  qso.number_sent[4] = '\0';
}

int retry_taken_number(int result) {
  // A refusal for a call that is not in the log can only be the entry number: one taken by a
  // contact whose record could not be read at start-up. Go on to the next free number.
  for (int tries = 0; result == KF_DUPLICATE && tries < kSequenceRetries &&
                      kf_find(&log_file, 1, qso.call, 'S', KF_FIND_EXACT) != 0;
       ++tries) {
    stamp_sequence();
    result = kf_add(&log_file, qso_table);
  }
  return result;
}

void duplicate_call_refused() {
  // The form's last field was the call while the contest runs: dupe_check has said it
  // (unless it passed over the contact being corrected, whose own call this is).
  const bool told = contest_running && dupe_said && form_last_field &&
                    form_last_field == (qso_window ? qso_window->first_field : nullptr);
  if (!told) show_message("Duplicate CALL.", kMessageError, 1, kMessageShow);
  // Show the earlier contact with this call.
  if (kf_find(&log_file, 1, qso.call, 'S', KF_FIND_EXACT) == 0) show_record();
}

void number_taken_back() {
  next_serial = serial_before;
}

void contact_scored(int position) {
  if (qso.points[0] == '0') return;
  mark_section(position, 1);
  add_operating_time();
  update_score(1, 0);
  if (period_first) {
    std::memcpy(qso.on_off, "   ", 3);
    period_first = 0;
  }
}

void keep_band_and_frequency() {
  keep_pair(qso.band, qso.frequency);
}

void clear_entry() {
  blank_existing(qso.call, 12);
  blank_existing(qso.number_received, 4);
  qso.precedence[0] = ' ';
  qso.precedence[1] = '\0';
  blank_existing(qso.check, 2);
  blank_existing(qso.section, 3);
  blank_existing(qso.date_time, 25);
  blank_existing(qso.on_off, 3);
  blank_existing(qso.number_sent, 4);
  // Both from the same contact (a blank frequency stays blank).
  std::memcpy(qso.band, last_band, sizeof qso.band);
  std::memcpy(qso.frequency, last_frequency, sizeof qso.frequency);
}

void sweepstakes::save_before_key() {
  std::memcpy(saved_sequence, qso.sequence, kSavedSequenceBytes - 1);
  saved_sequence[kSavedSequenceBytes - 1] = '\0';
  saved_points[0] = qso.points[0];
  saved_points[1] = '\0';
  if (section_position(2) >= 0) {
    std::memcpy(saved_section, qso.section, 3);
    saved_section[3] = '\0';
  }
}
