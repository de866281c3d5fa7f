// The summary sheet of a Field Day entry: the group's contacts and QSO points per band and
// mode class, the power multiplier, the bonuses claimed, the claimed score, the transmitters
// and the participants, the figures a group types into the sponsor's entry form. " Summary "
// (Print menu) writes it to summary.txt and prints it.
#pragma once

#include <string>

#include "fieldday/fd_bonus.h"
#include "fieldday/fd_group.h"

namespace fieldday {

inline constexpr const char* kSummaryFile = "summary.txt";

// What the sheet names the entry by: the call used, the class and the section sent.
struct FdSummaryHead {
  std::string call;
  std::string cls;
  std::string section;
};

// The sheet of the group's log `g` with the entry `e` (CR LF line ends).
std::string fd_summary_text(const FdGroup& g, const FdEntry& e, const FdSummaryHead& head);
// The " Summary " item of the Print menu: the sheet of the group's log now, written to
// summary.txt and sent to the printer.
void fd_print_summary(int title, int item);

}  // namespace fieldday
