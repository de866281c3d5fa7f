// The Sweepstakes log as browse, change, erase and search see it: contacts identified by
// their entry number, the three orders (call, section, entry), the checks of a change and the
// score and sections bookkeeping after a change or an erase.
#pragma once

#include "review/browse.h"

extern const ContactIdentity sweepstakes_identity;  // what identifies a Pellow-SS contact
extern const BrowseRules sweepstakes_browse;        // the browse rules of Pellow-SS
