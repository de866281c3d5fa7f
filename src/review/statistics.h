// " Statistics " (Logs menu): a window of the log's figures — contacts and points, the best 60
// minutes, the operating time as the sponsor counts it against the contest's limit, the
// contacts per band (and per mode), and the contacts of each clock hour with a bar — paged
// with PgUp/PgDn when it does not fit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "aids/rates.h"

struct StatisticsRules;

inline constexpr int kStatisticsLegend = 14;  // key-legend record of the window

// One line of the window and how it stands out.
struct StatisticsLine {
  enum Look { kPlain, kHeading, kWarning };
  std::string text;  // at most 76 characters
  Look look = kPlain;
};

// The lines of the window for these statistics under the contest's rules (the extra score
// lines included); `untimed` contacts whose time could not be read were left out of them.
std::vector<StatisticsLine> statistics_lines(const StatisticsRules& rules,
                                             const aids::Statistics& s, int untimed = 0);
// Hours and minutes of a number of seconds, to the nearest minute ("24:00", "1:05").
std::string statistics_duration(std::int64_t seconds);

// The Logs menu item: the window over the log as it is now; Esc closes it.
void show_statistics(int title, int item);
