// The Field Day entry form and its rules: the fields and labels of the QSO window, the checks
// of a contact, the duplicate rule (the same call on the same band and mode class, or on the
// same band text), the steps of an add that
// are its own, clearing the form with band, frequency and operator carried over, and the order
// after each browse order.
#pragma once

#include "fieldday/fd_record.h"
#include "fieldday/fd_sections.h"
#include "log/contest.h"
#include "screen/window.h"

namespace fieldday {

extern char saved_date_time[kDateTimeChars + 1];  // date_time of the contact shown
// Band, frequency and operator a clean form takes, all from one source: the last contact
// added, the new contact typed into the form when it was left, or at start-up the last contact
// of the log.
extern char last_band[kBandChars + 1];
extern char last_frequency[9];
extern char last_operator[kCallChars + 1];

extern const EntryField entry_fields[];  // the QSO window's form, in cursor order
extern const int entry_field_count;

// Writes the heading, the labels, the figure lines and the total-time line into the window.
void write_labels(Window* w);
// Checks the contact in the form: 0, or -1 after "Blank CALL field.", "Blank EXCH field.",
// "Blank SECT field." or "Blank BAND field.", or after "Freq not in BAND." (a frequency
// outside the band typed, the cursor then on the frequency).
int validate_qso();
// The duplicate rule in force (fd_rule_band): 0, or -1 after "Duplicate Contact." with the
// variables holding the earlier contact on that band (adding) or the contact being changed as
// stored, shown again (changing), or after the error box when a lookup could not read the log (the
// form keeps the contact as typed). `flag` 1 when changing (the contact itself is passed over by
// its date_time). Counts the new section or country on 0. First sets the mode class the contact is
// stored with (fd_set_contact_mode).
int fd_duplicate_check(int flag);
// Stamps date_time and day_key with the present time; while another contact of the log has
// that time text it goes on by a second (up to 23:59:59), so that the time text, which
// identifies a contact, stays unique. `changing`: the contact of saved_date_time is made the log's
// current record again afterwards.
void stamp_unique(bool changing);
// --- The steps of the shared add (F3) that are Field Day's own ---
// The new contact's time text, unique in the log (stamp_unique).
void stamp_new_contact();
// The duplicate rule for a new contact (fd_duplicate_check(0)).
int new_contact_duplicate();
// After "QSO Added.": its section marked, qso_count, operating time and rate counted, the
// period's first contact closed.
void contact_counted(int position);
// Band, frequency and operator of the contact in the variables become last_band,
// last_frequency and last_operator, blank or not.
void keep_carried_values();
// Blanks call, exchange, section and date_time; band, frequency and operator become last_band,
// last_frequency and last_operator.
void clear_entry();
// Values kept before each key of the entry loop (the contact's date_time and section).
void save_before_key();
// The browse order after `order`: 1, 2, 4, 1, ...
int next_order(int order);

}  // namespace fieldday
