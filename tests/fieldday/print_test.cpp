// The Field Day printouts byte for byte: a short log sheet and dupe sheet put together from the
// headers, lines and footers as a print runs them, the short header of later pages and of the
// file, and the page footers; the Choose QSOs lines and patterns; the search hit lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fieldday/fd_entry.h"
#include "fieldday/fd_print.h"
#include "fieldday/fd_review.h"
#include "fieldday/fd_texts.h"
#include "shell/options.h"
#include "shell/startup.h"

using namespace fieldday;

namespace {

FieldDayQso contact(const char* call, const char* exch, const char* section, const char* band,
                    const char* date_time, const char* on_off) {
  FieldDayQso q{};
  std::snprintf(q.call, sizeof q.call, "%-12s", call);
  std::snprintf(q.exchange, sizeof q.exchange, "%-3s", exch);
  std::snprintf(q.section, sizeof q.section, "%-25s", section);
  std::snprintf(q.band, sizeof q.band, "%-6s", band);
  std::snprintf(q.date_time, sizeof q.date_time, "%s", date_time);
  std::snprintf(q.on_off, sizeof q.on_off, "%s", on_off);
  return q;
}

std::string line_of(char c, int n) {
  return std::string(static_cast<std::size_t>(n), c);
}

const std::string kDash = "\xC4";
std::string dashes(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += kDash;
  return s;
}

class FdPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    options_defaults();
    std::snprintf(call_used, sizeof call_used, "    W 1 A W");
    mine = {};
    std::snprintf(mine.my_call, sizeof mine.my_call, "W1AW        ");
    std::snprintf(mine.my_exchange, sizeof mine.my_exchange, "2A ");
    std::snprintf(mine.my_section, sizeof mine.my_section, "CT ");
  }
};

TEST_F(FdPrint, AShortLogSheetAndDupeSheetByteForByte) {
  const FieldDayQso sat = contact("K1ABC", "2A", "CT", "20", "Sat Jun 27 18:05:09 2026\n", "ON ");
  const FieldDayQso sun =
      contact("JA1XYZ", "1A", "JAPAN", "15", "Sun Jun 28 09:41:00 2026\n", "OFF");
  const PrintCodes codes = print_codes(false);
  // As All QSOs runs it: header, the log lines, the end footer; dupe header, lines, footer.
  std::string stream = log_header(1, true, codes) + qso_line(sat, false) + qso_line(sun, false) +
                       end_footer(1) + dupe_header(1, codes) + qso_line(sun, true) +
                       qso_line(sat, true) + end_footer(1);

  const std::string titles =
      "Band   Date    On/Off  Time    Station     Exch    Section or Country\n";
  const std::string under = "\r" + dashes(4) + "  " + dashes(7) + "  " + dashes(6) + "  " +
                            dashes(5) + "  " + dashes(11) + "  " + dashes(4) + "  " + dashes(26) +
                            "\x1B"
                            "F\n\n";
  std::string expected;
  expected += "\r\x1B\x0FPellow-FD Software\x1B\x12\n\n\n";
  expected +=
      "\r\t\t\t \x1B"
      "EA R R L   F I E L D   D A Y\n\n\n\rCALL USED:     W 1 A W";
  expected += "\n\n\rSENT:   EXCHANGE   SECTION\t\t\t\t  CW [ ]  PHONE [ ]\n\r\t" + dashes(8) +
              "   " + dashes(8);
  expected += "\n\r\t  2A \t     CT \n";
  expected += "\r\n\n\r" + titles + under;
  expected += "\r 20   27Jun26   ON     18:05  K1ABC        2A    CT                       \n\n";
  expected += "\r 15   28Jun26   OFF    09:41  JA1XYZ       1A    JAPAN                    \n\n";
  expected +=
      "\r\t\t\t\t   \n\x1B"
      "EPage 1\x1B"
      "F";
  expected +=
      "\x0C\n\r\t\t    \x1B"
      "ED U P  S H E E T  -  Sorted by Station\n\n\r" +
      titles + under;
  expected += "\r 15   28Jun26          09:41  JA1XYZ       1A    JAPAN                    \n";
  expected += "\r 20   27Jun26          18:05  K1ABC        2A    CT                       \n";
  expected +=
      "\r\t\t\t\t   \n\x1B"
      "EPage 1\x1B"
      "F";
  EXPECT_EQ(stream, expected);
}

TEST_F(FdPrint, LaterPagesTheFileAndThePageFooters) {
  const std::string titles =
      "Band   Date    On/Off  Time    Station     Exch    Section or Country\n";
  const std::string later = log_header(2, true, print_codes(false));
  EXPECT_EQ(later.substr(0, 4 + titles.size()),
            "\r\x1B"
            "E\r" +
                titles);
  // To the file: no control codes anywhere, the short header even on page 1.
  const std::string file = log_header(1, false, print_codes(true));
  EXPECT_EQ(file.substr(0, 2 + titles.size()), "\r\r" + titles);
  EXPECT_EQ(file.find('\x1B'), std::string::npos);
  EXPECT_EQ(file.substr(file.size() - 2), "\n\n");
  // A full log page: the page number and a form feed, no legend line.
  EXPECT_EQ(log_page_footer(3),
            "\r\t\t\t\t   \x1B"
            "EPage 3\x1B"
            "F\x0C");
  EXPECT_EQ(dupe_page_footer(2),
            "\r\t\t\t\t   \n\x1B"
            "EPage 2\x1B"
            "F\x0C");
  // Later dupe pages have no form feed before their header.
  EXPECT_EQ(dupe_header(2, print_codes(false)).substr(0, 2), "\n\r");
  // Other printer codes from the options are used as they are.
  printer_codes[2][0] = 'G';
  printer_codes[3][0] = 'H';
  EXPECT_EQ(end_footer(1),
            "\r\t\t\t\t   \n\x1B"
            "GPage 1\x1B"
            "H");
  EXPECT_EQ(print_codes(false).emphasis_on,
            "\x1B"
            "G");
  EXPECT_EQ(kFirstLogPageQsos, 23);
  EXPECT_EQ(kLogPageQsos, 30);
  EXPECT_EQ(kDupePageLines, 55);
  EXPECT_EQ(std::strlen(kPrintDialogTitle) - 2, static_cast<std::size_t>(19));
}

