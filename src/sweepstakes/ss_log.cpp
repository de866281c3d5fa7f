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
#include "shell/message.h"
#include "sweepstakes/contest.h"
#include "sweepstakes/qso_record.h"
#include "sweepstakes/score.h"
#include "sweepstakes/ss_aids.h"
#include "sweepstakes/ss_browse.h"
#include "sweepstakes/ss_entry.h"
#include "sweepstakes/ss_export.h"
#include "sweepstakes/ss_print.h"
#include "sweepstakes/ss_radio.h"
#include "sweepstakes/ss_statistics.h"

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

namespace {
// " Network " (Options menu): a Sweepstakes station logs alone.
void no_network(int, int) {
  show_message("Network: Field Day only.", 0, 1, kMessageShow);
}
// The duplicate-rule item (Options menu): Sweepstakes has one rule, a call once.
void no_dupe_rule(int, int) {
  show_message("Dupes: Field Day only.", 0, 1, kMessageShow);
}
// " Bonus " (Options menu) and " Summary " (Print menu): a Field Day entry's.
void no_bonus(int, int) {
  show_message("Bonus: Field Day only.", 0, 1, kMessageShow);
}
void no_summary(int, int) {
  show_message("Summary: Field Day only.", 0, 1, kMessageShow);
}
const EntryItems no_entry_items = {
    .bonus_setting = no_bonus,
    .print_summary = no_summary,
    .export_qsos = nullptr,  // the export of export_rules
};

// After the options file is read: the log is the truth, and after a crash the stored points
// may lag behind it. A count that cannot be made is never taken for a score (start-up tries
// again, or tells it).
void recount_points() {
  log_startup_pass(&log_file, sweepstakes::contest.files.log_name, qso_table, "contacts",
                   "the score", count_points);
  if (counted_points != points_total) points_total = counted_points;
}
}  // namespace

namespace sweepstakes {

const Contest contest = {
    .texts =
        {
            .program_name = "Pellow-SS",
            .usage_text = " Use 'pelgo' to run Pellow-SS.  ",
            .quit_question = "  Quit Pellow-SS.",
            .help_file = "pelss.hlp",
            .key_file = "pelss.key",
            .error_code_pattern = "ERROR %i. See manual.",
            .key_file_error = "ERROR: PELSS.KEY",
            .close_error_pattern = "\nError closing data file: %d\n",
            .notepad_file = "note.ss",
            .utc_refused = "Incorrect UTC value.",
            .shell_hint = " Pellow:  Type 'exit' to return.",
            .results_file = "printss.dat",
        },
    .files =
        {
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
            .on_off = qso.on_off,
            .entry_order_key = 3,
            .step_to_last_contact = nullptr,  // the entry numbers go up with time
        },
    .entry =
        {
            .window_title = "Sweepstakes Contest",
            .fields = entry_fields,
            .field_count = entry_field_count,
            .call_leave = dupe_check,
            .write_labels = write_labels,
            .pointer_rows = {0, 5, 9, 15, 0},
            .next_order = next_order,
            .load_data_files = load_precedences,
            .show_figures = write_next_serial_text,
            .save_before_key = save_before_key,
            .clear_entry = clear_entry,
            .grid_lines = kSectionLines,
            .grid_cols = kSectionLineBytes,
        },
    .counts =
        {
            .start_from_log = read_last_contact,
            .options_read = recount_points,
            .screen_built = nullptr,
            .log_is_empty = log_is_empty,
            .reset_totals = reset_totals,
            .new_log_reset = new_log_reset,
            .write_sections_figure = write_sections_text,
            .cell_worked = section_worked,
            .write_counted_figures = write_counted_figures,
            .count_failed_text = "The score could not be counted.",
        },
    .lifecycle =
        {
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
            .log_lost = "DOS Error 2: ERROR SWEEP.DAT",
        },
    .contact = &sweepstakes_contact,
    .identity = &sweepstakes_identity,
    .search = &sweepstakes_search,
    .print = &sweepstakes_print,
    .export_rules = &sweepstakes_export,
    .mine_screen = &mine_screen,
    .options = &sweepstakes_options,
    .network_setting = no_network,  // the group network is Pellow-FD's
    .listener = nullptr,
    .dupe_rule_setting = no_dupe_rule,      // the band and mode rule is Pellow-FD's
    .entry_items = &no_entry_items,         // power, bonuses and the summary are Pellow-FD's
    .radio = &ss_radio,                     // the rig and the CW keys
    .aids = &ss_entry_aids,                 // check partial, the call history, the heard line
    .statistics = &sweepstakes_statistics,  // the rate line, the Statistics window
};

}  // namespace sweepstakes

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
int read_last_in_entry_order() {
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

int sweepstakes::read_last_contact() {
  int rc = read_last_in_entry_order();
  if (rc == 0 && log_check_suspect()) rc = serial_after_every_contact();
  return rc;
}
