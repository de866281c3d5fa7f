// The Field Day printouts through the real print loop of whole runs: a short log sheet and
// dupe sheet of a Saturday and a Sunday byte for byte, the page break of a full first page
// (no legend line), and Choose QSOs with its six fields, the class matching exactly, to the
// printer and to printfd.dat.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fd_support.h"

namespace {

const std::string kTitles =
    "Band   Mode  Date    On/Off  Time    Station     Exch    Section or Country\n";

std::string dashes(int n) {
  return std::string(static_cast<std::size_t>(n), '\xC4');
}

// The underline of both sheets with emphasis off and its two line ends.
std::string underline() {
  return "\r" + dashes(6) + "  " + dashes(2) + "  " + dashes(7) + "  " + dashes(6) + "  " +
         dashes(5) + "  " + dashes(11) + "  " + dashes(4) + "  " + dashes(25) + "\x1b" + "F\n\n";
}

// The start of a contact line: the band the contact counts on and its mode class.
std::string band_mode(const std::string& band, const std::string& mode) {
  std::string b = band, m = mode;
  b.resize(5, ' ');
  m.resize(2, ' ');
  return "\r " + b + "  " + m;
}

// Messages stay until a key; the printer codes of a fresh options file.
void keep_messages(const TempDir& dir) {
  dir.write("pelfd.opt", fd_options_bytes(5, 0, 0, 0.0));
}

// The mine entry W1AW 2A CT CW typed into its screen (the message taken by Enter).
FdKeys& mine_entry(FdKeys& keys) {
  keys.key("Esc").text("O").text("M");
  keys.text("W1AW").key("Tab").text("2A").key("Tab").text("CT").key("Tab").text("CW").key("F2");
  return keys.key("Enter").key("Esc").key("Esc");
}

// A contact typed and added; "QSO Added." takes one key, a second clears the form unless
// `keep` leaves the contact in it.
FdKeys& logged(FdKeys& keys, const std::string& call, const std::string& exch,
               const std::string& sect, const std::string& band, bool keep = false) {
  keys.contact(call, exch, sect, band, "", "", "Enter");
  if (!keep) keys.key("F9");
  return keys;
}

// A run of Pellow-FD at `start`, each key read moving the clock 0.1 s on (so that every
// contact has a time stamp of its own).
ScenarioResult run_at(const TempDir& dir, const FdKeys& keys, std::int64_t start) {
  return run_fd(dir, keys, [start](HeadlessConsole& con) {
    con.set_host_time(start);
    con.set_key_step_ms(100);
  });
}

TEST(FdAllQsos, ASaturdayAndSundayLogSheetAndDupeSheetByteForByte) {
  TempDir dir;
  prepare_fd_contest(dir);
  keep_messages(dir);
  // Saturday: the contest starts, two contacts; the quit marks the last one OFF.
  FdKeys saturday;
  mine_entry(saturday.text("y"));
  logged(saturday, "K1ABC", "2A", "CT", "20");
  logged(saturday, "N0CALL", "12A", "EMA", "40").quit();
  run_at(dir, saturday, jun2026(27, 18, 5, 0));
  // Sunday morning: the contest continues, one more contact, then All QSOs.
  prepare_fd_contest(dir);
  FdKeys sunday;
  sunday.text("y");
  logged(sunday, "AA1ZZ", "1A", "JAPAN", "15");
  sunday.key("Esc").text("P").text("A").key("Enter");
  ScenarioResult r = run_at(dir, sunday, jun2026(28, 9, 41, 0));
  EXPECT_TRUE(fd_screen_has(r, "QSOs Printed: 3")) << r.screen_text();
  ASSERT_EQ(dump_fd_log(dir).size(), 3u);

  const std::string blanks23(23, ' '), blanks22(22, ' '), blanks20(20, ' ');
  std::string expected;
  // The first page's header: product line, title, call used, the class and section sent.
  expected += "\r\x1b\x0fPellow-FD Software\x1b\x12\n\n\n";
  expected +=
      "\r\t\t\t \x1b"
      "EA R R L   F I E L D   D A Y\n\n\n\rCALL USED:     W 1 A W ";
  expected += "\n\n\rSENT:   EXCHANGE   SECTION\t\t\t\t  CW [ ]  PHONE [ ]\n\r\t" + dashes(8) +
              "   " + dashes(8);
  expected += "\n\r\t  2A \t     CT \n";
  expected += "\r\n\n\r" + kTitles + underline();
  // The log sheet in time-text order: Saturday first; double-spaced.
  expected += band_mode("20m", "CW") + "  27Jun26   ON     18:05  K1ABC        2A    CT" +
              blanks23 + "\n\n";
  expected += band_mode("40m", "CW") + "  27Jun26   OFF    18:05  N0CALL       12A   EMA" +
              blanks22 + "\n\n";
  expected += band_mode("15m", "CW") + "  28Jun26   ON     09:41  AA1ZZ        1A    JAPAN" +
              blanks20 + "\n\n";
  expected +=
      "\r\t\t\t\t   \n\x1b"
      "EPage 1\x1b"
      "F";
  // The dupe sheet by call, without the ON/OFF marks, single-spaced.
  expected +=
      "\x0c\n\r\t\t    \x1b"
      "ED U P  S H E E T  -  Sorted by Station\n\n\r" +
      kTitles + underline();
  expected += band_mode("15m", "CW") + "  28Jun26          09:41  AA1ZZ        1A    JAPAN" +
              blanks20 + "\n";
  expected +=
      band_mode("20m", "CW") + "  27Jun26          18:05  K1ABC        2A    CT" + blanks23 + "\n";
  expected +=
      band_mode("40m", "CW") + "  27Jun26          18:05  N0CALL       12A   EMA" + blanks22 + "\n";
  expected +=
      "\r\t\t\t\t   \n\x1b"
      "EPage 1\x1b"
      "F";
  EXPECT_EQ(dir.read("lpt1.prn"), expected);
}

TEST(FdAllQsos, AFullFirstPageEndsWithItsNumberAndNoLegend) {
  TempDir dir;
  prepare_fd_contest(dir);
  keep_messages(dir);
  FdKeys keys;
  keys.text("y");
  for (int i = 0; i < 24; ++i) logged(keys, "K" + std::to_string(i + 10) + "AA", "2A", "CT", "20");
  keys.key("Esc").text("P").text("A").key("Enter");
  ScenarioResult r = run_at(dir, keys, jun2026(27, 18, 5, 0));
  EXPECT_TRUE(fd_screen_has(r, "QSOs Printed: 24")) << r.screen_text();
  const std::string out = dir.read("lpt1.prn");
  // The 23rd line (K32AA), the page footer, and page 2's short header with the 24th.
  const std::string page_break = "K32AA        2A    CT" + std::string(23, ' ') +
                                 "\n\n\r\t\t\t\t   \x1b"
                                 "EPage 1\x1b"
                                 "F\x0c\r\x1b"
                                 "E\r" +
                                 kTitles + underline() + band_mode("20m", "") +
                                 "  27Jun26          18:0";
  EXPECT_NE(out.find(page_break), std::string::npos) << out;
  EXPECT_EQ(out.find("indicates"), std::string::npos) << "no legend line";
  EXPECT_NE(out.find("\r\t\t\t\t   \n\x1b"
                     "EPage 2\x1b"
                     "F\x0c\n\r\t\t    \x1b"
                     "ED U P"),
            std::string::npos)
      << "the log sheet ends on page 2";
}

// The calls of the contact lines of a stream, in order.
std::vector<std::string> printed_calls(const std::string& stream) {
  std::vector<std::string> calls;
  const std::string head = band_mode("20m", "");
  for (std::size_t at = stream.find(head); at != std::string::npos;
       at = stream.find(head, at + 1)) {
    std::string call = stream.substr(at + 37, 11);
    call.erase(call.find_last_not_of(' ') + 1);
    calls.push_back(call);
  }
  return calls;
}

TEST(FdChooseQsos, TheClassFromTheFormMatchesOnlyTheSameClass) {
  TempDir dir;
  prepare_fd_contest(dir);
  keep_messages(dir);
  FdKeys keys;
  keys.text("y");
  logged(keys, "K1ABC", "2A", "CT", "20");
  logged(keys, "W2XX", "12A", "ENY", "20");
  logged(keys, "N0CALL", "2AB", "EMA", "20");
  logged(keys, "N3ZZ", "2A", "JAPAN", "20", true);  // stays in the form
  keys.key("Esc").text("P").text("C");
  FdKeys list = keys;
  ScenarioResult listed = run_at(dir, list, jun2026(27, 18, 5, 0));
  const char* labels[] = {"Call", "Exch", "Sect", "Freq", "Band", "Oper"};
  for (int i = 0; i < 6; ++i)
    EXPECT_NE(listed.row_text(4 + i).find(std::string("\xB3  ") + labels[i]), std::string::npos)
        << listed.screen_text();
  TempDir other;
  prepare_fd_contest(other);
  keep_messages(other);
  ScenarioResult shown = run_at(other, list.key("Down").key("Enter"), jun2026(27, 18, 5, 0));
  EXPECT_NE(shown.row_text(11).find(" Exch:  2A "), std::string::npos) << shown.screen_text();

  TempDir again;
  prepare_fd_contest(again);
  keep_messages(again);
  keys.key("Down").key("Enter").key("F2").key("Enter");
  ScenarioResult r = run_at(again, keys, jun2026(27, 18, 5, 0));
  EXPECT_TRUE(fd_screen_has(r, "QSOs Printed: 2")) << r.screen_text();
  EXPECT_EQ(printed_calls(again.read("lpt1.prn")), (std::vector<std::string>{"K1ABC", "N3ZZ"}));
}

TEST(FdChooseQsos, TheFileGetsTheLinesWithoutCodes) {
  TempDir dir;
  prepare_fd_contest(dir);
  keep_messages(dir);
  FdKeys keys;
  keys.text("y");
  logged(keys, "K1ABC", "2A", "CT", "20");
  logged(keys, "JA1XYZ", "1A", "JAPAN", "20");
  logged(keys, "JA2XYZ", "1A", "JAPAN", "40", true);
  // Sect, filled with JAP from the form's JAPAN, to the file.
  keys.key("Esc").text("P").text("C").key("Down").key("Down").key("Enter").key("F3");
  ScenarioResult r = run_at(dir, keys, jun2026(27, 18, 5, 0));
  EXPECT_TRUE(fd_screen_has(r, "QSOs Printed: 2")) << r.screen_text();
  const std::string blanks(20, ' ');
  EXPECT_EQ(dir.read("printfd.dat"),
            "\r\r" + kTitles.substr(0, kTitles.size() - 1) + "\r\n" +
                underline().substr(0, underline().size() - 4) + "\r\n\r\n" + band_mode("20m", "") +
                "  27Jun26          18:05  JA1XYZ       1A    JAPAN" + blanks + "\r\n\r\n" +
                band_mode("40m", "") + "  27Jun26          18:05  JA2XYZ       1A    JAPAN" +
                blanks + "\r\n\r\n");
  EXPECT_EQ(dir.read("lpt1.prn"), "");
}

}  // namespace
