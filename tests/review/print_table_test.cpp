// The shared print pieces driven by a contest table of another shape than the Sweepstakes
// one (the Field Day layout: no points column, no section-first-worked marks, emphasis off
// before the underline's newlines), the results file's CR LF, and the Choose QSOs pattern rule.
#include <gtest/gtest.h>

#include <string>

#include "../platform/fresh_dir.h"
#include "log/contest.h"
#include "platform/printer.h"
#include "review/choose.h"
#include "review/print.h"
#include "shell/options.h"

namespace {

// Drives the print functions with a hand-filled contact and a small contest table, then compares
// the bytes that reach the printer or the results file. The buffers below stand for the current
// record; the table holds their addresses, so a line is built from whatever they contain when it
// is printed. The fixture makes the table current for each print test, while the pattern cases at
// the end need no contest at all.
char band[7] = "40CW  ";
char date_time[26] = "Sun Jun 26 18:04:59 2005\n";
char on_off[4] = "OFF";
char call[13] = "W1AW        ";
char exchange[4] = "2A ";
char section[26] = "JAPAN                    ";

void header() {
  print_format("\r%sPellow-FD Software%s\n\n\n", print_codes().condensed_on,
               print_codes().condensed_off);
}

// The call is cut to 11 of its 12 columns and the section printed with its padding, so trailing
// blanks belong to the expected lines.
void tail(int, bool first_worked) {
  EXPECT_FALSE(first_worked) << "no marks in this table";
  print_format("  %.11s  %.3s   %s\n", call, exchange, section);
}

// Column widths in characters; the closing 0 ends the list, and underline() below stops on it too.
const int kUnderline[] = {4, 7, 6, 5, 11, 4, 26, 0};

const PrintRules kFieldDayShape = {
    .dialog_title = " Print Field Day Log ",
    .title_col = 5,
    .title_cells = 19,
    .first_page_header = header,
    .column_titles = "Band   Date    On/Off  Time    Station     Exch    Section or Country\n",
    .underline = kUnderline,
    .log_underline_end = "%s\n\n",
    .first_page_lines = 23,
    .page_lines = 30,
    .dupe_page_lines = 55,
    .page_legend = "\r\t\t\t\t   ",
    .log_key = 3,
    .dupe_key = 1,
    .band = band,
    .date_time = date_time,
    .on_off = on_off,
    .line_tail = tail,
    .first_worked_index = nullptr,
    .first_worked_marks = nullptr,
    .choose_fields = nullptr,
    .choose_count = 0,
    .choose_list_height = 8,
    .choose_file = "printfd.dat",
    .choose_file_error = "ERROR: PRINTFD.DAT",
};

Contest table_log() {
  Contest r = {};
  r.print = &kFieldDayShape;
  return r;
}

class PrintTable : public FreshDirTest {
 protected:
  void SetUp() override {
    FreshDirTest::SetUp();
    // A printer command left in the environment would take the job away from lpt1.prn, which the
    // tests read.
    unsetenv("PELLOW_PRINTER");
    options_defaults();
    rules_ = table_log();
    current_contest = &rules_;
    // The page number outlives a test, and page 1 selects the long header, so each test starts
    // from it.
    print_set_page(1);
  }
  void TearDown() override {
    pc_printer_drop_job();
    // The pointer refers to a member of this fixture and would dangle once the test object is
    // gone.
    current_contest = nullptr;
    FreshDirTest::TearDown();
  }
  Contest rules_;
};

const std::string kTitles =
    "Band   Date    On/Off  Time    Station     Exch    Section or Country\n";
// Builds the rule under the titles: a return, then runs of \xC4 two blanks apart. The widths 4, 7,
// 6, 5, 11, 4 and 26 plus six gaps give 75 columns.
std::string underline() {
  std::string s = "\r";
  for (const int* n = kUnderline; *n; ++n)
    s += (n == kUnderline ? "" : "  ") + std::string(*n, '\xC4');
  return s;
}

TEST_F(PrintTable, HeadersAndLinesOfTheTable) {
  // Item 0 is the log header, whose form depends on the page set before it; 1 is a log line, 4 a
  // dupe line, and 2 followed by 3 lead over to the dupe sheet.
  print_item(0);
  print_set_page(2);
  print_item(0);
  print_item(1);
  print_item(4);
  print_item(2);
  print_set_page(1);
  print_item(3);
  ASSERT_EQ(pc_printer_close(), 0);
  // "40CW" is cut to "40C", and "Sun Jun 26 18:04:59 2005" becomes 26Jun05 and 18:04, without the
  // seconds.
  const std::string line_head =
      "\r 40C  26Jun05   OFF    18:04  W1AW         2A    JAPAN                    \n";
  // Three blanks replace OFF, so the time and all that follows keep their columns.
  const std::string dupe_head =
      "\r 40C  26Jun05          18:04  W1AW         2A    JAPAN                    \n";
  const std::string expected =
      // Page 1: the table's first-page header, the titles, emphasis off before the newlines.
      "\r\x1b\x0fPellow-FD Software\x1b\x12\n\n\n\r\n\n\r" + kTitles + underline() +
      "\x1b"
      "F\n\n" +
      // A later page: the short header.
      "\r\x1b"
      "E\r" +
      kTitles + underline() +
      "\x1b"
      "F\n\n" +
      // A log line, double-spaced; a dupe line without its mark, single-spaced.
      line_head + "\n" + dupe_head +
      // The dupe sheet header of page 1 ends the log sheet with a form feed.
      "\f\n\r\t\t    \x1b"
      "ED U P  S H E E T  -  Sorted by Station\n\n\r" +
      kTitles + underline() +
      "\x1b"
      "F\n\n";
  EXPECT_EQ(dir_.read("lpt1.prn"), expected);
  EXPECT_STREQ(on_off, "OFF") << "the record variable keeps its mark";
}

TEST_F(PrintTable, TheFileGetsNoCodesAndCrLf) {
  ASSERT_TRUE(print_open_file("printfd.dat"));
  EXPECT_TRUE(print_goes_to_file());
  print_item(0);
  print_item(1);
  ASSERT_TRUE(print_close_file());
  EXPECT_FALSE(print_goes_to_file());
  // Even on page 1 the file gets the short header: two returns with no code between them. The
  // titles lose their own newline here so that CR LF can take its place.
  const std::string expected = "\r\r" + kTitles.substr(0, kTitles.size() - 1) + "\r\n" +
                               underline() + "\r\n\r\n" +
                               "\r 40C  26Jun05   OFF    18:04  W1AW         2A    JAPAN"
                               "                    \r\n\r\n";
  EXPECT_EQ(dir_.read("printfd.dat"), expected);
  EXPECT_EQ(dir_.read("lpt1.prn"), "");
}

TEST(ChoosePattern, CutAtTheFirstBlankAndMatchedWithoutCase) {
  struct Case {
    const char* typed;
    // Keeps one blank as part of the pattern: "12  " then matches "12  " but not "120 ". Without
    // it the pattern is a plain prefix, so "C" finds "CT ", and an empty one finds everything.
    bool keep_blank;
    const char* field;
    // Width of the field being compared; typed text that runs past it, such as "CTXXXXX" against 3
    // characters, must not match.
    int taken;
    bool matches;
  };
  const Case cases[] = {
      {"12  ", true, "12  ", 4, true},
      {"12  ", true, "120 ", 4, false},
      {"12  ", true, "125 ", 4, false},
      {"1234", true, "1234", 4, true},
      {"w1          ", false, "W1AW        ", 12, true},
      {"w1          ", false, "K1W1        ", 12, false},
      {"CT     ", false, "CT ", 3, true},
      {"C      ", false, "CT ", 3, true},
      {"       ", false, "ME ", 3, true},
      {"    ", true, "12  ", 4, false},
      {"    ", true, "    ", 4, true},
      {"14025.5", false, "14025.5", 7, true},
      {"14025.5", false, "14025.", 7, false},
      {"CTXXXXX", false, "CT ", 3, false},
      {"2A ", true, "2A ", 3, true},
      {"2A ", true, "2AB", 3, false},
  };
  for (const Case& c : cases) {
    // Room for the longest typed value, 12 characters, and its terminator.
    char pattern[16];
    bool whole = false;
    choose_pattern(c.typed, c.keep_blank, pattern, sizeof pattern, &whole);
    EXPECT_EQ(choose_matches(c.field, c.taken, pattern, whole), c.matches)
        << "'" << c.typed << "' against '" << c.field << "'";
  }
}

}  // namespace
