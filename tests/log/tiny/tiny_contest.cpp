// The zones contest's table: its texts and files, the QSO window, the counts, the lifecycle
// texts, the mine screen, the options file and a listener that writes what the log told it to
// heard.txt.
#include "tiny_contest.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "app/app.h"
#include "log/contact_flow.h"
#include "log/lifecycle.h"
#include "log/log_files.h"
#include "log/log_listener.h"
#include "log/log_rules.h"
#include "log/log_settings.h"
#include "log/mine_entry.h"
#include "log/qso_entry.h"
#include "log/section_marks.h"
#include "review/browse.h"
#include "review/choose.h"
#include "review/export.h"
#include "review/print.h"
#include "review/search.h"
#include "shell/contest_rules.h"
#include "shell/message.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "tiny_parts.h"

namespace tiny {

namespace {

constexpr int kOpSecondsOffset = kOptionsHeadBytes;

void store_totals(std::uint8_t* file) {
  options_put_double(file + kOpSecondsOffset, op_seconds);
}

void load_totals(const std::uint8_t* file, int length) {
  const double v = length >= kOpSecondsOffset + 8 ? options_get_double(file + kOpSecondsOffset) : 0;
  op_seconds = std::isfinite(v) && v >= 0.0 ? v : 0.0;
}

const OptionsLayout options = {
    .file_name = "pelzt.opt",
    .size = kOpSecondsOffset + 8,
    .store_totals = store_totals,
    .load_totals = load_totals,
};

const MineField mine_fields[] = {
    {7, 1, "____________", mine.my_call, 'A'},
    {7, 2, "__", mine.my_zone, 'N'},
    {7, 3, "__________", mine.my_name, 'A'},
};

const MineScreen mine_screen = {
    .col = 54,
    .row = 3,
    .height = 6,
    .width = 23,
    .title = " Mine Entry ",
    .labels = "Call:\n Zone:\n Name:",
    .fields = mine_fields,
    .field_count = sizeof mine_fields / sizeof mine_fields[0],
    .added = "Mine entry Added.",
    .saved = "Mine entry Saved.",
    .no_entry = "No entry to Save.",
    .erased = "Mine entry Erased.",
    .setup_first = "Setup Mine Entry first.",
};

// The listener: one line per event, "added 00001 K1AA", in heard.txt.
void heard(const std::string& line) {
  if (std::FILE* f = std::fopen("heard.txt", "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

std::string trimmed(const char* s, std::size_t n) {
  std::string t(s, strnlen(s, n));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

void heard_start(const FieldDesc*, KeyFile*, const char*) {
  heard("start " + std::to_string(contacts));
}
void heard_added(const FieldDesc*) {
  heard("added " + trimmed(qso.number, 5) + " " + trimmed(qso.call, 12));
}
void heard_changed(const char* old_id, const FieldDesc*) {
  heard("changed " + trimmed(old_id, 5) + " " + trimmed(qso.call, 12) + " " + trimmed(qso.zone, 2));
}
void heard_erased(const char* id) {
  heard("erased " + trimmed(id, 5));
}
void heard_cleared() {
  heard("cleared");
}

const LogListener listener = {
    .start = heard_start,
    .added = heard_added,
    .changed = heard_changed,
    .erased = heard_erased,
    .cleared = heard_cleared,
    .vet = nullptr,
    .form_cleared = nullptr,
};

void no_network(int, int) {
  show_message("Network: Field Day only.", 0, 1, kMessageShow);
}

void export_zones(int, int) {
  export_qsos(export_rules);
}

const LogRules log_table = {
    .log_name = "zones.dat",
    .mine_name = "rigzt.dat",
    .qso_table = qso_table,
    .mine_table = mine_table,
    .creating_log = "\n\n\n\n Creating ZONES.DAT...",
    .log_open_error = "\n\n Open ERROR ZONES.DAT: %d\n",
    .creating_mine = "\n\n\n\n Creating Mine data file...",
    .mine_open_error = "\n\n ERROR RIGZT.DAT: %i\n",
    .log_in_use = "\n\n ZONES.DAT is in use by another program.\n",
    .mine_in_use = "\n\n RIGZT.DAT is in use by another program.\n",
    .read_last_record = start_from_log,
    .window_title = "Zones Contest",
    .fields = entry_fields,
    .field_count = entry_field_count,
    .call_leave = nullptr,
    .write_labels = write_labels,
    .pointer_rows = {0, 5, 6, 13, 0},
    .next_order = next_order,
    .load_data_files = nullptr,
    .show_next_number = write_figures,
    .save_before_key = save_before_key,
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
    .reset_totals = nullptr,
    .rebuild_counts = rebuild_sections,
    .new_log_reset = new_log_reset,
    .entry_order_key = 3,
    .step_to_last_contact = nullptr,
    .stop_question = "  Stop Contest.",
    .start_question = "  Start New Contest.",
    .continue_question = "  Continue Contest.",
    .erase_archive_question = "  Erase Previous ZONES.OLD",
    .log_archive = "zones.old",
    .del_archive = "del zones.old >NUL",
    .del_options_archive = "del optzt.old >NUL",
    .copy_options = "copy pelzt.opt optzt.old >NUL",
    .rename_log = "ren zones.dat zones.old >NUL",
    .log_created = "Creating ZONES.DAT",
    .log_create_error = "ERROR: ZONES.DAT",
    .log_reopened = "DOS Error 2: log reopened.",
    .log_recreated = "DOS Error 2: new log made.",
    .log_lost = "DOS Error 2: ERROR ZONES.DAT",
    .write_sections_figure = write_figures,
    .cell_worked = cell_worked,
    .write_counted_figures = write_figures,
    .count_failed_text = "The score could not be counted.",
    .mine_screen = &mine_screen,
    .print = &print_rules,
    .change_stamped = change_stamped_qso,
    .identity = &identity,
    .contact = &contact_rules,
    .listener = &listener,
    .search_table = &search,
};

void open_files() {
  log_rules = &log_table;
  open_log_files();
}

void read_options() {
  options_layout = &options;
  options_file(0);
}

void write_options() {
  options_layout = &options;
  options_file(1);
}

}  // namespace

const ContestRules rules = {
    .program_name = "Pellow-ZT",
    .usage_text = " Use 'pelgo' to run Pellow-ZT.  ",
    .quit_question = "  Quit Pellow-ZT.",
    .help_file = "pelss.hlp",
    .key_file = "pelss.key",
    .error_code_pattern = "ERROR %i. See manual.",
    .key_file_error = "ERROR: PELSS.KEY",
    .close_error_pattern = "\nError closing data file: %d\n",
    .open_log_files = open_files,
    .load_notepad = load_notepad_file,
    .read_options = read_options,
    .build_main_screen = build_main_screen,
    .shift_clock = shift_clock,
    .draw_order_pointer = draw_order_pointer,
    .reset_first_worked = nullptr,
    .start_stop_contest = start_stop_contest,
    .contest_running = contest_is_running,
    .stop_contest = stop_contest,
    .operating_period_restart = restart_operating_period,
    .add_operating_time = add_operating_time,
    .notepad = notepad_activity,
    .begin_ending_qso = begin_ending_qso,
    .choose_qsos = choose_qsos,
    .print_all_qsos = print_all_qsos,
    .new_contest = new_contest,
    .export_qsos = export_zones,
    .mine_entry = mine_entry_screen,
    .save_notepad = save_notepad_file,
    .write_options = write_options,
    .close_data_files = close_log_files,
    .notepad_file = "note.zt",
    .printer_ready = wait_printer_ready,
    .printer_done = print_end_job,
    .utc_refused = nullptr,
    .shell_hint = nullptr,
    .results_file = "printzt.dat",
    .rebuild_main_screen = rebuild_main_screen,
    .network_setting = no_network,
};

}  // namespace tiny
