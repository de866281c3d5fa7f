// The contest seam: one constant table per program holding what differs between the two
// loggers (texts, file names, and the routines of the contest's own screens and files). The
// shell calls through it; an entry left nullptr means the program has nothing to do there.
#pragma once

struct RadioRules;

// A menu item handler: called with the title number (1..6) and the item number (1..).
using MenuHandler = void (*)(int title, int item);

// Everything the shared shell needs to know about one program.
struct ContestRules {
  // --- Texts and file names ---
  const char* program_name;         // shown on the title line, e.g. "Pellow-SS"
  const char* usage_text;           // the usage line shown when started without the launcher
  const char* quit_question;        // prompt_text of the quit confirmation
  const char* help_file;            // context help text, e.g. "pelss.hlp"
  const char* key_file;             // key-legend lines, e.g. "pelss.key"
  const char* error_code_pattern;   // snprintf pattern of show_error_code (one %i)
  const char* key_file_error;       // message when the key file cannot be used
  const char* close_error_pattern;  // printed at quit when closing the data files fails (%d)

  // --- Start-up steps, in the order the shell runs them ---
  void (*open_log_files)();                // open or create the log and the mine file
  void (*load_notepad)();                  // read the notepad text
  void (*read_options)();                  // read the options file (created when missing)
  void (*build_main_screen)();             // QSO, sections-worked and notepad windows
  void (*shift_clock)(int direction);      // 1: local time to UTC; 0: back to local time
  void (*draw_order_pointer)();            // the browse-order pointer of the QSO window
  void (*reset_first_worked)();            // section-first-worked marks of the printouts
  int (*start_stop_contest)(int running);  // start/continue question; > 0 when confirmed

  // --- Contest state ---
  bool (*contest_running)();           // the contest clock runs
  void (*stop_contest)(int kind);      // stop; kind 3 from quit (no screen updates)
  void (*operating_period_restart)();  // the companion program returned while running
  void (*add_operating_time)();        // adds the operating time so far (before leaving)

  // --- The notepad as an activity of the main loop; it returns with screen_mode set ---
  void (*notepad)();  // the notepad editor: screen_mode 0 or 'N'

  // --- Menu items that belong to the contest ---
  MenuHandler begin_ending_qso;  // " Begin QSO " / " Ending QSO " (told apart by the item)
  MenuHandler choose_qsos;       // " Choose QSOs "
  MenuHandler print_all_qsos;    // " All QSOs "
  MenuHandler new_contest;       // " New Contest "
  MenuHandler export_qsos;       // " Export QSOs "
  MenuHandler mine_entry;        // " Mine Entry "

  // --- Quit steps ---
  void (*save_notepad)();     // write the notepad text
  void (*write_options)();    // write the options file
  int (*close_data_files)();  // close the log and the mine file; sum of the results

  // --- Notepad ---
  const char* notepad_file;  // the notepad's text, e.g. "note.ss"
  int (*printer_ready)();    // printer check of the notepad's print: 0 ready, 27 given up
                             // (nullptr: the printer's status alone decides)
  void (*printer_done)();    // ends the notepad's print job and delivers it (nullptr: closed)
  // --- Options dialogues and the DOS shell (nullptr: the Pellow-SS text) ---
  const char* utc_refused;        // message for a UTC offset outside -12..12
  const char* shell_hint;         // line shown above the DOS shell's prompt
  const char* results_file;       // what " View Results " shows ("printss.dat")
  void (*rebuild_main_screen)();  // the working windows anew in the colour scheme (colours)
  // --- Network (Pellow-FD's group of stations) ---
  MenuHandler network_setting;  // " Network " (Options menu), nullptr where there is none
  // --- The rig and the CW keys (radio/radio_rules.h); nullptr: none ---
  const RadioRules* radio;
};
