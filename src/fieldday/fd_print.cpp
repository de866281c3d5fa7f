// The Field Day log sheet and dupe sheet, and Choose QSOs: the first page's header, the band
// and mode column and the tail of a contact line, and the table that gives the shared print
// routines the titles, underline, page lengths, keys and selection fields of Pellow-FD.
#include "fieldday/fd_print.h"

#include <cstring>

#include "fieldday/fd_band.h"
#include "fieldday/fd_record.h"
#include "shell/startup.h"

namespace fieldday {

namespace {

constexpr char kLine = static_cast<char>(0xC4);  // a horizontal line in CP437
// Band and mode, date, mark, time, call, class, section or country.
constexpr int kUnderline[] = {6, 2, 7, 6, 5, 11, 4, 25, 0};
constexpr int kSentLine = 8;  // the lines under EXCHANGE and SECTION

// Page 1 on the printer, up to the column titles: product line, title, call used, and the
// class and section sent.
void first_page_header() {
  const PrintCodes& c = print_codes();
  print_format("\r%sPellow-FD Software%s\n\n\n", c.condensed_on, c.condensed_off);
  print_format("\r\t\t\t %sA R R L   F I E L D   D A Y\n\n\n\rCALL USED: %s", c.emphasis_on,
               call_used);
  print_text("\n\n\rSENT:   EXCHANGE   SECTION\t\t\t\t  CW [ ]  PHONE [ ]\n\r\t");
  char line[kSentLine + 1];
  std::memset(line, kLine, kSentLine);
  line[kSentLine] = '\0';
  print_format("%s   %s", line, line);
  print_format("\n\r\t  %.3s\t     %s\n", mine.my_exchange, mine.my_section);
}

// The band a contact counts on and its mode class ("20m    CW", "70cm   PH"; the band text
// where the band is not known).
void band_column() {
  print_format("%-5.5s  %-2.2s", fd_printed_band(qso).c_str(), fd_printed_mode(qso).c_str());
}

// After band, date, mark and time: call, class and the whole section or country.
void line_tail(int /*kind*/, bool /*first_worked*/) {
  print_format("  %.11s  %.3s   %s\n", qso.call, qso.exchange, qso.section);
}

const ChooseField kChooseFields[] = {
    {"Call", 9, 12, qso.call, 12, false},  {"Exch", 9, 3, qso.exchange, 3, true},
    {"Sect", 9, 3, qso.section, 3, false}, {"Freq", 9, 8, qso.frequency, 8, false},
    {"Band", 9, 6, qso.band, 6, false},    {"Oper", 9, 12, qso.operator_, 12, false},
};

}  // namespace

const PrintRules fieldday_print = {
    .dialog_title = " Print Field Day Log ",
    .title_col = 5,
    .title_cells = 19,
    .first_page_header = first_page_header,
    .column_titles =
        "Band   Mode  Date    On/Off  Time    Station     Exch    Section or Country\n",
    .underline = kUnderline,
    .log_underline_end = "%s\n\n",
    .first_page_lines = 23,
    .page_lines = 30,
    .dupe_page_lines = 55,
    .page_legend = "\r\t\t\t\t   ",  // no legend line: only the page number follows
    .log_key = 3,
    .dupe_key = 1,
    .band = qso.band,
    .date_time = qso.date_time,
    .on_off = qso.on_off,
    .line_tail = line_tail,
    .first_worked_index = nullptr,  // no section-first-worked marks
    .first_worked_marks = nullptr,
    .choose_fields = kChooseFields,
    .choose_count = sizeof kChooseFields / sizeof kChooseFields[0],
    .choose_list_height = 8,
    .choose_file = kPrintFile,
    .choose_file_error = "ERROR: PRINTFD.DAT",
    .band_column = band_column,  // the band and mode the contact counts on
};

}  // namespace fieldday
