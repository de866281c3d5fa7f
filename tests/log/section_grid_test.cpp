// The sections-worked grid takes its size from the contest's entry screen: the window, the
// read of section.dat, the cells a section is looked up in, and the marks.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "log/log_files.h"
#include "log/section_marks.h"
#include "ss_support.h"
#include "sweepstakes/contest.h"

namespace {

TEST(SectionGrid, TheContestsSizeGivesTheCellsAndIsKeptWithinTheLargestGrid) {
  struct Case {
    int lines, cols;                   // what the entry screen names
    int grid_lines, grid_cols;         // the grid used
    int first_cell, last_cell, cells;  // its cells
  };
  const Case cases[] = {
      {12, 44, 12, 44, 44, 524, 121},  // both programs
      {4, 16, 4, 16, 16, 60, 12},      // a smaller one
      {4, 18, 4, 16, 16, 60, 12},      // the characters per line go down to a multiple of 4
      {20, 60, 12, 44, 44, 524, 121},  // never larger than the mark arrays hold
      {0, 0, 12, 44, 44, 524, 121},    // none named: the largest
      {1, 44, 12, 44, 44, 524, 121},   // a heading alone is no grid
  };
  for (const Case& c : cases) {
    Contest contest = sweepstakes::contest;
    contest.entry.grid_lines = c.lines;
    contest.entry.grid_cols = c.cols;
    current_contest = &contest;
    const SectionGrid g = section_grid();
    EXPECT_EQ(g.lines, c.grid_lines) << c.lines << " x " << c.cols;
    EXPECT_EQ(g.cols, c.grid_cols) << c.lines << " x " << c.cols;
    EXPECT_EQ(g.first_cell(), c.first_cell) << c.lines << " x " << c.cols;
    EXPECT_EQ(g.last_cell(), c.last_cell) << c.lines << " x " << c.cols;
    EXPECT_EQ(g.cells(), c.cells) << c.lines << " x " << c.cols;
    EXPECT_TRUE(section_cell_valid(g.first_cell()));
    EXPECT_TRUE(section_cell_valid(g.last_cell()));
    EXPECT_FALSE(section_cell_valid(g.last_cell() + 4));
    EXPECT_EQ(section_mark_index(g.last_cell()), g.cells() - 1);
  }
  current_contest = nullptr;
}

// Pellow-SS run with a grid of 4 lines of 16 characters: three lines of cells.
ScenarioResult run_small_grid(const TempDir& dir, const Keys& keys) {
  return run_scenario(
      dir.path(), [&](HeadlessConsole& con) { keys.feed(con); },
      [] {
        static Contest small = sweepstakes::contest;
        small.entry.grid_lines = 4;
        small.entry.grid_cols = 16;
        static char arg0[] = "pellow-ss";
        static char arg1[] = "/@";
        char* argv[] = {arg0, arg1, nullptr};
        app_main(small, 2, argv);
      });
}

TEST(SectionGrid, ASmallerGridIsTheWindowTheSectionsAndTheMarksOfTheProgram) {
  TempDir dir;
  prepare_contest(dir);
  // The fifth line lies below the grid: its section is none of the contest's.
  dir.write("section.dat", " Small grid\r\nCT  EMA ME  NH\r\nRI  VT  WMA\r\nENY NLI\r\nWPA\r\n");
  const Keys keys = Keys()
                        .text("y")
                        .contact("K1ABC", "123", "A", "99", "EMA")
                        .contact("K2XYZ", "124", "A", "99", "WPA", "", "", "", "");
  ScenarioResult r = run_small_grid(dir, keys);
  // The window: two rows and two columns more than the grid, from column 34 of row 2.
  EXPECT_EQ(r.char_at(34, 2), 0xDA) << r.screen_text();
  EXPECT_EQ(r.char_at(51, 2), 0xBF) << r.screen_text();
  EXPECT_EQ(r.char_at(34, 7), 0xC0) << r.screen_text();
  EXPECT_EQ(r.char_at(51, 7), 0xD9) << r.screen_text();
  EXPECT_EQ(r.row_text(4).substr(35, 16), "CT  EMA ME  NH  ");
  EXPECT_EQ(r.row_text(6).substr(35, 16), "ENY NLI         ");
  // The section of the contact is marked in its cell, and no other.
  EXPECT_EQ(r.attr_at(39, 4), kWorkedAttr);
  EXPECT_NE(r.attr_at(35, 4), kWorkedAttr);
  EXPECT_NE(r.attr_at(43, 5), kWorkedAttr);
  // A section below the grid is refused: the second contact stays in the form, unstored.
  EXPECT_EQ(r.row_text(9).substr(7, 3), "WPA") << r.screen_text();
  const std::vector<LogRow> rows = dump_log(dir, "sweep.dat");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].fields[1].substr(0, 3), "EMA");
}

}  // namespace
