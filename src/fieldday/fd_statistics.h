// What the rates and the Statistics window take from Field Day: the line of the rates in the
// QSO window, the sponsor's limit of the operating time, and each contact's band, mode class
// and QSO points.
#pragma once

#include "log/rate_lines.h"

namespace fieldday {

extern const StatisticsRules statistics;

}  // namespace fieldday
