// The Field Day printouts as the shared print routines see them: the first page's header with
// the class and section sent, the column titles and underline, the page lengths, the tail of a
// contact line (call, class and the whole section or country), and the six fields of Choose
// QSOs with the results file printfd.dat.
#pragma once

#include "review/print.h"

namespace fieldday {

inline constexpr const char* kPrintFile = "printfd.dat";  // contacts chosen for printing

extern const PrintRules fieldday_print;  // Contest::print of Pellow-FD

}  // namespace fieldday
