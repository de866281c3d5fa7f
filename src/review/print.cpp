// Printing the log and the dupe sheet. The output goes to the printer device untranslated (the
// patterns carry their own carriage returns) or, for Choose QSOs, to a text file in which each
// "\n" is written as CR LF. The contest's table (Contest::print) gives the headers, the
// column titles and underline, the page lengths and the tail of each contact line; the parts
// both contests share (date text, page footers, the dupe sheet header, the section-first-worked
// asterisk) are built here.
#include "review/print.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "log/contest.h"
#include "log/log_files.h"
#include "log/qso_entry.h"
#include "log/shown_contact.h"
#include "platform/console.h"
#include "platform/pcfile.h"
#include "platform/printer.h"
#include "review/browse.h"
#include "screen/video.h"
#include "screen/window.h"
#include "shell/message.h"
#include "shell/options.h"

namespace {

bool print_to_file = false;         // the output goes to the Choose QSOs file, not the printer
std::int16_t page_number = 1;       // page of the sheet being printed; 1 between prints
PrintCodes codes = {};              // the sequences of the piece being printed
Window* progress_window = nullptr;  // "Press Esc to stop Printer." while a print runs

constexpr int kHiddenRow = 26;
constexpr char kEsc = 0x1B;
constexpr char kFormFeed = 0x0C;
constexpr unsigned char kLineChar = 0xC4;
constexpr int kNoBeep = 2;
constexpr int kLowBeepOnly = -1;
constexpr int kTitleAttr = 0x1E;  // yellow on blue

std::FILE* print_file = nullptr;  // the Choose QSOs file while it is the output
bool print_file_failed = false;   // a write to it failed

const PrintRules& rules() {
  return *current_contest->print;
}

// A key read straight from the keyboard (no help hot key), the way the BIOS gives it.
int read_key_direct() {
  while (!pc_key_waiting()) {
    if (pc_terminate_requested() && terminate_handler) terminate_handler();
    pc_idle();
  }
  const std::uint16_t word = pc_key_read();
  const int code = word & 0xFF;
  return code != 0 ? code : (((word >> 8) | 0x80) & 0xFF);
}

// The control sequences from the printer codes of the options; empty for the file.
void build_codes() {
  PrintCodes c = {};
  if (!print_to_file) {
    char* const targets[4] = {c.condensed_on, c.condensed_off, c.emphasis_on, c.emphasis_off};
    for (int i = 0; i < 4; ++i) {
      targets[i][0] = kEsc;
      targets[i][1] = printer_codes[i][0];
    }
  }
  codes = c;
}

// The underline under the column titles: "\r" and the groups of 0xC4, two blanks apart.
void print_underline() {
  std::string line = "\r";
  for (const int* n = rules().underline; *n > 0; ++n) {
    if (n != rules().underline) line += "  ";
    line.append(static_cast<std::size_t>(*n), static_cast<char>(kLineChar));
  }
  print_text(line.c_str());
}

// Splits the fixed time text at its blanks: the date as 05Nov94, the time as hh:mm.
void date_parts(const char* date_time, char date[8], char hhmm[6]) {
  char copy[32] = {};
  std::snprintf(copy, sizeof copy, "%.25s", date_time);
  const char* part[5] = {"", "", "", "", ""};
  int n = 0;
  for (char* p = copy; *p && n < 5;) {
    while (*p == ' ') *p++ = '\0';
    if (!*p) break;
    part[n++] = p;
    while (*p && *p != ' ') ++p;
  }
  const char* year = part[4];
  std::snprintf(date, 8, "%.2s%.3s%.2s", part[2], part[1], std::strlen(year) >= 2 ? year + 2 : "");
  std::snprintf(hhmm, 6, "%.5s", part[3]);
}

// Kind 0: the log page header, in full on the printer's first page.
void log_page_header() {
  const PrintRules& r = rules();
  if (page_number == 1 && !print_to_file) {
    r.first_page_header();
    print_text("\r\n\n\r");
    print_text(r.column_titles);
  } else {
    print_format("\r%s\r", codes.emphasis_on);
    print_text(r.column_titles);
  }
  print_underline();
  print_format(r.log_underline_end, codes.emphasis_off);
}

// Kind 3: the dupe sheet header; the first one ends the last page of the log sheet.
void dupe_sheet_header() {
  if (page_number == 1) print_bytes(&kFormFeed, 1);
  print_format("\n\r\t\t    %sD U P  S H E E T  -  Sorted by Station", codes.emphasis_on);
  print_text("\n\n\r");
  print_text(rules().column_titles);
  print_underline();
  print_format("%s\n\n", codes.emphasis_off);
}

// Kinds 1 and 4: one contact line from the record variables.
void contact_line(int kind) {
  const PrintRules& r = rules();
  const bool log_line = kind == 1;
  char date[8], hhmm[6];
  date_parts(r.date_time, date, hhmm);
  // The dupe sheet shows no ON/OFF mark; the variables keep theirs.
  const char* mark = log_line ? r.on_off : "   ";
  int index = -1;
  if (log_line && r.first_worked_index && r.first_worked_marks) index = r.first_worked_index();
  print_text("\r ");
  if (r.band_column)
    r.band_column();
  else
    print_format("%.3s", r.band);
  print_format("  %.7s   %3.3s    %.5s", date, mark, hhmm);
  r.line_tail(kind, index >= 0 && r.first_worked_marks[index] == '0');
  if (!log_line) return;
  if (index >= 0) r.first_worked_marks[index] = '1';
  print_text("\n");
}

// A page footer written straight to the printer: the page number emphasised.
void page_footer(const char* lead, bool form_feed) {
  print_text(lead);
  print_format("%c%cPage %i%c%c", kEsc, printer_codes[2][0], page_number, kEsc,
               printer_codes[3][0]);
  if (form_feed) print_bytes(&kFormFeed, 1);
}

// The end of a full log page: the contest's legend (condensed codes alone), the page number.
void log_page_footer() {
  print_format(rules().page_legend, printer_codes[0], printer_codes[1]);
  page_footer("", true);
}

// Steps and reads a record into the variables, passing over records that cannot be read;
// the result of the step.
int step_and_read(int key, int kind) {
  int result = kf_step(&log_file, key, kind);
  while (result == 0 && kf_read(&log_file, current_contest->files.qso_table) != 0)
    result = kf_step(&log_file, key, KF_STEP_NEXT);
  return result;
}

}  // namespace

