// The Field Day figures shown in place of a score: contacts logged, QSOs per hour, sections
// worked and countries worked; how adding, changing and erasing a contact count its section
// or country; when the recount of the marks takes a section as worked; and the recount of the
// contacts and countries from the log at start-up.
#pragma once

#include <cstdint>

namespace fieldday {

inline constexpr int kFigureChars = 16;  // width of each figure of the QSO window

extern std::int16_t qso_count;                 // contacts logged; low 8 bits kept in pelfd.opt
extern std::int16_t countries_count;           // countries worked; low 8 bits kept in pelfd.opt
extern char qso_count_text[kFigureChars + 1];  // the figures as shown, blank-padded
extern char rate_text[kFigureChars + 1];
extern char sections_text[kFigureChars + 1];
extern char countries_text[kFigureChars + 1];

// What counting a contact's section or country changed (so that a refused store can take it
// back): 0 nothing, 1 a section marked, 2 a country counted.
extern int last_counted;

// QSOs per hour: qso_count / (op_seconds / 3600), truncated; 0 while no time is counted.
std::int32_t qso_rate();
// Looks the section text up in the log (key 2, exact): 0 it stands there, -1 it does not,
// another engine code when the log could not be read.
int section_text_lookup(const char* section);

// Counts the record shadow's section or country for a contact about to be stored (or stored
// with a new section): a text no contact of the log has yet marks its section or counts a
// new country. Sets last_counted. 0, or the engine's code when the log could not be read
// (nothing is counted; the contact must not be stored).
int count_new_section();
// Takes back what count_new_section counted, when the contact was not stored after all.
void uncount_new_section();
// After a successful change (saved_section: the text before it, qso.section: after it): the
// old text no longer in the log unmarks its section or takes a country off; rewrites the
// countries figure and shows the changed contact again (locate_saved_qso).
void count_after_change();
// After a successful erase (the record shadow holds the erased contact): unless `text_stays`
// (another contact has its text, looked up before the delete) its section is unmarked or a
// country taken off; qso_count loses 1; the figures are rewritten.
void count_after_erase(bool text_stays);
// After a successful add: qso_count grows by 1; while the contest runs the operating time
// and QSOs per hour are brought up to date.
void count_after_add();

// The recount of the marks (rebuild_sections): a section is worked when the first contact of
// the log at or after its name has that section text (a read that failed otherwise leaves its
// code in *failed; a damaged contact counts as no contact).
bool section_worked(const char* name, int* failed);
// Counts qso_count and countries_count from the log (at start-up, so that counts above 255,
// which the options file cannot hold, are right after a restart). 0, or the code of a read that
// failed (the disk, or a damaged contact the start-up check has not told): the counts are then
// left as they were.
int recount_from_log();

// Rewrite one figure from its count.
void write_qso_count_text();
void write_rate_text();
void write_countries_text();
void write_sections_text();
// Writes every figure and redraws the QSO window's fields.
void show_figures();
// A fresh log: counts and marks to zero, the figures written.
void reset_counts();

}  // namespace fieldday
