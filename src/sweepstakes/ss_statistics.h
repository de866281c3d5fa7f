// What the rates and the Statistics window take from the Sweepstakes: the line of the rates in
// the QSO window, the sponsor's limit of the operating time, and each contact's band and points.
#pragma once

#include "log/rate_lines.h"

extern const StatisticsRules sweepstakes_statistics;
