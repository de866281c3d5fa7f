// Printing the log: the printer check with its retry question, the start dialog and progress
// window, the pieces of a printout (page headers and contact lines of the log sheet and the
// dupe sheet), and " All QSOs ", which prints both sheets with their page footers. Each
// contest describes its printouts in a PrintRules table reached through Contest::print;
// Choose QSOs (review/choose.h) prints with the same pieces.
#pragma once

#include <cstddef>
#include <cstdint>

// One line of the Choose QSOs field list.
struct ChooseField {
  const char* label;  // the label in the list ("Call"), also written " %s:" before the input
  int input_col;      // interior column of the input field in the search-characters window
  int width;          // characters of the input mask (the selection buffer holds one more)
  char* field;        // the QSO variable that is matched and that fills the input field
  int taken;          // characters of the variable taken into the input field and compared
  bool whole;         // the pattern keeps its first blank: only the same value matches
};

// What a contest's printouts look like and where their values come from. Everything a
// routine writes goes out through print_text / print_format, with the control sequences of
// print_codes (empty when the output goes to the file).
struct PrintRules {
  // --- The start dialog ---
  const char* dialog_title;  // window title, " Print Contest Log "
  int title_col;             // first border column of the title's highlight
  int title_cells;           // cells of the title's highlight

  // --- Page headers (print_item kinds 0 and 3) ---
  // The first page's header on the printer up to the column titles: product line, title,
  // call used and the exchange sent.
  void (*first_page_header)();
  const char* column_titles;      // the column titles with their "\n"
  const int* underline;           // lengths of the 0xC4 groups under the titles; 0 ends
  const char* log_underline_end;  // after the log sheet's underline: one %s, emphasis off

  // --- Pages of All QSOs ---
  int first_page_lines;     // contacts on the first log page (23)
  int page_lines;           // contacts on every later log page (30)
  int dupe_page_lines;      // lines on a dupe sheet page (55)
  const char* page_legend;  // start of a full log page's footer: two %s, condensed on and off
  int log_key;              // key of the log sheet's order (order of entry)
  int dupe_key;             // key of the dupe sheet's order (call sign)

  // --- Contact lines (print_item kinds 1 and 4) ---
  const char* band;       // the record variables every line starts with: band,
  const char* date_time;  // the run-time's fixed time text of the contact,
  const char* on_off;     // and its ON/OFF mark (blank on the dupe sheet)
  // Writes the rest of a contact line, its "\n" included; kind 1 log sheet, 4 dupe sheet;
  // `first_worked`: the log line carries the section-first-worked asterisk.
  void (*line_tail)(int kind, bool first_worked);
  // For a log line: the index into first_worked_marks of the section the contact counts for,
  // or -1 (no points, or no valid section: it may say so in a message). nullptr: no marks.
  int (*first_worked_index)();
  char* first_worked_marks;  // one '0' or '1' per cell of the section list (122), or nullptr

  // --- Choose QSOs ---
  const ChooseField* choose_fields;  // the field list, in list order
  int choose_count;                  // lines of the field list
  int choose_list_height;            // outer height of the field-list window
  const char* choose_file;           // the results file, "printss.dat"
  const char* choose_file_error;     // shown when it cannot be written, "ERROR: PRINTSS.DAT"

  // --- The band column of contact lines ---
  // Writes the band column from the record variables in place of the first three characters
  // of `band` (nullptr: those).
  void (*band_column)() = nullptr;
};

// The four control sequences of one piece of output (empty strings for the file).
struct PrintCodes {
  char emphasis_on[3];
  char emphasis_off[3];
  char condensed_on[3];
  char condensed_off[3];
};

// True while the output goes to the Choose QSOs file, not the printer.
bool print_goes_to_file();
// The sequences of the piece being printed.
const PrintCodes& print_codes();
// Makes `page` the page of the sheet being printed (1 between prints).
void print_set_page(std::int16_t page);
// After a print: page 1 again, and the printer the output.
void print_finished();

// The printer check: 0 when the printer is ready (or the output goes to the file), 27 when
// the operator pressed Esc at "Make PRINTER Ready." (any other key checks again).
int wait_printer_ready();
// Ends a print job on the printer; when it cannot be delivered, asks again with
// "Make PRINTER Ready."; after Esc the printout is kept in lpt1.prn (and says so).
void print_end_job();
// The start dialog (printer only: Enter prints, Esc cancels) and then the progress window;
// 0 to go on, -1 after Esc.
int print_start_dialog();
// Closes the progress window when it is open.
void print_close_progress();
// Prints one piece: 0 log page header, 1 log line, 3 dupe sheet header, 4 dupe sheet line
// (2 writes nothing). After Esc at the printer check the piece is skipped.
void print_item(int kind);
// Steps to the next QSO in `key`'s order and reads it: 0, -1 at the end of the log, -2 when
// the operator stopped the print with Esc ("Printer STOPPED - Esc key.").
int next_printed_qso(int key);
// The " All QSOs " menu handler: the log sheet and the dupe sheet of the whole log.
void print_all_qsos(int title, int item);

// Writes bytes to the output: raw to the printer, or to the file with "\n" as CR LF.
void print_bytes(const char* bytes, std::size_t count);
// Writes a zero-terminated text as print_bytes does.
void print_text(const char* text);
// Writes an snprintf pattern with its arguments as print_bytes does.
void print_format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
// Opens the Choose QSOs file anew (created or emptied) as the output; false when it cannot.
bool print_open_file(const char* name);
// Closes the file and makes the printer the output again; false when a write failed.
bool print_close_file();
