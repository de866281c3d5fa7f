// The Sweepstakes log table: file names and texts of Pellow-SS, its entry form and the
// routines of its rules, the layout of pelss.opt, and the start-up steps built on them.
#include "sweepstakes/ss_log.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "log/contact_flow.h"
#include "log/lifecycle.h"
#include "log/log_check.h"
#include "log/log_settings.h"
#include "log/mine_entry.h"
#include "log/qso_entry.h"
#include "review/browse.h"
#include "review/search.h"
#include "shell/file_error.h"
#include "sweepstakes/qso_record.h"
#include "sweepstakes/score.h"
#include "sweepstakes/ss_browse.h"
#include "sweepstakes/ss_entry.h"
#include "sweepstakes/ss_print.h"
#include "sweepstakes/ss_statistics.h"

char first_worked_marks[122];

namespace {

constexpr int kOpSecondsOffset = 9;
constexpr int kPointsOffset = 17;
constexpr int kSsOptionsBytes = 25;

// A total read back from the options file: a count of seconds or points, never negative.
double checked_total(const std::uint8_t* file, int length, int offset) {
  if (length < offset + 8) return 0.0;
  const double v = options_get_double(file + offset);
  return std::isfinite(v) && v >= 0.0 ? v : 0.0;
}

void store_totals(std::uint8_t* file) {
  options_put_double(file + kOpSecondsOffset, op_seconds);
  options_put_double(file + kPointsOffset, points_total);
}

void load_totals(const std::uint8_t* file, int length) {
  op_seconds = checked_total(file, length, kOpSecondsOffset);
  points_total = checked_total(file, length, kPointsOffset);
}

bool log_is_empty() {
  return next_serial == 1;
}

void reset_totals() {
  points_total = 0.0;
}

void new_log_reset() {
  next_serial = 1;
  points_total = 0.0;
  clear_section_marks();
  blank_figures();
  write_next_serial_text();
}

double counted_points = 0.0;  // the points of the log as the start-up counted them

int count_points() {
  const int rc = count_log_points(&counted_points);
  if (rc != KF_NOT_OPEN) return rc;
  counted_points = points_total;  // no log open: the stored score stands
  return 0;
}

int next_order(int order) {
  return order >= 3 ? 1 : order + 1;
}

}  // namespace

const OptionsLayout sweepstakes_options = {
    .file_name = "pelss.opt",
    .size = kSsOptionsBytes,
    .store_totals = store_totals,
    .load_totals = load_totals,
};

const LogRules sweepstakes_log = {
    .log_name = "sweep.dat",
    .mine_name = "rigss.dat",
    .qso_table = qso_table,
    .mine_table = mine_table,
    .creating_log = "\n\n\n\n Creating SWEEP.DAT...",
    .log_open_error = "\n\n Open ERROR SWEEP.DAT: %d\n",
    .creating_mine = "\n\n\n\n Creating Mine data file...",
    .mine_open_error = "\n\n ERROR RIGSS.DAT: %i\n",
    .log_in_use = "\n\n SWEEP.DAT is in use by another program.\n",
    .mine_in_use = "\n\n RIGSS.DAT is in use by another program.\n",
    .read_last_record = ss_read_last_contact,
    .window_title = "Sweepstakes Contest",
    .fields = ss_entry_fields,
    .field_count = ss_entry_field_count,
    .call_leave = dupe_check,
    .write_labels = ss_write_labels,
    .pointer_rows = {0, 5, 9, 15, 0},
    .next_order = next_order,
    .load_data_files = load_precedences,
    .show_next_number = write_next_serial_text,
    .save_before_key = ss_save_before_key,
    .add_qso = add_contact,
    .clear_entry = clear_entry,
    .change_qso = change_shown_qso,
    .search = search_log,
    .erase_qso = erase_qso,
    .next_browse_order = next_browse_order,
    .next_mine = next_mine_entry,
    .page_up = previous_contact,
    .page_down = next_contact,
    .change_date_time = change_date_time,
    .on_off = qso.on_off,
    .log_is_empty = log_is_empty,
    .reset_totals = reset_totals,
    .rebuild_counts = rebuild_sections,
    .new_log_reset = new_log_reset,
    .entry_order_key = 3,
    .step_to_last_contact = nullptr,  // the entry numbers go up with time
    .stop_question = "  Stop Contest.",
    .start_question = "  Start New Contest.",
    .continue_question = "  Continue Contest.",
    .erase_archive_question = "  Erase Previous SWEEP.OLD",
    .log_archive = "sweep.old",
    .del_archive = "del sweep.old >NUL",
    .del_options_archive = "del optss.old >NUL",
    .copy_options = "copy pelss.opt optss.old >NUL",
    .rename_log = "ren sweep.dat sweep.old >NUL",
    .log_created = "Creating SWEEP.DAT",
    .log_create_error = "ERROR: SWEEP.DAT",
    .log_reopened = "DOS Error 2: log reopened.",
    .log_recreated = "DOS Error 2: new log made.",
    .log_lost = "DOS Error 2: ERROR SWEEP.DAT",
    .write_sections_figure = write_sections_text,
    .cell_worked = section_worked,
    .write_counted_figures = write_counted_figures,
    .count_failed_text = "The score could not be counted.",
    .mine_screen = &ss_mine_screen,
    .print = &ss_print_rules,
    .change_stamped = change_stamped_qso,
    .identity = &sweepstakes_identity,
    .contact = &sweepstakes_contact,
    .listener = nullptr,
    .search_table = &sweepstakes_search,
    .statistics = &sweepstakes_statistics,
};

