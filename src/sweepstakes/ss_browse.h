// The Sweepstakes log as the shared add, change, erase, browse and search see it: contacts
// identified by their entry number, the three orders (call, section, entry), the steps of an
// add, the checks of a change and the score and sections bookkeeping after a change or an
// erase.
#pragma once

#include "log/contact_flow.h"
#include "log/shown_contact.h"
#include "review/search.h"

extern const ContactIdentity sweepstakes_identity;  // what identifies a Pellow-SS contact
extern const ContactRules sweepstakes_contact;      // the change and erase rules of Pellow-SS
extern const SearchRules sweepstakes_search;        // the search rules of Pellow-SS
