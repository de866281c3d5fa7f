// The Sweepstakes entry form and its rules: the 20 fields and labels of the QSO window, the
// checks of a contact before it is stored, the duplicate warning on leaving the call field,
// the steps of an add that are its own and clearing the form for the next one.
#pragma once

#include "log/contest.h"
#include "log/mine_entry.h"
#include "screen/window.h"
#include "sweepstakes/ss_sections.h"

inline constexpr int kSavedSequenceBytes = 26;

// Band and frequency a clean form takes, both from one source: the last contact added, the new
// contact typed into the form when it was left, or at start-up the last contact of the log.
extern char last_band[4];
extern char last_frequency[8];
extern char saved_sequence[kSavedSequenceBytes];  // entry number of the contact shown

namespace sweepstakes {
extern const EntryField entry_fields[];  // the QSO window's form, in cursor order
extern const int entry_field_count;
extern const MineScreen mine_screen;  // the mine entry screen: six fields and its texts
// Writes the heading, the labels, the score line and the total-time line into the window.
void write_labels(Window* w);
}  // namespace sweepstakes

// --- The steps of the shared add (F3) that are Sweepstakes' own ---
// The date and time, then the next entry number (the number before it is kept).
void stamp_new_contact();
// The number sent: the entry number the contact took.
void number_new_contact();
// After a store refused for a taken key: while the call is not in the log the entry number
// was taken (by a contact unreadable at start-up) and the next ones are tried, up to 100.
int retry_taken_number(int result);
// "Duplicate CALL." (unless leaving the call field said it) and the earlier contact shown.
void duplicate_call_refused();
// After a refused store: the entry number goes back to what it was.
void number_taken_back();
// After "QSO Added.": a contact with points marks its section, counts the operating time and
// the score, and closes the period's first contact.
void contact_scored(int position);
// Checks the contact in the form; the section's position (44..524), or -1 after a message
// (the last check: a frequency outside the band typed, "Freq not in BAND.").
int validate_qso();
// Leave routine of the call field: shows an earlier contact with the same call; while a stored
// contact is corrected, only says "Duplicate CALL." when another contact has the call. Always 0.
int dupe_check(char* buffer);
// The band and frequency of the contact in the variables, blank or not, become last_band and
// last_frequency (start-up: the last contact of the log).
void keep_band_and_frequency();
// Blanks the contact's fields for the next one; band and frequency become last_band and
// last_frequency.
void clear_entry();
namespace sweepstakes {
// Values kept before each key of the entry loop (entry number, points, valid section).
void save_before_key();
}  // namespace sweepstakes
