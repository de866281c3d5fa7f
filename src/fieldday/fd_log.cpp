// The Field Day log table: file names and texts of Pellow-FD, its entry form and the routines
// of its rules, the layout of pelfd.opt, and the start-up steps built on them.
#include "fieldday/fd_log.h"

#include <cmath>
#include <cstring>
#include <string>

#include "fieldday/contest.h"
#include "fieldday/fd_aids.h"
#include "fieldday/fd_band.h"
#include "fieldday/fd_bonus.h"
#include "fieldday/fd_bonus_window.h"
#include "fieldday/fd_claimed.h"
#include "fieldday/fd_counts.h"
#include "fieldday/fd_entry.h"
#include "fieldday/fd_export.h"
#include "fieldday/fd_group.h"
#include "fieldday/fd_print.h"
#include "fieldday/fd_radio.h"
#include "fieldday/fd_record.h"
#include "fieldday/fd_review.h"
#include "fieldday/fd_statistics.h"
#include "fieldday/fd_summary.h"
#include "fieldday/fd_texts.h"
#include "log/contact_flow.h"
#include "log/lifecycle.h"
#include "log/log_check.h"
#include "log/log_files.h"
#include "log/log_listener.h"
#include "log/log_settings.h"
#include "log/qso_entry.h"
#include "log/section_marks.h"
#include "net/net_dialogue.h"
#include "net/net_hooks.h"
#include "review/browse.h"
#include "review/search.h"
#include "shell/file_error.h"
#include "shell/message.h"
#include "shell/startup.h"

