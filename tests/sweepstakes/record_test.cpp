// The Sweepstakes record and its data files: the field tables, the entry number in base 2,
// the time stamp text, the serial number text, and reading section.dat and prec.dat.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "scenario.h"
#include "ss_support.h"
#include "sweepstakes/qso_record.h"

namespace {

// What one table entry should hold. In key, 'S' marks a field with an index and 'N' one without;
// dups is 'U' for unique, 'D' for duplicates allowed and 'N' where there is no key. Key numbers
// start at 1, with 0 for no key.
struct TableRow {
  const char* name;
  void* address;
  std::size_t size;
  char key;
  char dups;
  int key_number;
};

// Compares entry by entry, then looks one past the last for the end mark, so a field added to the
// table without a row here fails as well. The count must match the number of rows passed.
void expect_table(const FieldDesc* table, const TableRow* rows, int count) {
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(table[i].type, 'S');
    EXPECT_EQ(table[i].address, rows[i].address);
    EXPECT_EQ(table[i].length, rows[i].size);
    EXPECT_EQ(table[i].key, rows[i].key);
    EXPECT_EQ(table[i].dups, rows[i].dups);
    EXPECT_EQ(table[i].key_number, rows[i].key_number);
  }
  EXPECT_EQ(table[count].type, 'E') << "the table ends after its last field";
}

// The addresses are those of the global qso record, so the table describes that one buffer in
// place. Sizes are written as literals and include the terminating null: the sequence is 25 digits
// plus one. Call and sequence are unique keys, while many contacts may share a section.
TEST(FieldTables, LogRecordHasTwelveFieldsInTableOrderWithThreeKeys) {
  const TableRow rows[] = {
      {"call", qso.call, 13, 'S', 'U', 1},
      {"section", qso.section, 4, 'S', 'D', 2},
      {"sequence", qso.sequence, 26, 'S', 'U', 3},
      {"number_received", qso.number_received, 5, 'N', 'N', 0},
      {"precedence", qso.precedence, 2, 'N', 'N', 0},
      {"check", qso.check, 3, 'N', 'N', 0},
      {"points", qso.points, 2, 'N', 'N', 0},
      {"band", qso.band, 4, 'N', 'N', 0},
      {"frequency", qso.frequency, 8, 'N', 'N', 0},
      {"date_time", qso.date_time, 26, 'N', 'N', 0},
      {"on_off", qso.on_off, 4, 'N', 'N', 0},
      {"number_sent", qso.number_sent, 5, 'N', 'N', 0},
  };
  expect_table(qso_table, rows, 12);
}

// Unlike in the log, the call key here allows duplicates, so several records can stand under one
// call.
TEST(FieldTables, MineRecordHasSixFieldsKeyedByCallWithDuplicates) {
  const TableRow rows[] = {
      {"my_call", mine.my_call, 13, 'S', 'D', 1},
      {"my_precedence", mine.my_precedence, 2, 'N', 'N', 0},
      {"my_check", mine.my_check, 3, 'N', 'N', 0},
      {"my_section", mine.my_section, 4, 'N', 'N', 0},
      {"my_points", mine.my_points, 2, 'N', 'N', 0},
      {"my_mode", mine.my_mode, 3, 'N', 'N', 0},
  };
  expect_table(mine_table, rows, 6);
}

// The leading zeros give every number the same width, so comparing the texts as strings orders
// them as the numbers do. The last case, 33554431, is the largest that fits in 25 digits.
TEST(EntryNumber, IsWrittenAsTwentyFiveBinaryDigitsAndReadBack) {
  struct Case {
    std::int32_t value;
    const char* text;
  };
  const Case cases[] = {
      {1, "0000000000000000000000001"},
      {2, "0000000000000000000000010"},
      {701, "0000000000000001010111101"},
      {(1 << 25) - 1, "1111111111111111111111111"},
  };
  for (const Case& c : cases) {
    // 25 digits and the terminating null.
    char text[26];
    sequence_text(c.value, text);
    EXPECT_STREQ(text, c.text) << c.value;
    EXPECT_EQ(sequence_value(text), c.value);
  }
  // Empty text has no digits to read and counts as zero, not as an error.
  EXPECT_EQ(sequence_value(""), 0);
  EXPECT_EQ(sequence_value("101xx"), 5) << "reading stops at the first other character";
}

// The counter moves first and the new value is stamped: from 7 it goes to 8, and the record gets
// binary 1000. Stamping before the increment would give the record 7.
TEST(EntryNumber, StampTakesTheNumberAfterTheIncrement) {
  next_serial = 7;
  stamp_sequence();
  EXPECT_EQ(next_serial, 8);
  EXPECT_STREQ(qso.sequence, "0000000000000000000001000");
  reset_program_state();
}

