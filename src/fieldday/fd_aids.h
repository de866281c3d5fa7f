// The aids of the Field Day QSO window: the call history's fields (Class, Sect) and the
// group's contacts beside the log's in the check-partial list, worked on the band typed.
#pragma once

#include "log/entry_aids.h"

namespace fieldday {
extern const EntryAids entry_aids;
}  // namespace fieldday
