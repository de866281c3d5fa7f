// The Sweepstakes entry form and its rules: the 20 fields and labels of the QSO window, the
// checks of a contact before it is stored, the section lookup, the duplicate warning on
// leaving the call field, adding a contact and clearing the form for the next one.
#pragma once

#include "log/log_rules.h"
#include "log/mine_entry.h"
#include "screen/window.h"

inline constexpr int kSavedSequenceBytes = 26;

// Band and frequency a clean form takes, both from one source: the last contact added, the new
// contact typed into the form when it was left, or at start-up the last contact of the log.
extern char last_band[4];
extern char last_frequency[8];
extern char saved_sequence[kSavedSequenceBytes];  // entry number of the contact shown
extern char saved_points[2];                      // first character of points before each key
extern char saved_section[4];                     // section before each key, when it was valid

extern const EntryField ss_entry_fields[];  // the QSO window's form, in cursor order
extern const int ss_entry_field_count;
extern const MineScreen ss_mine_screen;  // the mine entry screen: six fields and its texts

// Writes the heading, the labels, the score line and the total-time line into the window.
void ss_write_labels(Window* w);
// The F3 action: checks, stamps and stores the contact, then scores it.
void add_qso();
// Checks the contact in the form; the section's position (44..524), or -1 after a message
// (the last check: a frequency outside the band typed, "Freq not in BAND.").
int validate_qso();
// Position of `section` (modes 0-2) or of saved_section (mode 3) in section_table, or -1;
// mode 2 is silent, the others show "Invalid SECTION name." when it is not found.
int section_position(int mode);
// Leave routine of the call field: shows an earlier contact with the same call; while a stored
// contact is corrected, only says "Duplicate CALL." when another contact has the call. Always 0.
int dupe_check(char* buffer);
// The band and frequency of the contact in the variables, blank or not, become last_band and
// last_frequency (start-up: the last contact of the log).
void keep_band_and_frequency();
// Blanks the contact's fields for the next one; band and frequency become last_band and
// last_frequency.
void clear_entry();
// Values kept before each key of the entry loop (entry number, points, valid section).
void ss_save_before_key();
