// The rules table of Pellow-SS: its texts and file names, and the routines of the Sweepstakes
// log, entry screen and contest clock as they join the program. The Sweepstakes log's own
// table (files, form, texts of the lifecycle) is sweepstakes_log; its start-up step makes it
// the running one.
#include "sweepstakes/rules.h"

#include "log/lifecycle.h"
#include "log/log_settings.h"
#include "log/mine_entry.h"
#include "log/qso_entry.h"
#include "review/browse.h"
#include "review/choose.h"
#include "review/print.h"
#include "shell/message.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "sweepstakes/qso_record.h"
#include "sweepstakes/ss_export.h"
#include "sweepstakes/ss_log.h"
#include "sweepstakes/ss_radio.h"

namespace {
// " Network " (Options menu): a Sweepstakes station logs alone.
void no_network(int, int) {
  show_message("Network: Field Day only.", 0, 1, kMessageShow);
}
}  // namespace

const ContestRules sweepstakes_rules = {
    .program_name = "Pellow-SS",
    .usage_text = " Use 'pelgo' to run Pellow-SS.  ",
    .quit_question = "  Quit Pellow-SS.",
    .help_file = "pelss.hlp",
    .key_file = "pelss.key",
    .error_code_pattern = "ERROR %i. See manual.",
    .key_file_error = "ERROR: PELSS.KEY",
    .close_error_pattern = "\nError closing data file: %d\n",
    .open_log_files = ss_open_log_files,
    .load_notepad = load_notepad_file,
    .read_options = ss_read_options,
    .build_main_screen = build_main_screen,
    .shift_clock = shift_clock,
    .draw_order_pointer = draw_order_pointer,
    .reset_first_worked = ss_reset_first_worked,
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
    .export_qsos = ss_export_qsos,
    .mine_entry = mine_entry_screen,
    .save_notepad = save_notepad_file,
    .write_options = ss_write_options,
    .close_data_files = close_log_files,
    .notepad_file = "note.ss",
    .printer_ready = wait_printer_ready,
    .printer_done = print_end_job,
    .utc_refused = nullptr,
    .shell_hint = nullptr,
    .results_file = nullptr,
    .rebuild_main_screen = rebuild_main_screen,
    .network_setting = no_network,  // the group network is Pellow-FD's
    .radio = &ss_radio,             // the rig and the CW keys
};
