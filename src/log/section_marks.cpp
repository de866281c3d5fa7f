// The sections-worked marks and their colours in the grid, and the figures of the QSO window.
#include "log/section_marks.h"

#include <cstdio>
#include <cstring>

#include "log/lifecycle.h"
#include "log/log_rules.h"
#include "log/qso_entry.h"
#include "screen/window.h"
#include "shell/options.h"

// Keeps one '0' or '1' per grid cell with a running count of the '1's, and shows changes on the
// screen while the contest runs. A cell's byte position gives both its index in the marks and its
// place in the window.
char sections_marks[kSectionMarks];
std::int16_t sections_count = 0;

namespace {

// Marks start unworked.
struct MarksInit {
  MarksInit() { clear_section_marks(); }
} marks_init;

}  // namespace

bool section_cell_valid(int position) {
  return position >= kSectionFirstCell && position <= kSectionLastCell &&
         (position - kSectionFirstCell) % 4 == 0;
}

void write_figure(char* text, int width, long value) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%ld", value);
  std::memset(text, ' ', static_cast<std::size_t>(width));
  std::size_t n = std::strlen(digits);
  // A number too long for the field keeps its leading digits: 12345 at width 3 becomes "123".
  if (n > static_cast<std::size_t>(width)) n = static_cast<std::size_t>(width);
  std::memcpy(text, digits, n);
  text[width] = '\0';
}

void paint_section_cell(int position, int attr) {
  if (!sections_window) return;
  win_paint_attr(sections_window, position % kSectionLineBytes + 1,
                 position / kSectionLineBytes + 1, 3, attr);
}

void clear_section_marks() {
  std::memset(sections_marks, '0', sizeof sections_marks);
  sections_count = 0;
}

void mark_section(int position, int on) {
  if (!section_cell_valid(position)) return;
  // Cells lie four bytes apart from 44 on, so position 52 is mark 2; the check above rules out a
  // negative index.
  const int i = (position - kSectionFirstCell) / 4;
  if (on) {
    if (contest_running) paint_section_cell(position, kWorkedAttr);
    // Only a real change moves the count, so marking a worked section again repaints its cell but
    // does not count it twice.
    if (sections_marks[i] != '1') {
      sections_marks[i] = '1';
      ++sections_count;
    }
  } else {
    if (contest_running) paint_section_cell(position, attr_window);
    if (sections_marks[i] == '1') {
      sections_marks[i] = '0';
      --sections_count;
    }
  }
  if (contest_running && log_rules && log_rules->write_sections_figure)
    log_rules->write_sections_figure();
}
