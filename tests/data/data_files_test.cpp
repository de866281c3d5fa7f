// The data files shipped with the two programs, read back the way the programs read them: the
// key-legend records and their colours, the help topics and the windows they open, the section
// grid and the precedence letters.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scenario.h"

namespace {

// Opens in binary mode so that CR, LF and every other byte arrive as stored; the size and byte
// checks below depend on it. A file that cannot be opened gives an empty string rather than an
// error, which is why several tests first assert the size or that something was read.
std::string read_data_file(const std::string& name) {
  std::ifstream in(data_path(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// ---------------------------------------------------------------------------------------------
// Key legends: 15 records of 83 bytes, the first 80 a screen line, then CR LF.

// Records of each key file (both hold every record; Pellow-FD never shows the line of the
// exchange as heard).
int legend_records(const std::string&) {
  return 15;
}
constexpr int kLegendRecordSize = 83;
constexpr int kLegendColumns = 80;

// The attributes the legend line gets on the bottom row: written from the right, bright white,
// back to bright white at each blank, light red to the left of a hyphen.
std::array<std::uint8_t, kLegendColumns> legend_attributes(const std::string& line) {
  std::array<std::uint8_t, kLegendColumns> attrs{};
  std::uint8_t attr = 0x0F;
  // In "F1-Help" the scan meets "Help" first and paints it 0x0F, gives the hyphen 0x0F too, and
  // only then turns to 0x0C for "1" and "F".
  for (int col = kLegendColumns - 1; col >= 0; --col) {
    // Reset before the cell is stored, so the blank itself is white and the red of a key does not
    // run on into the entry to its left.
    if (line[col] == ' ') attr = 0x0F;
    attrs[col] = attr;
    if (line[col] == '-') attr = 0x0C;
  }
  return attrs;
}

// Splits a legend line into its blank-separated entries, each with its first column.
std::vector<std::pair<int, std::string>> legend_entries(const std::string& line) {
  // "F1-Help  Esc-Menu" gives (0, "F1-Help") and (9, "Esc-Menu"). Runs of blanks make no empty
  // entries, and a line of blanks gives an empty list.
  std::vector<std::pair<int, std::string>> entries;
  int col = 0;
  while (col < static_cast<int>(line.size())) {
    if (line[col] == ' ') {
      ++col;
      continue;
    }
    // The character at col is not a blank, so end moves at least one place and the outer loop
    // cannot stall. An entry that touches the right edge is ended by the size test instead of a
    // blank.
    int end = col;
    while (end < static_cast<int>(line.size()) && line[end] != ' ') ++end;
    entries.emplace_back(col, line.substr(col, end - col));
    col = end;
  }
  return entries;
}

// record counts from 0 and is multiplied by the record size to find the line. The entries are the
// least the line must show; others on it are not reported.
struct LegendUse {
  int record;
  std::vector<std::string> entries;  // "Key-Word" entries the screen must show
};

// What each record is shown for decides the keys it must name.
const std::vector<LegendUse> kLegendUses = {
    {0, {"F1-Help", "F2-Print", "F6-DelLine", "F9-Clear", "F10-QSO", "Esc-Menu"}},  // notepad
    {1,
     {"F1-Help", "F2-Start", "F3-Add", "F4-Edit", "F5-Find", "F6-Erase", "F7-Order", "F8-Mine",
      "F9-New", "F10-Pad"}},                                       // QSO entry, stopped
    {2, {"F1-Help", "Enter-Select", "Esc-Cancel", "Alt+X-Quit"}},  // menus, print all
    {3, {"F1-Help", "F2-Printer", "F3-File", "Esc-Cancel"}},       // choose QSOs to print
    {4, {"F1-Help", "F2-Accept", "Esc-Cancel"}},                   // UTC, date and time
    {5,
     {"F1-Help", "F2-Add", "F4-Save", "F6-Erase", "F9-Clear", "PgUp/PgDn-Entries",
      "Esc-Close"}},                                                  // mine entry
    {6, {"F1-Help", "Enter-Select", "PgUp/PgDn-Page", "Esc-Close"}},  // lists and viewers
    {7,
     {"F1-Help", "F2-Stop", "F3-Add", "F4-Edit", "F5-Find", "F6-Erase", "F7-Order", "F8-Mine",
      "F9-New", "F10-Pad"}},                                              // QSO entry, running
    {8, {"F1-Help", "F2-Write", "Esc-Cancel", "Ins-Insert"}},             // export dialogue
    {9, {"F1-Help", "F2-Save", "F5-Models", "Esc-Cancel"}},               // the Radio dialogue
    {10, {"F1-Help", "F2-Save", "Esc-Cancel", "Alt+=/Alt+Minus-Speed"}},  // the CW Keyer
    {11, {"Esc-StopCW", "Ctrl+F1..F8-Next", "Alt+=/Alt+Minus-Speed", "F3-Add"}},      // CW sent
    {12, {"F1-Help", "Alt+N-NextCall", "Alt+C-TakeCall", "Tab-Exchange", "F3-Add"}},  // partial
    {14, {"F1-Help", "PgUp/PgDn-Page", "Esc-Close", "Alt+X-Quit"}},  // Statistics window
};
// Pellow-SS's own: the line of the exchange as heard.
const LegendUse kHeardLegend = {
    13, {"F1-Help", "Enter-Keep", "Esc-PutBack", "F3-Add", "Ins-Insert", "Del-Delete"}};

class LegendFile : public ::testing::TestWithParam<std::string> {};

TEST_P(LegendFile, HoldsItsRecordsOfEightyColumnsAndCrLf) {
  const std::string bytes = read_data_file(GetParam());
  const int records = legend_records(GetParam());
  ASSERT_EQ(bytes.size(), static_cast<size_t>(records * kLegendRecordSize));
  for (int r = 0; r < records; ++r) {
    SCOPED_TRACE("record " + std::to_string(r));
    const std::string record = bytes.substr(r * kLegendRecordSize, kLegendRecordSize);
    EXPECT_EQ(record.substr(kLegendColumns, 2), "\r\n");
    for (int col = 0; col < kLegendColumns; ++col) {
      const unsigned char c = record[col];
      EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "column " << col << " holds byte " << int(c);
    }
    EXPECT_NE(record[0], ' ') << "the line starts at column 0";
  }
}

TEST_P(LegendFile, EveryEntryShowsItsKeyInRedAndItsWordInWhite) {
  const std::string bytes = read_data_file(GetParam());
  const int records = legend_records(GetParam());
  ASSERT_EQ(bytes.size(), static_cast<size_t>(records * kLegendRecordSize));
  for (int r = 0; r < records; ++r) {
    const std::string line = bytes.substr(r * kLegendRecordSize, kLegendColumns);
    SCOPED_TRACE("record " + std::to_string(r) + ": " + line);
    const auto attrs = legend_attributes(line);
    const auto entries = legend_entries(line);
    ASSERT_FALSE(entries.empty());
    for (const auto& [start, entry] : entries) {
      const size_t hyphen = entry.find('-');
      ASSERT_NE(hyphen, std::string::npos) << entry << " is not in the Key-Word form";
      EXPECT_EQ(entry.find('-', hyphen + 1), std::string::npos) << entry << " has two hyphens";
      EXPECT_GT(hyphen, 0u) << entry << " has no key name";
      EXPECT_LT(hyphen + 1, entry.size()) << entry << " has no word";
      for (size_t i = 0; i < entry.size(); ++i) {
        EXPECT_EQ(attrs[start + i], i < hyphen ? 0x0C : 0x0F)
            << entry << ", character " << i << " has the wrong colour";
      }
    }
    for (int col = 0; col < kLegendColumns; ++col) {
      if (line[col] == ' ') {
        EXPECT_EQ(attrs[col], 0x0F) << "blank at column " << col;
      }
    }
  }
}

TEST_P(LegendFile, EachRecordNamesTheKeysOfItsScreen) {
  const std::string bytes = read_data_file(GetParam());
  ASSERT_EQ(bytes.size(), static_cast<size_t>(legend_records(GetParam()) * kLegendRecordSize));
  std::vector<LegendUse> uses = kLegendUses;
  if (GetParam() == "pelss.key") {
    uses.push_back(kHeardLegend);
    uses[12].entries.push_back("Space-Heard");
  }
  for (const LegendUse& use : uses) {
    const std::string line = bytes.substr(use.record * kLegendRecordSize, kLegendColumns);
    SCOPED_TRACE("record " + std::to_string(use.record) + ": " + line);
    std::set<std::string> shown;
    for (const auto& entry : legend_entries(line)) shown.insert(entry.second);
    for (const std::string& want : use.entries) EXPECT_TRUE(shown.count(want)) << want;
  }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, LegendFile, ::testing::Values("pelss.key", "pelfd.key"),
                         [](const auto& info) { return info.param.substr(0, 5); });

// ---------------------------------------------------------------------------------------------
// Help files: topics headed by "<" and an 8-character key, ended by "<end>".

struct HelpPlace {
  // Padded with blanks to eight characters, because it is compared whole with the eight characters
  // after "<" in a header.
  std::string key;
  std::vector<std::pair<int, int>> positions;  // column, row of the help window
};

// Every topic the screens select, at every position they select it with.
const std::vector<HelpPlace> kHelpPlaces = {
    {"start   ", {{1, 13}}}, {"pop1    ", {{2, 3}}},
    {"pop2    ", {{8, 3}}},  {"pop3    ", {{14, 3}}},
    {"pop4    ", {{20, 3}}}, {"pop5    ", {{26, 3}}},
    {"pop6    ", {{32, 3}}}, {"qso     ", {{16, 4}, {1, 1}}},
    {"ours    ", {{14, 4}}}, {"rename  ", {{1, 7}}},
    {"screen  ", {{12, 4}}}, {"time    ", {{11, 4}}},
    {"gmt     ", {{11, 4}}}, {"date2   ", {{1, 7}}},
    {"freq    ", {{38, 8}}}, {"notepad ", {{1, 5}}},
    {"1prt    ", {{45, 8}}}, {"2prt    ", {{35, 4}}},
    {"export  ", {{2, 2}}},  {"errors  ", {{1, 1}}},
    {"network ", {{11, 4}}},  // Pellow-FD's Network dialogue
    {"bonus   ", {{4, 2}}},   // Pellow-FD's Bonus dialogue
    {"radio   ", {{11, 4}}},  // the Radio dialogue
    {"cwkeyer ", {{11, 4}}},  // the CW Keyer dialogue
    {"partial ", {{34, 3}}},  // the check-partial list
    {"heard   ", {{1, 1}}},   // Pellow-SS's line of the exchange as heard
    {"stats   ", {{2, 2}}},   // the Statistics window
};

struct HelpTopic {
  std::string key;
  std::string header;              // the whole header line
  std::vector<std::string> lines;  // text lines, without their line ends
  // Window size before text is added: each line adds one row, and the width grows only when a line
  // needs more than 18 columns. Ten lines give a height of 13.
  int height = 3;
  int width = 18;
};

// Reads the lines the way the viewer does: at most 78 characters and the line end per read.
std::vector<std::string> help_reads(const std::string& bytes) {
  std::vector<std::string> reads;
  size_t i = 0;
  while (i < bytes.size()) {
    std::string line;
    // A line of 80 characters comes back as two reads, 78 characters and then 2 with the line end.
    // One of exactly 78 leaves a second read that holds the line end alone. Every read has at
    // least one character, so help_index may look at its first without a check.
    while (i < bytes.size() && line.size() < 78) {
      const char c = bytes[i++];
      line += c;
      if (c == '\n') break;
    }
    reads.push_back(line);
  }
  return reads;
}

// Builds the topic index as the viewer does, keeping every topic (the viewer stops at 30).
std::vector<HelpTopic> help_index(const std::string& bytes, bool* ended_by_end_line) {
  std::vector<HelpTopic> topics;
  const std::vector<std::string> reads = help_reads(bytes);
  size_t i = 0;
  while (i < reads.size() && reads[i][0] != '<') ++i;
  *ended_by_end_line = false;
  while (i < reads.size()) {
    // rfind with position 0 tests only the start of the read. If the file has no such line, the
    // loop runs to the last read and the flag stays false.
    if (reads[i].rfind("<end>", 0) == 0) {
      *ended_by_end_line = true;
      break;
    }
    HelpTopic topic;
    topic.header = reads[i];
    // A header with fewer than eight characters after "<" takes its line end into the key, so
    // "<qso" gives "qso" plus a line feed and matches no entry of kHelpPlaces.
    topic.key = reads[i].substr(1, 8);
    // i steps past the header first, then any read that starts with "<" ends the topic. A text
    // line can therefore not begin with that character, and neither can the rest of a line split
    // at 78.
    for (++i; i < reads.size() && reads[i][0] != '<'; ++i) {
      const std::string& text = reads[i];
      topic.height += 1;
      // The size still counts the line feed: 40 characters make a read of 41 and a width of 43.
      topic.width = std::max(topic.width, static_cast<int>(text.size()) + 2);
      topic.lines.push_back(text.back() == '\n' ? text.substr(0, text.size() - 1) : text);
    }
    topics.push_back(topic);
  }
  return topics;
}

class HelpFile : public ::testing::TestWithParam<std::string> {};

TEST_P(HelpFile, IsPlainAsciiWithLineFeedsAndEndsWithTheEndLine) {
  const std::string bytes = read_data_file(GetParam());
  ASSERT_FALSE(bytes.empty());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = bytes[i];
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "byte " << int(c) << " at " << i;
  }
  EXPECT_TRUE(bytes.size() >= 6 && bytes.compare(bytes.size() - 6, 6, "<end>\n") == 0)
      << "the last line is not <end>";
  bool ended = false;
  const auto topics = help_index(bytes, &ended);
  EXPECT_TRUE(ended);
  EXPECT_LE(topics.size(), 30u) << "the viewer indexes only 30 topics";
}

TEST_P(HelpFile, HasEveryTopicOnceWithAPlainHeader) {
  bool ended = false;
  const auto topics = help_index(read_data_file(GetParam()), &ended);
  std::map<std::string, int> seen;
  for (const HelpTopic& topic : topics) {
    ++seen[topic.key];
    // The header must be the key and the line feed alone. Text after the eighth character does not
    // reach the key, so only this comparison notices it.
    EXPECT_EQ(topic.header, "<" + topic.key + "\n") << "header of " << topic.key;
  }
  for (const HelpPlace& place : kHelpPlaces) {
    // Indexing the map puts in a 0 for a topic that was not found, so a missing topic reports 0
    // and a doubled one 2 or more.
    EXPECT_EQ(seen[place.key], 1) << "topic \"" << place.key << "\"";
    seen.erase(place.key);
  }
  for (const auto& [key, count] : seen) {
    ADD_FAILURE() << "topic \"" << key << "\" is selected by no screen";
  }
}

TEST_P(HelpFile, EveryTopicWindowFitsOnTheScreenWhereItOpens) {
  bool ended = false;
  const auto topics = help_index(read_data_file(GetParam()), &ended);
  for (const HelpPlace& place : kHelpPlaces) {
    const auto found = std::find_if(topics.begin(), topics.end(),
                                    [&](const HelpTopic& t) { return t.key == place.key; });
    ASSERT_NE(found, topics.end()) << place.key;
    const HelpTopic& topic = *found;
    SCOPED_TRACE("topic \"" + topic.key + "\"");
    EXPECT_GE(topic.lines.size(), 3u) << "too short to help";
    // 22 lines give a height of 25, the full screen. The row check below is tighter for windows
    // that open lower: at row 3 at most 19 lines fit.
    EXPECT_LE(topic.lines.size(), 22u);
    for (const std::string& line : topic.lines) {
      EXPECT_LE(line.size(), 76u) << line;
      EXPECT_TRUE(line.empty() || line.back() != ' ') << "trailing blanks: " << line;
    }
    for (const auto& [col, row] : place.positions) {
      // The window at column 45 of "1prt" may be 35 wide, which leaves 32 characters of text.
      EXPECT_LE(col + topic.width, 80) << "at column " << col << ", width " << topic.width;
      EXPECT_LE(row + topic.height, 25) << "at row " << row << ", height " << topic.height;
    }
  }
}

// Words that belong to the other program must not turn up in a program's help.
TEST_P(HelpFile, SpeaksOfItsOwnProgramAndFiles) {
  const bool sweepstakes = GetParam() == "pelss.hlp";
  const std::string text = read_data_file(GetParam());
  const std::vector<std::string> own =
      sweepstakes ? std::vector<std::string>{"Pellow-SS", "sweep.dat", "printss.dat", "note.ss"}
                  : std::vector<std::string>{"Pellow-FD", "field.dat", "printfd.dat", "note.fd"};
  // Matched as plain substrings with case counted, so "Oper" is also found in "Operator" but not
  // in "operator", and "sweep." covers every file name with that stem.
  const std::vector<std::string> foreign =
      sweepstakes ? std::vector<std::string>{"Pellow-FD", "field.", "printfd", "note.fd",
                                             "pelfd",     "Exch",   "Oper",    "Duplicate Contact."}
                  : std::vector<std::string>{"Pellow-SS", "sweep.", "printss", "note.ss",
                                             "pelss",     "Prec",   "Chek",    "Duplicate CALL."};
  for (const std::string& word : own) EXPECT_NE(text.find(word), std::string::npos) << word;
  for (const std::string& word : foreign) EXPECT_EQ(text.find(word), std::string::npos) << word;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, HelpFile, ::testing::Values("pelss.hlp", "pelfd.hlp"),
                         [](const auto& info) { return info.param.substr(0, 5); });

// ---------------------------------------------------------------------------------------------
// section.dat: 12 lines of 44 positions, the sections in 4-character cells from line 1 on.

const std::vector<std::string> kSections = {
    "CT",  "EMA", "ME",  "NH",  "RI",  "VT", "WMA", "ENY", "NLI", "NNJ", "NNY", "SNJ", "WNY",
    "DE",  "EPA", "MDC", "WPA", "AL",  "GA", "KY",  "NC",  "NFL", "PR",  "SC",  "SFL", "TN",
    "VA",  "VI",  "WCF", "AR",  "LA",  "MS", "NM",  "NTX", "OK",  "STX", "WTX", "EB",  "LAX",
    "ORG", "PAC", "SB",  "SCV", "SDG", "SF", "SJV", "SV",  "AK",  "AZ",  "EWA", "ID",  "MT",
    "NV",  "OR",  "UT",  "WWA", "WY",  "MI", "OH",  "WV",  "IL",  "IN",  "WI",  "CO",  "IA",
    "KS",  "MN",  "MO",  "ND",  "NE",  "SD", "AB",  "BC",  "GH",  "MB",  "NB",  "NL",  "NS",
    "ONE", "ONN", "ONS", "PE",  "QC",  "SK", "TER"};

constexpr int kGridLines = 12;
// Position p of the grid is line p / 44, column p % 44, and the last column holds the line end
// rather than text.
constexpr int kGridWidth = 44;
constexpr int kLineEndColumn = 43;

struct SectionGrid {
  std::array<std::string, kGridLines> lines;
  std::vector<int> long_lines;  // lines whose 44th character took the line-end position
  size_t unread = 0;            // bytes left after the 12th line
};

// Loads the file as the program does: a line end before column 43 is padded with blanks, the
// 44th character takes the line-end position, end of file or 0xFF ends the reading.
SectionGrid load_section_grid(const std::string& bytes) {
  SectionGrid grid;
  for (std::string& line : grid.lines) line.assign(kGridWidth, ' ');
  size_t i = 0;
  bool ended = false;
  for (int line = 0; line < kGridLines && !ended; ++line) {
    for (int col = 0; col < kGridWidth; ++col) {
      if (i >= bytes.size() || static_cast<unsigned char>(bytes[i]) == 0xFF) {
        ended = true;
        break;
      }
      char c = bytes[i++];
      if (c == '\r' && i < bytes.size() && bytes[i] == '\n') c = bytes[i++];
      if (c == '\n') {
        grid.lines[line][kLineEndColumn] = '\n';
        break;
      }
      grid.lines[line][col] = c;
      // Reached only by a 44th character that is not a line end. In a line of exactly 44 the line
      // feed is still unread and then ends the next grid line at once, which pushes all later
      // lines down by one.
      if (col == kLineEndColumn) grid.long_lines.push_back(line);
    }
  }
  grid.unread = ended ? 0 : bytes.size() - i;
  return grid;
}

TEST(SectionFile, LoadsWhole) {
  const std::string bytes = read_data_file("section.dat");
  ASSERT_FALSE(bytes.empty());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = bytes[i];
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "byte " << int(c) << " at " << i;
  }
  const SectionGrid grid = load_section_grid(bytes);
  EXPECT_TRUE(grid.long_lines.empty())
      << "line " << grid.long_lines.front() + 1 << " is longer than 43 characters";
  EXPECT_EQ(grid.unread, 0u) << "the window shows only 12 lines";
  // A blank heading line has the line feed at column 43 as its first character that is not a
  // blank.
  EXPECT_NE(grid.lines[0].find_first_not_of(' '), kLineEndColumn) << "the heading is blank";
}

TEST(SectionFile, CellsHoldExactlyTheArrlAndRacSections) {
  const SectionGrid grid = load_section_grid(read_data_file("section.dat"));
  std::multiset<std::string> found;
  for (int p = kGridWidth; p <= 524; p += 4) {
    const int line = p / kGridWidth, col = p % kGridWidth;
    const std::string cell = grid.lines[line].substr(col, 3);
    const char after = grid.lines[line][col + 3];
    SCOPED_TRACE("line " + std::to_string(line) + ", column " + std::to_string(col) + ": \"" +
                 cell + "\"");
    // Only the cell at column 40 has the line-end position as its fourth character, so a line feed
    // is accepted there alone.
    EXPECT_TRUE(after == ' ' || (col + 3 == kLineEndColumn && after == '\n'))
        << "the cell runs into the next one";
    if (cell == "   ") continue;
    // For a three-letter name find returns npos and substr takes the whole cell. A cell such as "
    // CT" gives an empty name.
    const size_t end = cell.find(' ');
    const std::string name = cell.substr(0, end);
    EXPECT_FALSE(name.empty()) << "the abbreviation does not start the cell";
    EXPECT_TRUE(end == std::string::npos || cell.find_first_not_of(' ', end) == std::string::npos)
        << "the cell holds two words";
    for (char c : name) EXPECT_TRUE(c >= 'A' && c <= 'Z') << "only upper-case letters match";
    // A multiset keeps a section that stands in two cells, so the second copy is left over in
    // extra below.
    found.insert(name);
  }
  const std::multiset<std::string> expected(kSections.begin(), kSections.end());
  ASSERT_EQ(expected.size(), 85u);
  std::vector<std::string> missing, extra;
  std::set_difference(expected.begin(), expected.end(), found.begin(), found.end(),
                      std::back_inserter(missing));
  std::set_difference(found.begin(), found.end(), expected.begin(), expected.end(),
                      std::back_inserter(extra));
  std::string missing_text, extra_text;
  for (const auto& s : missing) missing_text += s + " ";
  for (const auto& s : extra) extra_text += s + " ";
  EXPECT_TRUE(missing.empty()) << "missing: " << missing_text;
  EXPECT_TRUE(extra.empty()) << "not sections, or twice: " << extra_text;
}

// ---------------------------------------------------------------------------------------------
// prec.dat: letters, each followed by one separator (comma, blank or line end), at most 10.

TEST(PrecedenceFile, GivesTheSixSweepstakesPrecedences) {
  const std::string bytes = read_data_file("prec.dat");
  std::string letters;
  size_t i = 0;
  while (i < bytes.size() && letters.size() < 10) {
    letters += bytes[i++];
    // The last letter may end the file without a separator. A wrong separator is reported but
    // still skipped, so the letters stay in step.
    if (i < bytes.size()) {
      const char sep = bytes[i++];
      EXPECT_TRUE(sep == ',' || sep == ' ' || sep == '\n') << "separator " << int(sep);
    }
  }
  EXPECT_EQ(letters, "QABUMS");
  EXPECT_EQ(i, bytes.size()) << "bytes after the tenth letter are never read";
}

// ---------------------------------------------------------------------------------------------
// The outside tools the texts tell the operator to run (build/NAME in the README, the help files
// and the manual) are built by `./pellow ss` and `./pellow fd`, not only by a full build.

std::string read_source_file(const std::string& name) {
  std::ifstream in(std::string(PELLOW_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(Tools, EveryToolTheTextsNameIsBuiltWhenAContestStarts) {
  // The tools: the executables of tools/*/CMakeLists.txt.
  std::set<std::string> tools;
  const std::regex executable(R"(add_executable\(([A-Za-z0-9_-]+))");
  for (const char* dir : {"companion", "kfdump", "outside", "pelgo", "prn2txt", "scrc"}) {
    const std::string cmake = read_source_file(std::string("tools/") + dir + "/CMakeLists.txt");
    for (std::sregex_iterator m(cmake.begin(), cmake.end(), executable), end; m != end; ++m)
      tools.insert((*m)[1]);
  }
  ASSERT_TRUE(tools.count("prn2txt") && tools.count("kfdump")) << "the tools' build files";
  // What the launcher script builds before it starts a contest.
  const std::string script = read_source_file("pellow");
  const std::size_t at = script.find("local programs=(");
  ASSERT_NE(at, std::string::npos);
  const std::string list = script.substr(at, script.find(')', at) - at);
  std::set<std::string> built;
  std::istringstream words(list.substr(list.find('(') + 1));
  for (std::string w; words >> w;) built.insert(w);
  // Every tool a text names as build/NAME.
  const std::regex named(R"(build/([A-Za-z0-9_-]+))");
  int seen = 0;
  for (const std::string& text : {read_source_file("README.md"), read_data_file("pelss.hlp"),
                                  read_data_file("pelfd.hlp"), read_data_file("manual.doc")}) {
    for (std::sregex_iterator m(text.begin(), text.end(), named), end; m != end; ++m) {
      const std::string name = (*m)[1];
      if (!tools.count(name)) continue;  // a directory such as build/npm
      ++seen;
      EXPECT_TRUE(built.count(name)) << "build/" << name << " is named but ./pellow ss does not "
                                     << "build it";
    }
  }
  EXPECT_GT(seen, 0);
}

}  // namespace
