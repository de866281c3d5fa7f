// What the shared add, change, erase, browse and search routines take from Field Day: the
// contact identified by its date_time, the orders by call, section and day, the steps of an
// add, the search fields and the Find Results columns, and the bookkeeping of the counts
// around a change or an erase.
#pragma once

#include "log/contact_flow.h"
#include "log/shown_contact.h"
#include "review/search.h"

namespace fieldday {

extern const ContactIdentity fieldday_identity;  // Contest::identity of Pellow-FD
extern const ContactRules fieldday_contact;      // Contest::contact of Pellow-FD
extern const SearchRules fieldday_search;        // Contest::search of Pellow-FD

// Before a rewrite or delete, with the stored contact in the variables: its section text
// becomes saved_section, which the recount after a change compares.
void keep_stored_section();
// Change (F4) before the store: saved_date_time from the contact, the checks and the duplicate
// rule for a changed contact (which counts the new section or country). 0 to store, -1 after a
// message.
int change_checks();
// Change after the store: 0 (stored) recounts the section or country the contact left;
// any other result takes back what change_checks counted for the new text.
void change_done(int result);
// Erase before the delete, with the stored contact in the variables: it is kept in the record
// shadow, and whether another contact of the log has its section text is looked up (passing
// over the contact itself by its date_time). 0, or the engine's code when that lookup could
// not read the log (the contact is then not erased).
int erase_prepare();
// Erase after the delete: the section text no other contact has is unmarked or its country
// taken off, qso_count loses 1, the form is cleared and the figures rewritten.
void erase_done();

}  // namespace fieldday
