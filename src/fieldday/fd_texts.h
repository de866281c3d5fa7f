// The texts and forms of Pellow-FD that the shared screens take from the contest: the mine
// entry screen, the UTC and date/time dialogues, the DOS shell prompt, and the figures the
// colour setting keeps across the screen rebuild.
#pragma once

#include "fieldday/fd_counts.h"
#include "fieldday/fd_record.h"
#include "log/contest.h"
#include "log/mine_entry.h"

namespace fieldday {

// The mine entry screen (Options, Mine Entry): its labels at interior column 1, row 1, the
// four fields at column 7 of rows 1 to 4, and its messages.
inline constexpr const char* kMineLabels = "Call:\n Exch:\n Sect:\n Mode:";
inline constexpr const char* kMineAdded = "Mine entry Added.";
inline constexpr const char* kMineSaved = "Mine entry Changed.";
inline constexpr const char* kMineNoEntry = "No Mine entry.";
inline constexpr const char* kMineErased = "Mine entry Erased.";
inline constexpr const char* kMineSetupFirst = "Setup Mine entry.";
// The mine entry screen of Pellow-FD: the window of Pellow-SS with four fields.
extern const MineScreen mine_screen;

}  // namespace fieldday
