// Whole runs of the notepad in Pellow-SS: F10 and the " Notepad " item, the text kept in
// note.ss from one run to the next, Esc to the menu, printing it, a termination request
// saving it, and a note.ss that cannot be written at quit.
#include <gtest/gtest.h>

#include <filesystem>

#include "ss_support.h"

namespace {

constexpr int kNoteCol = 35;  // screen position of the notepad's first interior cell
constexpr int kNoteRow = 17;
constexpr int kLw = 44;

std::string note_row(const ScenarioResult& r, int i) {
  return r.row_text(kNoteRow + i).substr(kNoteCol, kLw);
}

std::string padded(const std::string& s) {
  std::string out = s;
  out.resize(kLw, ' ');
  return out;
}

TEST(NotepadRun, TextTypedAfterF10IsSavedAtQuitAndShownAtTheNextStart) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y").key("F10").text("Check 14.025 for W1AW").key("Enter").text("QRM on 40");
  keys.key("F10").quit();
  ScenarioResult r = run_ss(dir, keys);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.read("note.ss"), padded("Check 14.025 for W1AW") + padded("QRM on 40"));
  EXPECT_FALSE(dir.exists("note.ss.new"));

  prepare_contest(dir);  // the quit took temp.$$$ away
  ScenarioResult next = run_ss(dir, Keys().text("y"));
  EXPECT_EQ(note_row(next, 0), padded("Check 14.025 for W1AW"));
  EXPECT_EQ(note_row(next, 1), padded("QRM on 40"));
  EXPECT_NE(row_trim(next, 24).find("F3-Add"), std::string::npos) << "in QSO entry";
}

TEST(NotepadRun, LegendTitleAndLeavingByEscOrF10) {
  TempDir dir;
  prepare_contest(dir);
  struct Case {
    const char* what;
    Keys keys;
    const char* legend_word;  // a word of the legend on the bottom row
    int title_attr;           // attribute of "Notepad" in the title
  };
  const Case cases[] = {
      {"F10 in QSO entry opens the editor", Keys().text("y").key("F10"), "F6-DelLine", 0x0E},
      {"the Window menu's Notepad item", Keys().text("y").key("Esc").text("N"), "F6-DelLine", 0x0E},
      {"F10 in the notepad goes back to QSO entry", Keys().text("y").key("F10").key("F10"),
       "F3-Add", 0x07},
      {"Esc in the notepad opens the menu", Keys().text("y").key("F10").key("Esc"),
       "Left/Right-Menu", 0x07},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScenarioResult r = run_ss(dir, c.keys);
    EXPECT_TRUE(r.script_ended);
    EXPECT_NE(row_trim(r, 24).find(c.legend_word), std::string::npos) << row_trim(r, 24);
    EXPECT_EQ(r.attr_at(53, 16), c.title_attr);
  }
}

TEST(NotepadRun, F2PrintsTheNotepadToThePrinter) {
  TempDir dir;
  prepare_contest(dir);
  ScenarioResult r = run_ss(dir, Keys().text("y").key("F10").text("73 de W1AW").key("F2"));
  EXPECT_TRUE(r.script_ended) << r.err;
  const std::string printed = dir.read("lpt1.prn");
  ASSERT_EQ(printed.size(), 1u + 80u * 46u);
  EXPECT_EQ(printed.substr(0, 1 + kLw + 2), "\r" + padded("73 de W1AW") + "\n\r");
  EXPECT_EQ(printed.substr(printed.size() - 46), std::string(kLw, ' ') + "\n\r");
}

TEST(NotepadRun, APrinterThatIsNotReadyPrintsNothing) {
  TempDir dir;
  prepare_contest(dir);
  dir.write("pelss.opt", options_bytes(5, 0.0, 0.0));       // messages wait for a key
  std::filesystem::create_directory(dir.file("lpt1.prn"));  // the printer cannot be opened
  ScenarioResult r = run_ss(dir, Keys().text("y").key("F10").text("73").key("F2"));
  EXPECT_TRUE(screen_has(r, "Make PRINTER Ready.")) << r.screen_text();
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("lpt1.prn")));
}

TEST(NotepadRun, ANotepadFileThatCannotBeWrittenIsReportedAtQuitAndKept) {
  TempDir dir;
  prepare_contest(dir);
  dir.write("pelss.opt", options_bytes(5, 0.0, 0.0));  // messages wait for a key
  std::filesystem::create_directory(dir.file("note.ss"));
  ScenarioResult r = run_ss(dir, Keys().text("y").key("F10").text("lost?").key("F10").quit());
  EXPECT_TRUE(screen_has(r, "Cannot save note.ss.")) << r.screen_text();
  EXPECT_EQ(r.attr_at(25, 10) >> 4, 4) << "an error box";
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("note.ss")));
  EXPECT_FALSE(dir.exists("note.ss.new"));
}

}  // namespace
