// Pellow-SS, the Sweepstakes logger, as one table: its texts, files, entry screen, counts and
// the sub-tables of its review, printouts, export and mine screen (built in ss_log.cpp).
#pragma once

#include "log/contest.h"

namespace sweepstakes {
extern const Contest contest;  // what the driver runs for Pellow-SS
}  // namespace sweepstakes
