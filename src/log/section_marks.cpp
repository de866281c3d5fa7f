// The sections-worked marks and their colours in the grid, and the figures of the QSO window.
#include "log/section_marks.h"

#include <cstdio>
#include <cstring>

#include "log/contest.h"
#include "log/entry_state.h"
#include "log/record_shadow.h"
#include "log/shown_contact.h"
#include "screen/window.h"
#include "shell/file_error.h"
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
  const SectionGrid g = section_grid();
  return position >= g.first_cell() && position <= g.last_cell() &&
         (position - g.first_cell()) % 4 == 0;
}

int section_mark_index(int position) {
  return (position - section_grid().first_cell()) / 4;
}

bool section_marked(int position) {
  return section_cell_valid(position) && sections_marks[section_mark_index(position)] == '1';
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
  const int cols = section_grid().cols;
  win_paint_attr(sections_window, position % cols + 1, position / cols + 1, 3, attr);
}

void clear_section_marks() {
  std::memset(sections_marks, '0', sizeof sections_marks);
  sections_count = 0;
}

void mark_section(int position, int on) {
  if (!section_cell_valid(position)) return;
  const int i = section_mark_index(position);
  if (on) {
    if (contest_running) paint_section_cell(position, kWorkedAttr);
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
  if (contest_running && current_contest && current_contest->counts.write_sections_figure)
    current_contest->counts.write_sections_figure();
}

void rebuild_sections() {
  if (!contest_running || !current_contest) return;
  const ContestCounts& r = current_contest->counts;
  const char* log_name = current_contest->files.log_name;
  // The scan reads contacts into the variables; the contact in the form is put back after it.
  const RecordShadow kept(current_contest->files.qso_table);
  sections_count = 0;
  int failed = 0;  // a read of the log that failed: a section may be missing from the count
  const char* table = &section_table[0][0];
  const SectionGrid g = section_grid();
  for (int i = 0; i < g.cells(); ++i) {
    const int p = g.first_cell() + 4 * i;
    sections_marks[i] = '0';
    if (table[p] == ' ') continue;
    paint_section_cell(p, attr_window);
    const char name[4] = {table[p], table[p + 1], table[p + 2], '\0'};
    if (r.cell_worked(name, &failed)) mark_section(p, 1);
  }
  kept.restore();
  // The log's current record is the contact shown again.
  const ContactIdentity& who = contact_identity();
  if (!new_entry) kf_find(&log_file, who.id_key, who.shown_id, 'S', KF_FIND_EXACT);
  if (r.write_counted_figures) r.write_counted_figures();
  redraw_entry_fields();
  // A count made without every section is never shown as though it were right.
  if (failed != 0) show_file_error(log_name, failed, r.count_failed_text);
}