void print_bytes(const char* bytes, std::size_t count) {
  if (!print_to_file) {
    pc_printer_write(bytes, count);
    return;
  }
  if (!print_file) return;
  for (std::size_t i = 0; i < count; ++i) {
    if (bytes[i] == '\n' && std::fputc('\r', print_file) == EOF) print_file_failed = true;
    if (std::fputc(static_cast<unsigned char>(bytes[i]), print_file) == EOF)
      print_file_failed = true;
  }
}

void print_text(const char* text) {
  print_bytes(text, std::strlen(text));
}

void print_format(const char* pattern, ...) {
  char buf[512];
  va_list args;
  va_start(args, pattern);
  int n = std::vsnprintf(buf, sizeof buf, pattern, args);
  va_end(args);
  if (n < 0) return;
  if (n >= static_cast<int>(sizeof buf)) n = sizeof buf - 1;
  print_bytes(buf, static_cast<std::size_t>(n));
}

bool print_goes_to_file() {
  return print_to_file;
}

const PrintCodes& print_codes() {
  return codes;
}

void print_set_page(std::int16_t page) {
  page_number = page;
}

void print_finished() {
  page_number = 1;
  print_to_file = false;
}

bool print_open_file(const char* name) {
  if (print_file) print_close_file();
  // Never through a link planted under the name: the open fails and the link is told.
  const int fd = pc_file_open_truncated(name, 0666);
  print_file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (fd >= 0 && !print_file) ::close(fd);
  print_file_failed = false;
  if (!print_file) return false;
  print_to_file = true;
  return true;
}

bool print_close_file() {
  bool ok = !print_file_failed;
  if (print_file && std::fclose(print_file) != 0) ok = false;
  print_file = nullptr;
  print_to_file = false;
  return ok;
}

int wait_printer_ready() {
  if (print_to_file) return 0;
  for (;;) {
    if (pc_printer_status() & kPrinterSelected) return 0;
    Window* w = win_create(25, 10, 6, 30);
    if (!w) return 27;
    win_set_color(w, kSlotAll, 4, 7, 8);
    show_message(nullptr, 0, kLowBeepOnly, kMessageShow);
    win_show(w);
    win_goto(w, 4, 1);
    for (const char* p = "Make PRINTER Ready.\n\n Esc=Cancel    Enter=Retry"; *p; ++p)
      win_putc(w, static_cast<unsigned char>(*p));
    cursor_goto(0, kHiddenRow);
    const int key = read_key_direct();
    win_close(w);
    if (key == KEY_ESC) {
      cursor_goto(0, kHiddenRow);
      return 27;
    }
  }
}

