// The Sweepstakes contest log: the layout of its options file and the start-up read of the
// last contact. The contest's table (sweepstakes::contest) is built here.
#pragma once

#include "log/contest.h"
#include "shell/options.h"

extern const OptionsLayout sweepstakes_options;  // pelss.opt: settings, time and points

namespace sweepstakes {
// Reads the last contact in entry order and takes next_serial from its entry number. When
// that record cannot be read, the number continues after the last readable one. 0, or the
// code of a read that failed (start-up tries again, or tells it).
int read_last_contact();
}  // namespace sweepstakes
