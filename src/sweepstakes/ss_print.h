// The Sweepstakes printouts: the log sheet and dupe sheet in the ARRL submission layout and
// the fields Choose QSOs offers, as the table the shared print code reads.
#pragma once

#include "review/print.h"

extern const PrintRules sweepstakes_print;  // Pellow-SS's printouts and Choose QSOs fields
