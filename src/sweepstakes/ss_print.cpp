// The Sweepstakes printouts: the first page's header with the exchange sent, the column
// titles and underline, the tail of a contact line (serial numbers, precedence, call, check,
// section and points, 2 for every contact with points) with the asterisk of the section worked
// first, and the seven fields of Choose QSOs.
#include "sweepstakes/ss_print.h"

#include <cstring>

#include "log/log_files.h"
#include "log/section_marks.h"
#include "shell/startup.h"
#include "sweepstakes/qso_record.h"
#include "sweepstakes/ss_entry.h"

namespace {

// The section-first-worked marks of the printouts, one per cell of section_table.
char first_worked_marks[kSectionMarks];

constexpr char kLine = static_cast<char>(0xC4);
constexpr int kUnderline[] = {4, 7, 6, 5, 4, 4, 4, 10, 2, 7, 6, 0};

void first_page_header() {
  const PrintCodes& c = print_codes();
  print_format("\r%sPellow-SS Software%s\n\n\n", c.condensed_on, c.condensed_off);
  print_format(
      "\r\t\t\t %sA R R L   S W E E P S T A K E S\n\n\n\rCALL USED: %s\t\t\t\t\t  ARRL SECTION: %s",
      c.emphasis_on, call_used, mine.my_section);
  print_text("\n\n\rSENT:   PREC CALL       CK SEC\t\t\t\t  CW [ ]  PHONE [ ]\n\r\t");
  // The lines under PREC, CALL, CK and SEC.
  const int groups[] = {4, 10, 2, 4};
  for (int i = 0; i < 4; ++i) {
    char line[12];
    std::memset(line, kLine, sizeof line);
    line[groups[i]] = '\0';
    print_format(i == 0 ? "%s" : " %s", line);
  }
  print_format("\n\r\t %.1s   %.10s %.2s %s\n", mine.my_precedence, mine.my_call, mine.my_check,
               mine.my_section);
}

void line_tail(int kind, bool first_worked) {
  // The number received, stored left-aligned, goes to the right end of its four columns.
  char received[5] = "    ";
  if (const char* blank = std::strchr(qso.number_received, ' ')) {
    const std::size_t n = static_cast<std::size_t>(blank - qso.number_received);
    std::memcpy(received + 4 - n, qso.number_received, n);
  } else {
    std::memcpy(received, qso.number_received, sizeof received);
  }
  // Every contact with points prints 2 (the log and the variables keep what they hold).
  const char* points = qso.points[0] == '0' ? qso.points : "2";
  print_format("  %4.4s  %4.4s", qso.number_sent, received);
  const bool star = kind == 1 && first_worked;
  print_format(star ? "   %.1s    %.11s %.2s  *%.3s       %.1s\n"
                    : "   %.1s    %.11s %.2s   %.3s       %.1s\n",
               qso.precedence, qso.call, qso.check, qso.section, points);
}

int first_worked_index() {
  const int position = section_position(1);
  if (position < 0 || qso.points[0] == '0') return -1;
  return section_mark_index(position);
}

const ChooseField kChooseFields[] = {
    {"Call", 9, 12, qso.call, 12, false},      {"Number", 11, 4, qso.number_received, 4, true},
    {"Prec", 9, 1, qso.precedence, 1, false},  {"Chek", 9, 2, qso.check, 2, false},
    {"Section", 11, 7, qso.section, 3, false}, {"Band", 9, 3, qso.band, 3, false},
    {"Freq", 9, 7, qso.frequency, 7, false},
};

}  // namespace

const PrintRules sweepstakes_print = {
    .dialog_title = " Print Contest Log ",
    .title_col = 6,
    .title_cells = 17,
    .first_page_header = first_page_header,
    .column_titles =
        "Band   Date    On/Off  Time    NR    NR   Prec   Station    CK  Section  Points\n",
    .underline = kUnderline,
    .log_underline_end = "\n\n%s",
    .first_page_lines = 23,
    .page_lines = 30,
    .dupe_page_lines = 55,
    .page_legend = "\r* %sindicates Section worked first time%s\t\t   ",
    .log_key = 3,
    .dupe_key = 1,
    .band = qso.band,
    .date_time = qso.date_time,
    .on_off = qso.on_off,
    .line_tail = line_tail,
    .first_worked_index = first_worked_index,
    .first_worked_marks = first_worked_marks,
    .choose_fields = kChooseFields,
    .choose_count = sizeof kChooseFields / sizeof kChooseFields[0],
    .choose_list_height = 9,
    .choose_file = "printss.dat",
    .choose_file_error = "ERROR: PRINTSS.DAT",
};
