// The contest: one constant table per program holding what really differs between the
// loggers (texts, files, entry screen, counts, lifecycle texts, what identifies a contact,
// search, print, export, the mine screen, the options layout, the network setting and who
// hears of the log). The driver hands it over once (contest_install); the shared routines of
// log/, review/ and app/ read it and call everything both contests share directly.
#pragma once

#include "recfile/keyfile.h"
#include "shell/program.h"

struct RadioRules;
struct Window;
struct MineScreen;
struct PrintRules;
struct ContactRules;
struct LogListener;
struct SearchRules;
struct ContactIdentity;
struct ExportRules;
struct OptionsLayout;
struct EntryAids;
struct StatisticsRules;

// One field of the QSO entry form, in cursor order.
struct EntryField {
  int col, row;      // interior position in the QSO window
  const char* mask;  // one '_' per character
  char* buffer;      // the program variable the field edits in place
  int kind;          // 'A' text, 'N' digits
  bool skip;         // display only
  // Band carry-over: run when the field is left while the contest runs (as the call field's
  // check is) and whenever the form ends; or nullptr.
  int (*leave)(char* buffer) = nullptr;
  // A value carried from the last contact: what the operator types replaces all of it
  // (FormField::replace_on_typing).
  bool carried = false;
};

// The record files of the contest and the texts of opening them.
struct LogFiles {
  const char* log_name;         // the log, "sweep.dat"
  const char* mine_name;        // the mine entries, "rigss.dat"
  const FieldDesc* qso_table;   // field table of the log record
  const FieldDesc* mine_table;  // field table of the mine record
  const char* creating_log;     // printed before the log is created at start-up
  const char* log_open_error;   // printed when it cannot be created (one %d)
  const char* creating_mine;    // the same for the mine file
  const char* mine_open_error;  // (one %i)
  const char* log_in_use;       // printed when another program has the log open
  const char* mine_in_use;      // the same for the mine file
  char* on_off;                 // the ON/OFF mark of the record variables (3 characters)
  int entry_order_key;          // key of the log in order of entry (for the "OFF" mark)
  // Puts the log's position on the contact logged last in time, where the entry-order key
  // does not tell it (0, or the engine's code); nullptr: the last of entry_order_key.
  int (*step_to_last_contact)();
};

// The QSO entry screen: its window, form and the routines of its own figures.
struct EntryScreen {
  const char* window_title;  // title of the QSO window
  const EntryField* fields;  // the form, in cursor order
  int field_count;
  int (*call_leave)(char* buffer);  // leave routine of the first (call) field, or nullptr
  void (*write_labels)(Window* w);  // heading, labels and figure lines of the QSO window
  int pointer_rows[5];              // screen row of the browse-order pointer per order (0 unused)
  int (*next_order)(int order);     // the browse order after `order` (F7)
  void (*load_data_files)();        // data files read last when the screen is built, or nullptr
  void (*show_figures)();           // writes the figures (the next number, the counts) or nullptr
  void (*save_before_key)();        // values kept before each key (saved_sequence, ...)
  void (*clear_entry)();            // F9 (and new contest)
  // The sections-worked grid: its lines and the characters of each (the last a line end), as
  // section.dat holds them; at most kSectionLines x kSectionLineBytes (log/log_files.h).
  int grid_lines;
  int grid_cols;
};

// The contest's totals and figures, and what start-up recounts from the log.
struct ContestCounts {
  // Start-up reads the last contact (and what it tells): 0, or the code of a read that failed.
  int (*start_from_log)();
  // Run right after the options file is read, and after the main screen is built: the totals
  // the log is the truth for, recounted (nullptr: nothing).
  void (*options_read)();
  void (*screen_built)();
  bool (*log_is_empty)();           // no contact logged yet: a start is a new contest
  void (*reset_totals)();           // a new contest starts: its totals back to zero
  void (*new_log_reset)();          // a fresh log: numbering, totals, marks and figures reset
  void (*write_sections_figure)();  // rewrites the sections figure from sections_count
  // The recount of the marks from the log (rebuild_sections): whether the log holds a contact
  // that works the section of a grid cell (its three characters, blank-padded); a read of the
  // log that failed leaves its engine code in *failed.
  bool (*cell_worked)(const char* name, int* failed);
  void (*write_counted_figures)();  // after the recount: the figures that follow the marks
  const char* count_failed_text;    // the error box's line when a read failed in the recount
};

// The questions and messages of starting, stopping and renewing the contest.
struct LifecycleTexts {
  const char* stop_question;           // "  Stop Contest."
  const char* start_question;          // "  Start New Contest."
  const char* continue_question;       // "  Continue Contest."
  const char* erase_archive_question;  // "  Erase Previous SWEEP.OLD"
  const char* log_archive;             // "sweep.old"
  const char* del_archive;             // "del sweep.old >NUL"
  const char* del_options_archive;     // "del optss.old >NUL"
  const char* copy_options;            // "copy pelss.opt optss.old >NUL"
  const char* rename_log;              // "ren sweep.dat sweep.old >NUL"
  const char* log_created;             // "Creating SWEEP.DAT"
  const char* log_create_error;        // "ERROR: SWEEP.DAT"
  const char* log_lost;                // after "DOS Error 2": neither log could be opened
};

// The items of a contest's entry beside its log (Field Day: the power category and bonuses,
// the summary sheet, and the group's one log offered by " Export QSOs ").
struct EntryItems {
  MenuHandler bonus_setting;  // " Bonus " (Options menu)
  MenuHandler print_summary;  // " Summary " (Print menu)
  MenuHandler export_qsos;    // " Export QSOs " in place of export_rules alone; or nullptr
};

struct Contest {
  ProgramTexts texts;               // the program's own texts and file names (shell/program.h)
  LogFiles files;                   // the log and the mine file
  EntryScreen entry;                // the QSO entry screen
  ContestCounts counts;             // totals, figures and the start-up recount
  LifecycleTexts lifecycle;         // start, stop and new contest
  const ContactRules* contact;      // add, change and erase: the checks and bookkeeping
  const ContactIdentity* identity;  // what identifies a contact and orders the log
  const SearchRules* search;        // the fields F5 accepts and the Find Results columns
  const PrintRules* print;          // the log and dupe sheets and the Choose QSOs fields
  const ExportRules* export_rules;  // " Export QSOs ": files, columns and items
  const MineScreen* mine_screen;    // " Mine Entry " and F8
  const OptionsLayout* options;     // the options file's contest part
  MenuHandler network_setting;      // " Network " (Options menu)
  const LogListener* listener;      // who hears of what the log acknowledged; nullptr: nobody
  // " Dupes By Mode " / " Dupes By Band " (Options menu): Field Day's duplicate rule
  MenuHandler dupe_rule_setting = nullptr;
  const EntryItems* entry_items = nullptr;  // " Bonus ", " Summary " and the export's choice
  const RadioRules* radio =
      nullptr;  // the rig and the CW keys (radio/radio_rules.h); nullptr: none
  // Check partial, the call history and the line of the exchange as heard (log/entry_aids.h)
  const EntryAids* aids = nullptr;
  // The rates on the main screen and the Statistics window (log/rate_lines.h); nullptr: none.
  const StatisticsRules* statistics = nullptr;
};

extern const Contest* current_contest;  // the running contest; set by contest_install

// Makes `c` the running contest: the shared routines, the shell's texts and the options file
// read it from now on.
void contest_install(const Contest& c);
