// What the contest log's shared routines (log files, QSO entry screen and loop, contest
// lifecycle) take from the running contest: its file names and texts, its record tables, its
// entry form, and the routines whose rules differ. Sweepstakes fills one table; Field Day
// fills its own and reuses the routines.
#pragma once

#include "recfile/keyfile.h"

struct Window;
struct MineScreen;
struct PrintRules;
struct ContactRules;
struct LogListener;
struct SearchRules;
struct ContactIdentity;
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
};

struct LogRules {
  // --- Record files ---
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
  // Start-up reads the last contact (and what it tells): 0, or the code of a read that failed.
  int (*read_last_record)();

  // --- The QSO entry screen ---
  const char* window_title;  // title of the QSO window
  const EntryField* fields;  // the form, in cursor order
  int field_count;
  int (*call_leave)(char* buffer);  // leave routine of the first (call) field, or nullptr
  void (*write_labels)(Window* w);  // heading, labels and figure lines of the QSO window
  int pointer_rows[5];              // screen row of the browse-order pointer per order (0 unused)
  int (*next_order)(int order);     // the browse order after `order` (F7)
  void (*load_data_files)();        // data files read last when the screen is built, or nullptr
  void (*show_next_number)();       // writes the number of the next contact, or nullptr

  // --- Routines of the entry loop (nullptr: the key does nothing yet) ---
  void (*save_before_key)();    // values kept before each key (saved_sequence, ...)
  void (*add_qso)();            // F3
  void (*clear_entry)();        // F9 (and new contest)
  void (*change_qso)();         // F4
  void (*search)();             // F5
  void (*erase_qso)();          // F6
  void (*next_browse_order)();  // F7
  void (*next_mine)();          // F8
  void (*page_up)();            // PgUp
  void (*page_down)();          // PgDn
  void (*change_date_time)();   // Alt+F4

  // --- Contest lifecycle ---
  char* on_off;              // the ON/OFF mark of the record variables (3 characters)
  bool (*log_is_empty)();    // no contact logged yet: a start is a new contest
  void (*reset_totals)();    // a new contest starts: its totals back to zero
  void (*rebuild_counts)();  // recount the worked sections from the log (running only)
  void (*new_log_reset)();   // a fresh log: numbering, totals, marks and figures reset
  int entry_order_key;       // key of the log in order of entry (for the "OFF" mark)
  // Puts the log's position on the contact logged last in time, where the entry-order key
  // does not tell it (0, or the engine's code); nullptr: the last of entry_order_key.
  int (*step_to_last_contact)();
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
  const char* log_reopened;            // after "DOS Error 2": the old log is in use again
  const char* log_recreated;           // after "DOS Error 2": a fresh log was made
  const char* log_lost;                // after "DOS Error 2": neither worked

  // --- Sections worked (log/section_marks) ---
  void (*write_sections_figure)();  // rewrites the sections figure from sections_count
  // The recount of the marks from the log (rebuild_sections): whether the log holds a contact
  // that works the section of a grid cell (its three characters, blank-padded); a read of the
  // log that failed leaves its engine code in *failed.
  bool (*cell_worked)(const char* name, int* failed);
  void (*write_counted_figures)();  // after the recount: the figures that follow the marks
  const char* count_failed_text;    // the error box's line when a read failed in the recount

  // --- Mine entry screen (" Mine Entry " item and F8 next_mine) ---
  const MineScreen* mine_screen;  // its window, fields and texts (log/mine_entry.h)

  // --- Printouts and Choose QSOs (review/print.h) ---
  const PrintRules* print;  // the log and dupe sheets, their lines and the Choose QSOs fields
  // --- The date and time change of the shown contact (Alt+F4) ---
  // The stamped change of the shown contact: it takes the clock's date and time. nullptr: the
  // dialogue sets and puts back the clock and changes nothing.
  void (*change_stamped)();
  // --- The contact shown: what identifies a contact and orders the log (log/shown_contact.h)
  const ContactIdentity* identity;
  // --- Change and erase (log/contact_flow.h) ---
  const ContactRules* contact;  // the contest's checks and bookkeeping around them
  // --- Who hears of what the log acknowledged (log/log_listener.h); nullptr: nobody ---
  const LogListener* listener;
  // --- Search (review/search.h) ---
  const SearchRules* search_table;  // the fields F5 accepts and the Find Results columns
  // --- Rates on the main screen and the Statistics window (log/rate_lines.h); nullptr: none
  const StatisticsRules* statistics;
};

extern const LogRules* log_rules;  // the running contest's table; set before start-up
