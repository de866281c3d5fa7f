// The rules table of Pellow-SS: its texts and file names, and the routines of the Sweepstakes
// log, entry screen and contest clock as they join the program. The Sweepstakes log's own
// table (files, form, texts of the lifecycle) is sweepstakes_log; its start-up step makes it
// the running one.
#include "sweepstakes/rules.h"

#include "log/lifecycle.h"
#include "log/qso_entry.h"
#include "shell/options.h"
#include "sweepstakes/qso_record.h"
#include "sweepstakes/ss_log.h"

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
    .load_notepad = nullptr,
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
    .qso_entry = qso_entry,
    .notepad = nullptr,
    .begin_ending_qso = nullptr,
    .choose_qsos = nullptr,
    .print_all_qsos = nullptr,
    .new_contest = new_contest,
    .export_qsos = nullptr,
    .mine_entry = nullptr,
    .save_notepad = nullptr,
    .write_options = ss_write_options,
    .close_data_files = close_log_files,
    .network_setting = nullptr,  // the group network is Pellow-FD's
};