void print_end_job() {
  if (pc_printer_close() == 0) return;
  while (pc_printer_job_pending()) {
    if (wait_printer_ready() == 0) continue;  // the check delivered it, or try again
    if (pc_printer_keep_job(kPrinterFileName) == 0) {
      show_message("Printout kept in LPT1.PRN.", 0, kNoBeep, kMessageShow);
    } else {
      pc_printer_drop_job();
      show_message("Printout LOST: LPT1.PRN", kMessageError, 1, kMessageShow);
    }
  }
}

int print_start_dialog() {
  if (!print_to_file) {
    Window* w = win_create(25, 10, 7, 29);
    if (!w) return -1;
    win_set_title(w, rules().dialog_title);
    win_set_color(w, kSlotAll, 1, 7, 8);
    win_show(w);
    win_paint_attr(w, rules().title_col, 0, rules().title_cells, kTitleAttr);
    win_printf(w, "\n %c Align paper in printer", 0xF9);
    win_printf(w, "\n %c Press Enter to print\n   or Esc to cancel", 0xF9);
    cursor_goto(0, kHiddenRow);
    const int key = get_key();
    win_close(w);
    if (key == KEY_ESC) return -1;
  }
  print_close_progress();
  progress_window = win_create(23, 11, 3, 31);
  if (progress_window) {
    win_set_color(progress_window, kSlotAll, 1, 7, 8);
    win_show(progress_window);
    win_printf(progress_window, " %s", "Press Esc to stop Printer.");
  }
  cursor_goto(0, kHiddenRow);
  pc_present();  // on the terminal now: the print may keep the program busy for long
  return 0;
}

void print_close_progress() {
  if (progress_window) win_close(progress_window);
  progress_window = nullptr;
}

void print_item(int kind) {
  build_codes();
  if (wait_printer_ready() == 27) return;
  switch (kind) {
    case 0:
      log_page_header();
      break;
    case 3:
      dupe_sheet_header();
      break;
    case 1:
    case 4:
      contact_line(kind);
      break;
    default:
      break;
  }
}

int next_printed_qso(int key) {
  const int result = step_and_read(key, KF_STEP_NEXT);
  if (pc_key_waiting() && read_key_direct() == KEY_ESC) {
    print_close_progress();
    show_message("Printer STOPPED - Esc key.", 0, kNoBeep, kMessageShow);
    return -2;
  }
  return result == 0 ? 0 : -1;
}

namespace {
// Prints both sheets; the number of contacts on the log sheet, or -1 when nothing was
// printed.
int print_log_and_dupe_sheet() {
  const PrintRules& r = rules();
  int printed = 0, page_lines = 0, dupe_lines = 0;
  print_to_file = false;
  if (wait_printer_ready() == 27 || print_start_dialog() != 0) {
    pc_printer_close();  // nothing was printed; a command started by the check ends
    return -1;
  }
  if (step_and_read(r.log_key, KF_STEP_FIRST) != 0) {
    print_close_progress();
    print_end_job();
    return -1;
  }
  if (r.first_worked_marks) std::memset(r.first_worked_marks, '0', kSectionMarks);
  print_item(0);

  int step = 0;
  for (;;) {  // the log sheet
    print_item(1);
    ++printed;
    ++page_lines;
    if (page_number == 1 && page_lines >= r.first_page_lines) page_lines = r.page_lines;
    if (page_lines % r.page_lines == 0) {
      log_page_footer();
      ++page_number;
      print_item(0);
    }
    step = next_printed_qso(r.log_key);
    if (step != 0) break;
  }
  if (step == -1) {
    page_footer("\r\t\t\t\t   \n", false);
    page_number = 1;
    print_item(3);
    step = step_and_read(r.dupe_key, KF_STEP_FIRST) == 0 ? 0 : -1;
    while (step == 0) {  // the dupe sheet
      print_item(4);
      ++dupe_lines;
      if (dupe_lines % r.dupe_page_lines == 0) {
        page_footer("\r\t\t\t\t   \n", true);
        ++page_number;
        print_item(3);
      }
      step = next_printed_qso(r.dupe_key);
    }
  }
  page_footer("\r\t\t\t\t   \n", false);
  print_end_job();
  print_close_progress();
  return printed;
}
}  // namespace

void print_all_qsos(int, int) {
  if (!current_contest || !current_contest->print) return;
  int printed = -1;
  {
    // The print reads every contact into the record variables; the form shows afterwards
    // what it showed before.
    const ShownContactKept shown;
    printed = print_log_and_dupe_sheet();
  }
  if (printed < 0) return;
  char text[kPromptBytes];
  std::snprintf(text, sizeof text, "QSOs Printed: %i", printed);
  show_message(text, 0, kNoBeep, kMessageShow);
  page_number = 1;
  draw_key_legend(2);
}