// The digits stand at the left and blanks fill the rest, so 42 becomes "42" and two blanks. 9999
// fills the width with no blank left.
TEST(SerialText, IsDecimalPaddedWithBlanksToFourCharacters) {
  const std::pair<std::int32_t, const char*> cases[] = {{1, "1   "}, {42, "42  "}, {9999, "9999"}};
  for (const auto& [value, text] : cases) {
    next_serial = value;
    write_next_serial_text();
    EXPECT_STREQ(next_serial_text, text);
  }
  reset_program_state();
}

// The C library's asctime pads the day with a blank, so this form differs from it by the zero in
// "05". The month counts from 0 and the year from 1900, hence 10 for November and 94 for 1994.
TEST(TimeStamp, UsesTheFixedFormWithAZeroPaddedDayAndKeepsTheNewline) {
  std::tm t{};
  t.tm_year = 94;
  t.tm_mon = 10;
  t.tm_mday = 5;
  t.tm_wday = 6;
  t.tm_hour = 21;
  t.tm_min = 3;
  t.tm_sec = 9;
  char text[26];
  // Filled with a visible character first, so the null expected in the last place must have been
  // written by the call.
  std::memset(text, 'x', sizeof text);
  fixed_time_text(t, text);
  EXPECT_EQ(std::string(text, 26), std::string("Sat Nov 05 21:03:09 1994\n") + '\0');
}

// Each test gets its own directory, but section_table and prec_letters are globals that the read
// functions fill again on every call.
class DataFiles : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path(const std::string& name) { return dir.file(name); }
  // Takes a fixed number of bytes because a table row is not a null-terminated string.
  std::string line(int n) { return std::string(section_table[n], kSectionLineBytes); }
};

// The expected form of a normal row: text filled with blanks to 43 characters, then the newline as
// the 44th.
std::string padded(const std::string& text) {
  std::string s = text;
  s.resize(kSectionLineBytes - 1, ' ');
  return s + '\n';
}

TEST_F(DataFiles, ShortLinesAreBlankFilledWithTheLineEndInColumn43) {
  dir.write("section.dat", "Heading\nCT  EMA ME\r\nNH  RI\n");
  ASSERT_TRUE(read_section_file(path("section.dat").c_str()));
  EXPECT_EQ(line(0), padded("Heading"));
  EXPECT_EQ(line(1), padded("CT  EMA ME")) << "CR LF is one line end";
  EXPECT_EQ(line(2), padded("NH  RI"));
  EXPECT_EQ(line(3), std::string(kSectionLineBytes, ' ')) << "lines after the end stay empty";
}

// The line has 48 characters. The first 44 fill row 0, so B stands where the newline would, and C
// to F open row 1. The line after it therefore lands in row 2, one further down than in the file.
TEST_F(DataFiles, ALineLongerThan43CharactersContinuesOnTheNextLine) {
  const std::string long_line = std::string(43, 'a') + "BCDEF";
  dir.write("section.dat", long_line + "\nNEXT\n");
  ASSERT_TRUE(read_section_file(path("section.dat").c_str()));
  EXPECT_EQ(line(0), std::string(43, 'a') + "B") << "the 44th character takes the line end";
  EXPECT_EQ(line(1), padded("CDEF"));
  EXPECT_EQ(line(2), padded("NEXT"));
}

// Thirteen lines are written, one more than the row under test. Row 11 ends in a blank where the
// rows before it have their newline: 3 characters and 41 blanks make 44.
TEST_F(DataFiles, TheTwelfthLineKeepsNoLineEnd) {
  std::string text;
  for (int i = 0; i < 13; ++i) text.append("L").append(std::to_string(i)).append("\n");
  dir.write("section.dat", text);
  ASSERT_TRUE(read_section_file(path("section.dat").c_str()));
  EXPECT_EQ(line(11), std::string("L11") + std::string(41, ' '));
}

// Nothing after the FF byte is taken, neither the rest of its line nor the line that follows. The
// second file checks that a last line without a newline still counts.
TEST_F(DataFiles, AByteFFOrTheEndOfFileEndsTheCurrentLine) {
  dir.write("section.dat", std::string("Head\nCT  EM\xFF") + "MORE\nTEXT\n");
  ASSERT_TRUE(read_section_file(path("section.dat").c_str()));
  EXPECT_EQ(line(1).substr(0, 8), "CT  EM  ");
  EXPECT_EQ(line(2), std::string(kSectionLineBytes, ' '));
  dir.write("section.dat", "Head\nCT");
  ASSERT_TRUE(read_section_file(path("section.dat").c_str()));
  EXPECT_EQ(line(1).substr(0, 4), "CT  ");
}

