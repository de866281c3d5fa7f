// The aids of the Sweepstakes QSO window: the call history's fields and the line of the
// exchange as heard, opened with a blank in the Call field.
#pragma once

#include "log/entry_aids.h"

extern const EntryAids ss_entry_aids;
