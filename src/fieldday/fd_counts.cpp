// The Field Day counts: contacts, QSOs per hour, sections and countries; counting a contact's
// section or country when it is added, changed or erased; the rebuild of the sections-worked
// marks; and the recount of contacts and countries from the log at start-up.
#include "fieldday/fd_counts.h"

#include <climits>
#include <cstring>

#include "fieldday/fd_claimed.h"
#include "fieldday/fd_record.h"
#include "fieldday/fd_sections.h"
#include "log/contest.h"
#include "log/lifecycle.h"
#include "log/log_check.h"
#include "log/log_files.h"
#include "log/qso_entry.h"
#include "log/section_marks.h"
#include "log/shown_contact.h"
#include "review/browse.h"
#include "screen/form.h"
#include "shell/file_error.h"
#include "shell/options.h"

namespace fieldday {

std::int16_t qso_count = 0;
std::int16_t countries_count = 0;
char qso_count_text[kFigureChars + 1] = "                ";
char rate_text[kFigureChars + 1] = "                ";
char sections_text[kFigureChars + 1] = "                ";
char countries_text[kFigureChars + 1] = "                ";
int last_counted = 0;

namespace {

constexpr int kSectionKeyChars = 5;  // a section's key in the rebuild: 3 characters, 2 blanks

// A text that is not a section: a country when it holds anything but blanks.
bool is_country(const char* text) {
  return section_text_position(text) < 0 && !is_blank(text);
}

void take_country_off() {
  if (countries_count > 0) --countries_count;
}

// The contact's text is gone from the log: its section is unmarked, or a country goes.
void uncount_text(const char* text) {
  const int position = section_text_position(text);
  if (position >= 0)
    mark_section(position, 0);
  else if (!is_blank(text))
    take_country_off();
}

void blank_figure(char* text) {
  std::memset(text, ' ', kFigureChars);
  text[kFigureChars] = '\0';
}

}  // namespace

std::int32_t qso_rate() {
  if (!(op_seconds > 0.0)) return 0;  // no time counted yet (or a damaged total)
  const double rate = qso_count / (op_seconds / 3600.0);
  if (rate >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  return rate <= 0.0 ? 0 : static_cast<std::int32_t>(rate);
}

int section_text_lookup(const char* section) {
  return kf_find(&log_file, 2, section, 'S', KF_FIND_EXACT);
}

void write_qso_count_text() {
  write_figure(qso_count_text, kFigureChars, qso_count);
}

void write_rate_text() {
  write_figure(rate_text, kFigureChars, qso_rate());
}

void write_countries_text() {
  write_figure(countries_text, kFigureChars, countries_count);
}

void write_sections_text() {
  write_figure(sections_text, kFigureChars, sections_count);
}

void show_figures() {
  write_qso_count_text();
  write_rate_text();
  write_countries_text();
  if (contest_running) write_sections_text();
  redraw_entry_fields();
}

void reset_counts() {
  qso_count = 0;
  countries_count = 0;
  clear_section_marks();
  blank_figure(rate_text);
  blank_figure(sections_text);
  write_qso_count_text();
  write_countries_text();
}

int count_new_section() {
  last_counted = 0;
  const char* text = record_shadow.section;
  const int found = section_text_lookup(text);
  if (found != KF_NOT_FOUND) return found;  // logged already (0), or not known
  const int position = section_position(4);
  if (position >= 0) {
    if (!section_marked(position)) last_counted = 1;
    mark_section(position, 1);
  } else if (!is_blank(text)) {
    ++countries_count;
    last_counted = 2;
  }
  return 0;
}

void uncount_new_section() {
  if (last_counted == 1)
    mark_section(section_position(4), 0);
  else if (last_counted == 2)
    take_country_off();
  last_counted = 0;
  write_countries_text();
}

void count_after_change() {
  if (std::strncmp(saved_section, qso.section, kSectionChars) != 0) {
    // The search moves the log's position; the changed contact is found again below.
    char old_text[kSectionChars + 1];
    std::memcpy(old_text, saved_section, sizeof old_text);
    // (A lookup that could not read the log leaves the count.)
    if (section_text_lookup(old_text) == KF_NOT_FOUND) uncount_text(old_text);
  }
  write_countries_text();
  locate_saved_qso(browse_order);
}

void count_after_erase(bool text_stays) {
  if (!text_stays) uncount_text(record_shadow.section);
  --qso_count;
  write_countries_text();
  write_qso_count_text();
  write_rate_text();
  redraw_entry_fields();
}

void count_after_add() {
  ++qso_count;
  if (contest_running) {
    add_operating_time();
    write_rate_text();
  }
  write_qso_count_text();
}

bool section_worked(const char* name, int* failed) {
  const char key[kSectionKeyChars + 1] = {name[0], name[1], name[2], ' ', ' ', '\0'};
  const int result = kf_find(&log_file, 2, key, 'S', KF_FIND_AT_OR_AFTER);
  if (result != 0 && result != KF_FOUND_GREATER) {
    if (result != KF_NOT_FOUND) *failed = result;
    return false;
  }
  const int read = kf_read(&log_file, qso_table);
  if (read != 0 && !file_error_damaged_record(read)) *failed = read;
  return read == 0 && std::strncmp(qso.section, key, kSectionKeyChars) == 0;
}

int recount_from_log() {
  const FieldDayQso kept = qso;
  long contacts = 0, countries = 0;
  char previous[kSectionChars + 1] = "";
  bool have_previous = false;
  // Key 2 keeps equal texts together: each new text is counted once.
  int step = kf_step(&log_file, 2, KF_STEP_FIRST);
  claimed_count_begin();  // the claimed score's QSO points, on the same walk
  for (; step == 0; step = kf_step(&log_file, 2, KF_STEP_NEXT)) {
    ++contacts;
    const int read = kf_read(&log_file, qso_table);
    if (read != 0 && (!file_error_damaged_record(read) || !log_damage_kept(&log_file))) {
      step = read;  // the disk, or damage not told yet
      break;
    }
    if (read != 0) continue;  // counted, its text unknown
    claimed_count_contact(qso);
    if (have_previous && std::strncmp(previous, qso.section, kSectionChars) == 0) continue;
    std::memcpy(previous, qso.section, sizeof previous);
    have_previous = true;
    if (is_country(qso.section)) ++countries;
  }
  qso = kept;
  if (step != KF_NOT_FOUND) return step;  // the counts stay as they were
  claimed_count_end(&log_file);
  qso_count = static_cast<std::int16_t>(contacts);
  countries_count = static_cast<std::int16_t>(countries);
  return 0;
}

}  // namespace fieldday