void ss_open_log_files() {
  log_rules = &sweepstakes_log;
  open_log_files();
}

void ss_read_options() {
  options_layout = &sweepstakes_options;
  options_file(0);
  // The log is the truth: after a crash the stored points may lag behind it. A count that
  // cannot be made is never taken for a score (start-up tries again, or tells it).
  log_startup_pass(&log_file, sweepstakes_log.log_name, qso_table, "contacts", "the score",
                   count_points);
  if (counted_points != points_total) points_total = counted_points;
}

void ss_write_options() {
  options_layout = &sweepstakes_options;
  options_file(1);
}

namespace {
// After a crash or damage the last entry of the entry-number index may not be the highest: the
// next number is one more than the highest number sent that any readable contact holds. 0, or
// the code of a read of the index that failed.
int serial_after_every_contact() {
  int rc = kf_step(&log_file, 3, KF_STEP_FIRST);
  for (; rc == 0; rc = kf_step(&log_file, 3, KF_STEP_NEXT)) {
    if (kf_read(&log_file, qso_table) != 0) continue;
    const std::int32_t sent = std::atoi(qso.number_sent);
    if (sent >= next_serial) next_serial = sent + 1;
    if (sequence_value(qso.sequence) > next_serial) next_serial = sequence_value(qso.sequence);
  }
  // The form holds the last readable contact, as without the scan: it is the current record.
  kf_find(&log_file, 3, qso.sequence, 'S', KF_FIND_EXACT);
  return rc == KF_NOT_FOUND ? 0 : rc;
}

// 0, or the code of a read that failed (the index itself, or the disk under it): a log whose
// index cannot be read is never taken for an empty one.
int read_last_contact() {
  next_serial = 1;
  int rc = kf_step(&log_file, 3, KF_STEP_LAST);
  if (rc == KF_NOT_FOUND) return 0;  // an empty log: next_serial stays 1
  if (rc != 0) return rc;
  rc = kf_read(&log_file, qso_table);
  if (rc == 0) {
    next_serial = sequence_value(qso.sequence);
    // The next contact is on the band and frequency of the last one.
    keep_band_and_frequency();
    return 0;
  }
  if (!file_error_damaged_record(rc)) return rc;  // the disk, not the record
  // The last contact cannot be read: count the contacts after the last readable one, whose
  // entry numbers are at least that many higher.
  std::int32_t after = 1;
  while ((rc = kf_step(&log_file, 3, KF_STEP_PREV)) == 0) {
    rc = kf_read(&log_file, qso_table);
    if (rc == 0) {
      next_serial = sequence_value(qso.sequence) + after;
      return 0;
    }
    if (!file_error_damaged_record(rc)) return rc;
    ++after;
  }
  if (rc != KF_NOT_FOUND) return rc;
  next_serial = after + 1;
  return 0;
}
}  // namespace

int ss_read_last_contact() {
  int rc = read_last_contact();
  if (rc == 0 && log_check_suspect()) rc = serial_after_every_contact();
  return rc;
}

void ss_reset_first_worked() {
  std::memset(first_worked_marks, '0', sizeof first_worked_marks);
}