namespace fieldday {

namespace {

constexpr int kDayKeyChars = 25;  // the day number's base-2 digits

// Goes by the count in memory, not by the log itself. Until recount_from_log has run, a log of 256
// contacts would pass for empty, because the options file gives that count back as 0.
bool log_is_empty() {
  return qso_count == 0;
}

// A time text ("Sat Jun 28 18:00:00 2025") as a text that sorts in time: year, month, day,
// hh:mm:ss. A month that is not one sorts last, as the day key counts it (December).
std::string moment_of(const char* t) {
  static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  int month = 11;
  for (int m = 0; m < 12; ++m)
    if (std::strncmp(t + 4, kMonths + 3 * m, 3) == 0) month = m;
  return std::string(t + 20, 4) + static_cast<char>('A' + month) + std::string(t + 8, 2) +
         std::string(t + 11, 8);
}

}  // namespace

void store_totals(std::uint8_t* file) {
  file[kQsoCountOffset] = static_cast<std::uint8_t>(qso_count & 0xFF);
  file[kCountriesOffset] = static_cast<std::uint8_t>(countries_count & 0xFF);
  options_put_double(file + kOpSecondsOffset, op_seconds);
  file[kDupeRuleOffset] = dupe_rule == DupeRule::band_text ? 1 : 0;
}

void load_totals(const std::uint8_t* file, int length) {
  qso_count = length > kQsoCountOffset ? file[kQsoCountOffset] : 0;
  countries_count = length > kCountriesOffset ? file[kCountriesOffset] : 0;
  double seconds = 0.0;
  if (length >= kOpSecondsOffset + 8) seconds = options_get_double(file + kOpSecondsOffset);
  op_seconds = std::isfinite(seconds) && seconds >= 0.0 ? seconds : 0.0;
  // Any other value than 1 (a damaged byte, or none) is the band and mode rule.
  dupe_rule = length > kDupeRuleOffset && file[kDupeRuleOffset] == 1 ? DupeRule::band_text
                                                                     : DupeRule::band_and_mode;
  show_dupe_rule_item();
}

const OptionsLayout fieldday_options = {
    .file_name = "pelfd.opt",
    .size = kOptionsBytes,
    .store_totals = store_totals,
    .load_totals = load_totals,
};

namespace {
// The fields point into the shared `mine` record, the one that reads through mine_table fill.
const MineField mine_fields[] = {
    {7, 1, "____________", mine.my_call, 'A'},
    {7, 2, "___", mine.my_exchange, 'A'},
    {7, 3, "___", mine.my_section, 'A'},
    {7, 4, "___", mine.my_mode, 'A'},
};
}  // namespace

const MineScreen mine_screen = {
    .col = 54,
    .row = 3,
    .height = 9,
    .width = 23,
    .title = " Mine Entry ",
    .labels = kMineLabels,
    .fields = mine_fields,
    .field_count = sizeof mine_fields / sizeof mine_fields[0],
    .added = kMineAdded,
    .saved = kMineSaved,
    .no_entry = kMineNoEntry,
    .erased = kMineErased,
    .setup_first = kMineSetupFirst,
};

namespace {
// After the main screen is built: the contact count decides whether a start is a new Field
// Day, and a count that cannot be made is never taken for an empty log (start-up tries again,
// or tells it). Then the network (off unless turned on) and every figure.
void recount_at_start() {
  log_startup_pass(&log_file, contest.files.log_name, qso_table, "contacts", "the counts",
                   recount_from_log);
  net::group_rule_band = fd_group_rule_band;        // the group's check: the rule in force
  listener_start(qso_table, &log_file, call_used);  // network: off unless turned on
  kf_step(&log_file, 4, KF_STEP_LAST);
  show_figures();
}
}  // namespace

// The items of the Field Day entry beside its log.
const EntryItems fieldday_entry_items = {
    .bonus_setting = fd_bonus_setting,
    .print_summary = fd_print_summary,
    .export_qsos = fd_export_qsos,  // this station's log or the group's
};

const Contest contest = {
    .texts =
        {
            .program_name = "Pellow-FD",
            .usage_text = " Use 'pelgo' to run Pellow-FD.  ",
            .quit_question = "  Quit Pellow-FD.",
            .help_file = "pelfd.hlp",
            .key_file = "pelfd.key",
            .error_code_pattern = "ERROR %i.",
            .key_file_error = "ERROR: PELFD.KEY",
            .close_error_pattern = "\nError: FIELD.DAT %d\n",
            .notepad_file = "note.fd",
            .utc_refused = "Invalid UTC.",
            .shell_hint = "Pellow: Type 'exit' to return.",
            .results_file = kPrintFile,
        },
    .files =
        {
            .log_name = "field.dat",
            .mine_name = "rigfd.dat",
            .qso_table = qso_table,
            .mine_table = mine_table,
            .creating_log = "\n\n\n\n Creating FIELD.DAT...",
            .log_open_error = "\n\n ERROR: FIELD.DAT: %d\n",
            .creating_mine = "\n\n\n\n Creating Rig data file...",
            .mine_open_error = "\n\n ERROR opening rigfd.dat: %i\n",
            .log_in_use = "\n\n FIELD.DAT is in use by another program.\n",
            .mine_in_use = "\n\n RIGFD.DAT is in use by another program.\n",
            .on_off = qso.on_off,
            .entry_order_key = 4,
            .step_to_last_contact = step_to_latest_contact,
        },
    .entry =
        {
            .window_title = "Field Day Contest",
            .fields = entry_fields,
            .field_count = entry_field_count,
            .call_leave = nullptr,  // the duplicate rule runs on F3 and F4 only
            .write_labels = write_labels,
            .pointer_rows = {0, 5, 7, 0, 14},
            .next_order = next_order,
            .load_data_files = nullptr,
            .show_figures = show_figures,
            .save_before_key = save_before_key,
            .clear_entry = clear_entry,
            .grid_lines = kSectionLines,
            .grid_cols = kSectionLineBytes,
        },
    .counts =
        {
            .start_from_log = read_last_contact,
            .options_read = nullptr,
            .screen_built = recount_at_start,
            .log_is_empty = log_is_empty,
            .reset_totals = nullptr,
            .new_log_reset = reset_counts,
            .write_sections_figure = write_sections_text,
            .cell_worked = section_worked,
            .write_counted_figures = write_sections_text,
            .count_failed_text = "The sections could not be counted.",
        },
    .lifecycle =
        {
            .stop_question = "  Stop Field Day.",
            .start_question = "  Start New Field Day.",
            .continue_question = "  Continue Field Day.",
            .erase_archive_question = "  Erase Previous FIELD.OLD",
            .log_archive = "field.old",
            .del_archive = "del field.old >NUL",
            .del_options_archive = "del optfd.old >NUL",
            .copy_options = "copy pelfd.opt optfd.old >NUL",
            .rename_log = "ren field.dat field.old >NUL",
            .log_created = "Creating FIELD.DAT",
            .log_create_error = "ERROR: FIELD.DAT",
            .log_lost = "DOS Error 2: ERROR FIELD.DAT",
        },
    .contact = &fieldday_contact,
    .identity = &fieldday_identity,
    .search = &fieldday_search,
    .print = &fieldday_print,
    .export_rules = &fieldday_export,
    .mine_screen = &mine_screen,
    .options = &fieldday_options,
    .network_setting = net::network_setting,  // the Options menu's " Network " item
    .listener = &score_listener,              // the claimed score's tally, then the group network
    .dupe_rule_setting = toggle_dupe_rule,    // the Options menu's " Dupes By Mode " item
    .entry_items = &fieldday_entry_items,     // " Bonus ", " Summary ", the group's export
    .radio = &fd_radio,                       // the rig and the CW keys
    .aids = &entry_aids,                      // check partial, the call history
    .statistics = &statistics,                // the rate line, the Statistics window
};

int step_to_latest_contact() {
  int rc = kf_step(&log_file, 4, KF_STEP_LAST);
  if (rc == 0) rc = kf_read(&log_file, qso_table);
  if (rc != 0) return rc;
  char day[kDayKeyChars + 1];
  std::memcpy(day, qso.day_key, sizeof day);
  day[kDayKeyChars] = '\0';
  // Every contact of the last day, the latest stamp kept (the last of equal ones).
  int latest = -1, steps = 0;
  std::string latest_moment;
  rc = kf_find(&log_file, 4, day, 'S', KF_FIND_EXACT);
  for (; rc == 0; ++steps, rc = kf_step(&log_file, 4, KF_STEP_NEXT)) {
    const int read = kf_read(&log_file, qso_table);
    if (read != 0) {
      if (file_error_damaged_record(read)) continue;  // its stamp is not known
      return read;
    }
    if (std::strncmp(qso.day_key, day, kDayKeyChars) != 0) break;
    const std::string moment = moment_of(qso.date_time);
    if (latest < 0 || moment >= latest_moment) {
      latest = steps;
      latest_moment = moment;
    }
  }
  if (rc != 0 && rc != KF_NOT_FOUND) return rc;
  if (latest < 0) return kf_step(&log_file, 4, KF_STEP_LAST);  // none could be read
  rc = kf_find(&log_file, 4, day, 'S', KF_FIND_EXACT);
  for (int i = 0; rc == 0 && i < latest; ++i) rc = kf_step(&log_file, 4, KF_STEP_NEXT);
  return rc;
}

int read_last_contact() {
  const int rc = step_to_latest_contact();
  // An empty log; or a last contact that cannot be read, which leaves the form blank.
  if (rc == KF_NOT_FOUND || file_error_damaged_record(rc)) return 0;
  if (rc != 0) return rc;
  // The next contact is on the band and frequency, and by the operator, of the one logged
  // last in time.
  if (kf_read(&log_file, qso_table) == 0) keep_carried_values();
  return 0;
}

}  // namespace fieldday
