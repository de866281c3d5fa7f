// The rules table of Pellow-FD: its texts and file names, and the routines of the Field Day
// log, entry screen and contest clock as they join the program. The Field Day log's own table
// (files, form, texts of the lifecycle) is fieldday_log; its start-up step makes it the
// running one.
#include "fieldday/rules.h"

#include "fieldday/fd_export.h"
#include "fieldday/fd_log.h"
#include "fieldday/fd_radio.h"
#include "log/lifecycle.h"
#include "log/log_files.h"
#include "log/log_settings.h"
#include "log/mine_entry.h"
#include "log/qso_entry.h"
#include "net/net_settings.h"
#include "review/browse.h"
#include "review/choose.h"
#include "review/print.h"
#include "shell/options.h"
#include "shell/startup.h"

const ContestRules fieldday_rules = {
    .program_name = "Pellow-FD",
    .usage_text = " Use 'pelgo' to run Pellow-FD.  ",
    .quit_question = "  Quit Pellow-FD.",
    .help_file = "pelfd.hlp",
    .key_file = "pelfd.key",
    .error_code_pattern = "ERROR %i.",
    .key_file_error = "ERROR: PELFD.KEY",
    .close_error_pattern = "\nError: FIELD.DAT %d\n",
    .open_log_files = fieldday::open_files,
    .load_notepad = load_notepad_file,
    .read_options = fieldday::read_options,
    .build_main_screen = fieldday::build_screen,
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
    .export_qsos = fd_export_qsos,
    .mine_entry = mine_entry_screen,
    .save_notepad = save_notepad_file,
    .write_options = fieldday::write_options,
    .close_data_files = close_log_files,
    .notepad_file = "note.fd",
    .printer_ready = wait_printer_ready,
    .printer_done = print_end_job,
    .utc_refused = "Invalid UTC.",
    .shell_hint = "Pellow: Type 'exit' to return.",
    .results_file = "printfd.dat",
    .rebuild_main_screen = rebuild_main_screen,
    // Network: the Options menu's " Network " item.
    .network_setting = net::network_setting,
    .radio = &fieldday::fd_radio,  // the rig and the CW keys
};
