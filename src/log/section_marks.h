// The sections-worked marks both logs keep: one mark per cell of section_table, their count,
// and the colour of each worked cell in the sections-worked window; and the display figures
// of the QSO window, written as blank-padded decimal numbers.
#pragma once

#include <cstdint>

#include "log/log_files.h"

inline constexpr int kWorkedAttr = 0x30;  // a worked section's cell: black on cyan

extern char sections_marks[kSectionMarks];  // '1' per worked cell of section_table
extern std::int16_t sections_count;         // number of '1' marks

// True for a cell position of the running contest's grid (44..524 in steps of 4 for both
// programs).
bool section_cell_valid(int position);
// The entry of a mark array (sections_marks, the printouts' first-worked marks) of the cell at
// a valid `position`.
int section_mark_index(int position);
// True when the cell at `position` is a valid one and marked worked.
bool section_marked(int position);
// Marks (on 1) or unmarks (on 0) the section at a cell position of the grid; while the contest runs
// it paints its cell and has the contest rewrite its sections figure.
void mark_section(int position, int on);
// Paints the three characters of the cell at `position` in the sections-worked window.
void paint_section_cell(int position, int attr);
// Sets every mark to '0' and the count to 0 (a new log).
void clear_section_marks();
// Recounts the marks from the log while the contest runs (the contest tells which cells are
// worked), repaints the grid and rewrites the figures; the contact in the form and the log's
// position on it are put back. A read that failed is told in an error box.
void rebuild_sections();
// Blanks `width` characters of a figure and writes `value` in decimal from its start (cut to
// the width); `text` holds width + 1 bytes.
void write_figure(char* text, int width, long value);