TEST_F(FdPrint, ADamagedTimeTextPrintsBlanks) {
  FieldDayQso q = contact("K1ABC", "2A", "CT", "20", "garbage", "   ");
  // Band, then the blank date (7), on/off (3) and time (5) in their columns.
  EXPECT_EQ(qso_line(q, true), "\r 20   " + line_of(' ', 7) + "   " + line_of(' ', 3) + "    " +
                                   line_of(' ', 5) + "  K1ABC        2A    CT" + line_of(' ', 23) +
                                   "\n");
}

TEST(FdChoose, SixLinesWithExchMatchingTheWholeClass) {
  EXPECT_EQ(choose_list_text(), "  Call\n  Exch\n  Sect\n  Freq\n  Band\n  Oper");
  FieldDayQso two_a{}, two_ab{}, twelve_a{};
  std::snprintf(two_a.exchange, sizeof two_a.exchange, "2A ");
  std::snprintf(two_ab.exchange, sizeof two_ab.exchange, "2AB");
  std::snprintf(twelve_a.exchange, sizeof twelve_a.exchange, "12A");
  // The field is filled from the form and typed over; "2A " keeps its blank.
  EXPECT_TRUE(choose_matches(2, two_a, "2A "));
  EXPECT_FALSE(choose_matches(2, two_ab, "2A "));
  EXPECT_FALSE(choose_matches(2, twelve_a, "2A "));
  EXPECT_TRUE(choose_matches(2, two_ab, "2ab")) << "a full field must equal, any case";

  struct Case {
    int line;
    const char* value;
    const char* typed;
    bool match;
  };
  const Case cases[] = {
      {1, "W1AW        ", "W1          ", true},
      {1, "K1ABC       ", "W1          ", false},
      {1, "w1aw        ", "W1AW        ", true},
      {3, "JAPAN                    ", "JAP", true},
      {3, "JAPAN                    ", "JA ", true},
      {5, "20M   ", "20    ", true},
      {5, "40    ", "20    ", false},
      {6, "N1OP        ", "            ", true},
      {4, "14.030  ", "14.0    ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + " " + c.value + " / " + c.typed);
    FieldDayQso q{};
    char* fields[] = {q.call, q.exchange, q.section, q.frequency, q.band, q.operator_};
    std::snprintf(fields[c.line - 1], 26, "%s", c.value);
    EXPECT_EQ(choose_matches(c.line, q, c.typed), c.match);
  }
  FieldDayQso q{};
  std::snprintf(q.section, sizeof q.section, "JAPAN                    ");
  EXPECT_EQ(choose_field_value(3, q), "JAP");
}

TEST(FdSearch, TheCallAndTheWholeSectionFieldAreSearchFields) {
  ASSERT_NE(search_field_at(2), nullptr);
  EXPECT_EQ(search_field_at(2)->key, 1);
  ASSERT_NE(search_field_at(4), nullptr);
  EXPECT_EQ(search_field_at(4)->key, 2);
  EXPECT_EQ(search_field_at(4)->width, 25) << "country names are found by their first letters";
  EXPECT_EQ(search_field_at(6), nullptr);
  FieldDayQso q{};
  std::snprintf(q.call, sizeof q.call, "JA1XYZ      ");
  std::snprintf(q.exchange, sizeof q.exchange, "1A ");
  std::snprintf(q.section, sizeof q.section, "JAPAN                    ");
  std::snprintf(q.band, sizeof q.band, "15    ");
  std::snprintf(q.date_time, sizeof q.date_time, "Sun Jun 28 09:41:00 2026\n");
  const SearchHit hit = search_hit(q);
  EXPECT_EQ(search_hit_line(hit), " JA1XYZ      \xF9  1A  \xF9 JAP \xF9 15  ");
  pick_search_hit(hit);
  EXPECT_STREQ(saved_date_time, "Sun Jun 28 09:41:00 2026\n");
}

}  // namespace

namespace {

TEST(FdTexts, TheMineFormEditsTheMineVariables) {
  ASSERT_EQ(mine_screen.field_count, 4);
  const MineField* fields = mine_screen.fields;
  char* const buffers[] = {mine.my_call, mine.my_exchange, mine.my_section, mine.my_mode};
  const int widths[] = {12, 3, 3, 3};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(fields[i].buffer, buffers[i]);
    EXPECT_EQ(fields[i].col, 7);
    EXPECT_EQ(fields[i].row, i + 1);
    EXPECT_EQ(static_cast<int>(std::strlen(fields[i].mask)), widths[i]);
  }
  EXPECT_STREQ(mine_screen.labels, "Call:\n Exch:\n Sect:\n Mode:");
  EXPECT_STREQ(mine_screen.setup_first, "Setup Mine entry.");
}

}  // namespace
