// Browsing the log from the QSO entry screen: the next and previous contact in the browse
// order, the first and last contact (Begin QSO / Ending QSO) and the next browse order. What
// identifies a contact and orders the log is the contest's ContactIdentity
// (log/shown_contact.h).
#pragma once

#include "log/shown_contact.h"

// The PgDn action: the next contact in browse_order ("End of log." at the end).
void next_contact();
// The PgUp action: the previous contact in browse_order ("Start of log." at the start).
void previous_contact();
// The F7 action: the next browse order, the pointer redrawn, the contact shown kept.
void next_browse_order();
// The " Begin QSO " / " Ending QSO " menu handler: menu_result 2 shows the first contact,
// anything else the last; the browse order stays.
void begin_ending_qso(int title, int item);
