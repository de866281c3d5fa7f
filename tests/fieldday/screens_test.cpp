// The shared mine entry screen, notepad and export as Pellow-FD runs them: its four mine fields
// and texts, the Mine column of its QSO window, its own notepad file note.fd, and the Cabrillo
// and ADIF files of its log.
#include <gtest/gtest.h>

#include "fd_support.h"

namespace {

// Drives the program by keys in a temporary directory and checks the last screen and the files
// left behind. The mine entry typed through the menu is the common thread: it must show in the QSO
// window after F8, and its class and section must reach the exported lines. Runs in one directory
// share its files, so a later run can see what an earlier one saved.
TEST(FdScreens, MineEntryStoresClassAndSectionAndF8ShowsThemInTheQsoWindow) {
  TempDir dir;
  prepare_fd_contest(dir);
  dir.write("pelfd.opt", fd_options_bytes(5, 0, 0, 0.0));  // messages stay until a key
  ScenarioResult none = run_fd(dir, FdKeys().text("y").key("F8"));
  EXPECT_TRUE(fd_screen_has(none, "Setup Mine entry.")) << none.screen_text();

  FdKeys keys;
  keys.text("y").key("Esc").text("O").text("M");
  keys.text("W1AW").key("Tab").text("2A").key("Tab").text("CT").key("Tab").text("CW").key("F2");
  // The keys stop right after F2, so the screen still holds the message that the entry was added.
  ScenarioResult added = run_fd(dir, keys);
  EXPECT_TRUE(fd_screen_has(added, "Mine entry Added.")) << added.screen_text();
  EXPECT_TRUE(fd_screen_has(added, " Exch: 2A")) << added.screen_text();

  // The key list still holds the whole entry, so the second run types it again before going on to
  // F8.
  keys.key("Enter").key("Esc").key("Esc").key("F8");
  ScenarioResult shown = run_fd(dir, keys);
  EXPECT_FALSE(fd_screen_has(shown, "Setup Mine")) << shown.screen_text();
  EXPECT_EQ(shown.row_text(kFdCallRow).substr(20, 4), "W1AW") << shown.screen_text();
  EXPECT_EQ(shown.row_text(kFdCallRow + 1).substr(20, 2), "2A");
  EXPECT_EQ(shown.row_text(kFdCallRow + 1).substr(24, 2), "CT");
}

TEST(FdScreens, TheNotepadIsKeptInNoteFd) {
  TempDir dir;
  prepare_fd_contest(dir);
  run_fd(dir, FdKeys().text("y").key("F10").text("GENERATOR FUEL AT 0300").quit());
  const std::string note = dir.read("note.fd");
  ASSERT_GE(note.size(), 44u) << "one 44-byte record at least";
  // The text is 22 characters long, so 22 blanks fill the 44-byte record.
  EXPECT_EQ(note.substr(0, 44), std::string("GENERATOR FUEL AT 0300") + std::string(22, ' '));
  EXPECT_FALSE(dir.exists("note.ss"));

  prepare_fd_contest(dir);  // the quit removed the hand-over file
  ScenarioResult again = run_fd(dir, FdKeys().text("y"));
  EXPECT_TRUE(fd_screen_has(again, "GENERATOR FUEL AT 0300")) << again.screen_text();
}

TEST(FdScreens, ExportWritesTheFieldDayLinesWithTheMineExchange) {
  TempDir dir;
  prepare_fd_contest(dir);
  dir.write("pelfd.opt", fd_options_bytes(5, 0, 0, 0.0));
  FdKeys keys;
  keys.text("y").key("Esc").text("O").text("M");
  keys.text("W1AW").key("Tab").text("2A").key("Tab").text("CT").key("Tab").text("CW").key("F2");
  keys.key("Enter").key("Esc").key("Esc").key("F8");
  keys.contact("K1ABC", "3F", "NH", "20", "14.025", "W1AW").key("Enter");
  keys.contact("JA1XYZ", "1A", "JAPAN", "15", "21.025").key("Enter");
  keys.key("Esc").text("L").text("E").key("Enter").key("Tab").key("Tab").text("LOW").key("F2");
  // The clock is set because contacts are stamped from it: 18:05 on 27 June 2026 becomes
  // "2026-06-27 1805" in the log line.
  ScenarioResult r =
      run_fd(dir, keys, [](HeadlessConsole& con) { con.set_host_time(jun2026(27, 18, 5, 0)); });
  EXPECT_TRUE(fd_screen_has(r, "QSOs Exported: 2")) << r.screen_text();
  const std::string log = dir.read("field.log");
  EXPECT_NE(log.find("CONTEST: ARRL-FD\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("LOCATION: CT\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" 2026-06-27 18"), std::string::npos) << log;
  // The 14.025 typed in MHz comes out as 14025 in kHz, and 2A CT from the mine entry stands before
  // the worked station's 3F NH.
  EXPECT_NE(
      log.find("QSO: 14025 CW 2026-06-27 1805 W1AW          2A  CT  K1ABC         3F  NH\r\n"),
      std::string::npos)
      << log;
  // The typed section JAPAN becomes DX in this file, while the ADIF file below keeps the word as
  // typed.
  EXPECT_NE(log.find("JA1XYZ        1A  DX\r\n"), std::string::npos) << log;
  const std::string adif = dir.read("field.adi");
  EXPECT_NE(adif.find("<SRX_STRING:5>JAPAN"), std::string::npos) << adif;
  EXPECT_NE(adif.find("<OPERATOR:4>W1AW"), std::string::npos) << adif;
  // The number in an ADIF tag is the length of its value: "2A CT" is 5 with the blank.
  EXPECT_NE(adif.find("<STX_STRING:5>2A CT"), std::string::npos) << adif;
}

}  // namespace
