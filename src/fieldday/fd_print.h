// The Field Day printouts as data and formatting routines: the log sheet and dupe sheet
// headers, the underline, one contact line, the page footers and page lengths, and the title
// of the start dialog. Each routine returns the bytes of one piece of output; the print
// engine sends them to the printer (or, without control codes, to printfd.dat).
#pragma once

#include <string>

#include "fieldday/fd_record.h"

namespace fieldday {

inline constexpr int kFirstLogPageQsos = 23;  // contacts on the first log page
inline constexpr int kLogPageQsos = 30;       // contacts on every later log page
inline constexpr int kDupePageLines = 55;     // lines on a dupe sheet page
inline constexpr const char* kPrintDialogTitle = " Print Field Day Log ";
inline constexpr int kPrintDialogTitleColumn = 5;  // border column of its title paint
inline constexpr int kPrintDialogTitleCells = 19;

// The four control sequences of one piece of output: ESC and the code of the options file,
// or empty strings when the print goes to the file.
struct PrintCodes {
  std::string emphasis_on, emphasis_off, condensed_on, condensed_off;
};

// The sequences from printer_codes; all empty for the file.
PrintCodes print_codes(bool to_file);
// The log page header (print item 0): the whole first-page header on page 1 of a print to
// the printer (with call_used and the mine entry), else the short header; then the underline.
std::string log_header(int page, bool to_printer, const PrintCodes& codes);
// The dupe sheet header (print item 3): a form feed on page 1, the title, the column titles
// and the underline.
std::string dupe_header(int page, const PrintCodes& codes);
// The underline of both sheets, ending with emphasis off and two line ends.
std::string underline(const PrintCodes& codes);
// One contact line (print items 1 and 4): band, date, on/off mark (blank on the dupe sheet),
// time, call, class and the whole section; a log line is double-spaced.
std::string qso_line(const FieldDayQso& q, bool dupe);
// The footer of a full log page: page number emphasised and a form feed, no legend.
std::string log_page_footer(int page);
// The footer of a full dupe sheet page (with a form feed) and the end-of-sheet footer
// (without).
std::string dupe_page_footer(int page);
std::string end_footer(int page);
// The date text ("27Jun26") and hh:mm of a fixed time text; blanks for a text without them.
void print_date_parts(const char* date_time, std::string* date, std::string* hhmm);

}  // namespace fieldday
