// The state of the running program that the driver sets up and the shell's parts read: the
// program's own texts, the hooks of the contest clock and the screen, and the program-wide
// values of the main loop.
#pragma once

inline constexpr int kCallUsedBytes = 21;  // call_used: 20 characters and the terminator

// A menu item handler: called with the title number (1..6) and the item number (1..).
using MenuHandler = void (*)(int title, int item);

// The texts and file names of one program.
struct ProgramTexts {
  const char* program_name;         // shown on the title line, e.g. "Pellow-SS"
  const char* usage_text;           // the usage line shown when started without the launcher
  const char* quit_question;        // prompt_text of the quit confirmation
  const char* help_file;            // context help text, e.g. "pelss.hlp"
  const char* key_file;             // key-legend lines, e.g. "pelss.key"
  const char* error_code_pattern;   // snprintf pattern of show_error_code (one %i)
  const char* key_file_error;       // message when the key file cannot be used
  const char* close_error_pattern;  // printed at quit when closing the data files fails (%d)
  const char* notepad_file;         // the notepad's text, e.g. "note.ss"
  const char* utc_refused;          // message for a UTC offset outside -12..12
  const char* shell_hint;           // line shown above the DOS shell's prompt
  const char* results_file;         // what " View Results " shows ("printss.dat")
};

extern const ProgramTexts* program_texts;  // the running program's texts; nullptr before
// The contest clock and the main screen as the shell needs them (installed by the driver;
// nullptr: nothing to do).
extern void (*clock_leave_hook)();      // the operating time so far added (before leaving)
extern void (*clock_back_hook)();       // the companion program returned while running
extern void (*rebuild_screen_hook)();   // the working windows anew in the colour scheme
extern int launcher_variant;            // 1: run "pel2.pgm" instead of "pel1.pgm"
extern char call_used[kCallUsedBytes];  // the station call, spaced and padded for display
extern char screen_mode;                // 'N' QSO entry, 'C' notepad, 0 the menu
extern int menu_result;                 // last result of the pull-down
extern int menu_open;                   // 0 until the first loop pass is over
extern double date_tick_mark;           // BIOS tick word when the date was last drawn
