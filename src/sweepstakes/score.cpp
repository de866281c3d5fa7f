// Score, rate and sections worked: the points total, the marks of the sections-worked grid
// with their colours, the incremental updates after an add, erase or change, and the rebuild
// of the marks from the log when the contest is started or continued.
#include "sweepstakes/score.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "log/contest.h"
#include "log/lifecycle.h"
#include "log/log_check.h"
#include "log/qso_entry.h"
#include "log/shown_contact.h"
#include "screen/window.h"
#include "shell/file_error.h"
#include "shell/options.h"
#include "sweepstakes/ss_sections.h"

double points_total = 0.0;
char score_text[9] = "        ";
char rate_text[5] = "    ";
char sections_text[5] = "    ";

namespace {

std::int32_t clamp32(double v) {
  if (!(v == v)) return 0;  // NaN
  if (v >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (v <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<std::int32_t>(v);  // toward zero
}

// Section names agree over the length of `section` plus one, at most 3 characters.
bool same_section(const char* a, const char* section) {
  std::size_t n = 1;
  while (n <= 3 && section[n - 1] != '\0') ++n;  // length plus one
  if (n > 3) n = 3;
  return std::strncmp(a, section, n) == 0;
}

// Shows again the contact whose entry number is in saved_sequence.
void locate_saved() {
  if (current_contest) locate_saved_qso(browse_order);
}

}  // namespace

std::int32_t score_value() {
  return clamp32(static_cast<double>(sections_count) * points_total);
}

std::int32_t rate_value() {
  if (op_seconds <= 0.0) return 0;
  return clamp32(points_total * 1800.0 / op_seconds);
}

void blank_figures() {
  score_text[0] = rate_text[0] = sections_text[0] = '\0';
  std::memset(score_text, ' ', 8);
  std::memset(rate_text, ' ', 4);
  std::memset(sections_text, ' ', 4);
}

void write_sections_text() {
  write_figure(sections_text, 4, sections_count);
}

int section_still_worked() {
  return section_still_worked_besides(nullptr);
}

int section_still_worked_besides(const char* sequence) {
  std::memcpy(saved_section, qso.section, 3);
  saved_section[3] = '\0';
  int result = kf_find(&log_file, 2, saved_section, 'S', KF_FIND_EXACT);
  while (result == 0) {
    result = kf_read(&log_file, qso_table);
    if (result == 0) {
      if (std::strncmp(qso.section, saved_section, 3) != 0) break;
      if (qso.points[0] != '0' &&
          (!sequence || std::strncmp(qso.sequence, sequence, kSequenceDigits) != 0))
        return 99;
    } else if (!file_error_damaged_record(result)) {
      break;  // a read of the disk failed: whether another contact is left is not known
    }
    result = kf_step(&log_file, 2, KF_STEP_NEXT);
  }
  return result;
}

bool section_none_left(int result) {
  return result == 0 || result == KF_NOT_FOUND;
}

void update_score(int kind, int position) {
  if (kind == 1) {
    if (qso.points[0] != '0') points_total += kPointsPerContact;
  } else if (kind == 2) {
    if (saved_points[0] != '0') points_total -= kPointsPerContact;
  } else if (kind == 3) {
    // A contact counts unless its points are '0' (as when it is added or erased).
    const char new_points = qso.points[0];
    if (same_section(saved_section, qso.section)) {
      if ((saved_points[0] != '0') == (new_points != '0')) {
        // nothing changed that counts
      } else if (new_points != '0') {
        mark_section(position, 1);
        points_total += kPointsPerContact;
      } else {
        if (section_none_left(section_still_worked())) mark_section(position, 0);
        points_total -= kPointsPerContact;
      }
    } else {
      // The old section loses its mark when no contact of it is left (a lookup that could not
      // read the log leaves it).
      const char old_points = saved_points[0];
      if (kf_find(&log_file, 2, saved_section, 'S', KF_FIND_EXACT) == KF_NOT_FOUND)
        mark_section(section_position(3), 0);
      if (old_points != '0') points_total -= kPointsPerContact;
      if (new_points != '0') {
        if (section_cell_valid(position) && !section_marked(position)) mark_section(position, 1);
        points_total += kPointsPerContact;
      } else if (section_marked(position)) {
        if (section_none_left(section_still_worked())) mark_section(position, 0);
      }
    }
    locate_saved();
  }
  if (contest_running) write_figure(score_text, 8, score_value());
  if (kind == 1 && contest_running) write_figure(rate_text, 4, rate_value());
  redraw_entry_fields();
}

bool section_worked(const char* name, int* failed) {
  int result = kf_find(&log_file, 2, name, 'S', KF_FIND_EXACT);
  while (result == 0) {
    // A contact that cannot be read says nothing of its section: the next one may.
    const int read = kf_read(&log_file, qso_table);
    if (read != 0) {
      if (!file_error_damaged_record(read)) *failed = read;
      result = kf_step(&log_file, 2, KF_STEP_NEXT);
      continue;
    }
    if (std::strncmp(qso.section, name, 3) != 0) break;
    if (qso.points[0] != '0') return true;
    result = kf_step(&log_file, 2, KF_STEP_NEXT);
  }
  if (result != 0 && result != KF_NOT_FOUND) *failed = result;
  return false;
}

void write_counted_figures() {
  write_figure(score_text, 8, score_value());
  write_figure(sections_text, 4, sections_count);
}

int count_log_points(double* points) {
  const QsoRecord kept = qso;
  *points = 0.0;
  int result = kf_step(&log_file, 3, KF_STEP_FIRST);
  while (result == 0) {
    const int read = kf_read(&log_file, qso_table);
    if (read == 0) {
      if (qso.points[0] != '0') *points += kPointsPerContact;
    } else if (!file_error_damaged_record(read) || !log_damage_kept(&log_file)) {
      result = read;  // the disk, or damage not told yet
      break;
    }
    result = kf_step(&log_file, 3, KF_STEP_NEXT);
  }
  qso = kept;
  // The log's current record is the contact the variables hold again.
  if (qso.sequence[0] != '\0') kf_find(&log_file, 3, qso.sequence, 'S', KF_FIND_EXACT);
  return result == KF_NOT_FOUND ? 0 : result;
}
