// Pellow-FD, the Field Day logger, as one table: its texts, files, entry screen, counts, the
// group network and the sub-tables of its review, printouts, export and mine screen (built in
// fd_log.cpp).
#pragma once

#include "log/contest.h"

namespace fieldday {
extern const Contest contest;  // what the driver runs for Pellow-FD
}  // namespace fieldday
