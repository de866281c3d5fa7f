// What both contest logs share of their files: opening the log and the mine file at start-up
// (the files themselves and the output of start-up are in log_output.h), section.dat as the
// section grid, the DOS-style text reader of the data files and the run-time's fixed time
// text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "log/log_output.h"
#include "recfile/keyfile.h"
#include "screen/window.h"

// The sections-worked grid of section.dat: both programs' size, the largest a contest can
// have (its entry screen's grid_lines and grid_cols may be smaller).
inline constexpr int kSectionLines = 12;      // lines of section.dat
inline constexpr int kSectionLineBytes = 44;  // characters per line (the last a line end)
inline constexpr int kSectionFirstCell = 44;  // first cell position (line 1, column 0)
inline constexpr int kSectionLastCell = 524;  // last cell position (line 11, column 40)
inline constexpr int kSectionCells = 121;     // cells of the grid
inline constexpr int kSectionMarks = 122;     // entries of a mark array (the last unused)

// The grid of the running contest. Line 0 is the heading; the cells, 4 characters each, fill
// lines 1 and on; a position counts `cols` characters per line from the start of line 0.
struct SectionGrid {
  int lines;  // lines of section.dat
  int cols;   // characters per line (the last a line end), a multiple of 4
  int first_cell() const { return cols; }             // line 1, column 0
  int last_cell() const { return lines * cols - 4; }  // the last line's last cell
  int cells() const { return (lines - 1) * cols / 4; }
};
// The running contest's grid (kSectionLines x kSectionLineBytes when it names none); never
// larger than that.
SectionGrid section_grid();
// The position of the grid cell whose first `n` characters (at most 3) are those of `name`,
// or -1.
int find_section_cell(const char* name, std::size_t n);

extern int mine_exists;  // 0 when a mine entry exists
// section.dat as drawn: the lines of the running contest's grid one after the other.
extern char section_table[kSectionLines][kSectionLineBytes];

// A text file read as DOS reads it in text mode: CR LF is one line end, Ctrl+Z ends the file.
class TextReader {
 public:
  explicit TextReader(std::FILE* f) : f_(f) {}
  // The next character, or -1 at the end.
  int get();

 private:
  std::FILE* f_;
  bool ended_ = false;
};

// Opens or creates the log and the mine file (their names and texts come from current_contest),
// reads the last contact and the first mine entry; exits with 255 when a file can be neither
// opened nor created.
void open_log_files();
// Reads section.dat into section_table and draws it into `w` (nullptr: not drawn). Ends the
// program when the file is missing.
void load_sections(Window* w);
// The section.dat reader without the missing-file handling: false when it cannot be opened.
bool read_section_file(const char* name);
// Ends the program because a data file is missing: closes the record files, prints the
// message with `name` and exits with the sum of the closing results.
[[noreturn]] void missing_data_file(const char* name);

// The run-time's fixed 24-character time text and newline ("Sat Nov 05 21:00:00 1994\n").
void fixed_time_text(const std::tm& t, char out[26]);
// Stamps `out` (26 bytes) with the present time of the process-local clock as fixed_time_text.
void stamp_time_text(char out[26]);
