// The Sweepstakes score (contact points times sections worked), the sections-worked marks and
// their colours in the grid, and the three figures of the QSO window: score, QSOs per hour
// and sections.
#pragma once

#include <cstdint>

#include "log/section_marks.h"
#include "sweepstakes/qso_record.h"

inline constexpr double kPointsPerContact = 2.0;

extern double points_total;    // contact points of all counting contacts
extern char score_text[9];     // the score as shown (7 characters)
extern char rate_text[5];      // QSOs per hour as shown (3 characters)
extern char sections_text[5];  // sections_count as shown (4 characters)

// score = sections_count x points_total, truncated to a 32-bit integer.
std::int32_t score_value();
// QSOs per hour = points_total x 1800 / op_seconds, truncated; 0 while no time is counted.
std::int32_t rate_value();
// 99 when another counting contact of the section in qso.section exists; 0 or -1 when none
// does (contacts that cannot be read are passed over); another engine code when the log could
// not be read, so that it is not known. Reads records into qso.
int section_still_worked();
// The same, passing over the contact with this entry number (one about to be erased).
int section_still_worked_besides(const char* sequence);
// True when a result of section_still_worked says that no other counting contact is left.
bool section_none_left(int result);
// Updates the points and the figures: kind 1 after an add, 2 after an erase, 3 after a change
// (position: the changed contact's section position; saved_points and saved_section hold the
// values before the change).
void update_score(int kind, int position);
// The recount of the marks (rebuild_sections): a section is worked when a contact of it with
// points stands in the log; a contact that cannot be read is passed over (a read that failed
// otherwise leaves its code in *failed).
bool section_worked(const char* name, int* failed);
// After the recount: the score and the sections figure.
void write_counted_figures();
// Counts the points of every contact of the log in entry order into *points. 0, or the code of
// a read that failed: the disk, or a damaged contact the start-up check has not told (a
// damaged log the operator chose to keep is counted from the contacts that can be read). The
// form's contact and the log's current record are kept.
int count_log_points(double* points);
// Blanks the three figures of the QSO window.
void blank_figures();
// Writes sections_count into sections_text (the sections figure of the QSO window).
void write_sections_text();