// Cells are four characters wide: the tab after CT becomes two blanks and the one after EMA a
// single blank, so the next names start at columns 4 and 8.
TEST_F(DataFiles, TabsFillToTheNextCellSoThatCellsStayInPlace) {
  dir.write("section.dat", "Head\nCT\tEMA\tME\n");
  ASSERT_TRUE(read_section_file(path("section.dat").c_str()));
  EXPECT_EQ(line(1), padded("CT  EMA ME"));
}

TEST_F(DataFiles, MissingFilesAreReported) {
  EXPECT_FALSE(read_section_file(path("section.dat").c_str()));
  EXPECT_FALSE(read_prec_file(path("prec.dat").c_str()));
}

// The file is read in pairs of a letter and a separator, whatever the separator is, and places
// without a letter are filled with '&' up to ten. An empty file is still a successful read.
TEST_F(DataFiles, PrecedenceLettersEachFollowedByOneSeparator) {
  struct Case {
    const char* text;
    const char* letters;
  };
  // In the last row the pairs are "AB" and ",C", so A and the comma are taken as letters while B
  // and C are dropped as separators.
  const Case cases[] = {
      {"Q,A,B,U,M,S", "QABUMS&&&&"},
      {"Q A B U M S\n", "QABUMS&&&&"},
      {"Q\nA\r\nB\n", "QAB&&&&&&&"},  // CR LF is one separator
      {"Q", "Q&&&&&&&&&"},            // one letter without separator
      {"", "&&&&&&&&&&"},
      {"A,B,C,D,E,F,G,H,I,J,K,L", "ABCDEFGHIJ"},  // at most ten
      {"AB,C", "A,&&&&&&&&"},                     // the second character is the separator
  };
  for (const Case& c : cases) {
    dir.write("prec.dat", c.text);
    ASSERT_TRUE(read_prec_file(path("prec.dat").c_str()));
    EXPECT_STREQ(prec_letters, c.letters) << c.text;
  }
}

TEST(ShippedData, SectionFileHoldsAllSectionsInCellsAndPrecHoldsSixLetters) {
  const std::string sections = data_path("section.dat");
  ASSERT_TRUE(read_section_file(sections.c_str())) << sections;
  const char* expected[] = {
      "CT",  "EMA", "ME",  "NH",  "RI",  "VT", "WMA", "ENY", "NLI", "NNJ", "NNY", "SNJ", "WNY",
      "DE",  "EPA", "MDC", "WPA", "AL",  "GA", "KY",  "NC",  "NFL", "PR",  "SC",  "SFL", "TN",
      "VA",  "VI",  "WCF", "AR",  "LA",  "MS", "NM",  "NTX", "OK",  "STX", "WTX", "EB",  "LAX",
      "ORG", "PAC", "SB",  "SCV", "SDG", "SF", "SJV", "SV",  "AK",  "AZ",  "EWA", "ID",  "MT",
      "NV",  "OR",  "UT",  "WWA", "WY",  "MI", "OH",  "WV",  "IL",  "IN",  "WI",  "CO",  "IA",
      "KS",  "MN",  "MO",  "ND",  "NE",  "SD", "AB",  "BC",  "GH",  "MB",  "NB",  "NL",  "NS",
      "ONE", "ONN", "ONS", "PE",  "QC",  "SK", "TER"};
  int found = 0;
  for (const char* name : expected) {
    // Short names are filled with blanks to three characters, so that "CT" matches only a cell
    // holding just those two letters and not the start of a longer name.
    char cell[4] = {' ', ' ', ' ', '\0'};
    std::memcpy(cell, name, std::strlen(name));
    const char* table = &section_table[0][0];
    // Walks the whole table as one block. A row of 44 bytes holds exactly eleven cells of four,
    // with its newline in the separator place of the last cell, so the step of four stays aligned
    // from one row to the next.
    for (int p = kSectionFirstCell; p <= kSectionLastCell; p += 4)
      if (std::memcmp(table + p, cell, 3) == 0) {
        ++found;
        // Stops at the first match, so a name is counted once at most and the total reaches 85
        // only if every name in the list is found.
        break;
      }
  }
  EXPECT_EQ(found, 85);
  ASSERT_TRUE(read_prec_file(data_path("prec.dat").c_str()));
  EXPECT_STREQ(prec_letters, "QABUMS&&&&");
}

}  // namespace
