// The state of the running program that the driver sets up and the shell's parts read.
#pragma once

#include "shell/contest_rules.h"

inline constexpr int kCallUsedBytes = 21;  // call_used: 20 characters and the terminator

extern const ContestRules* program_rules;  // the running program's rules table
extern int launcher_variant;               // 1: run "pel2.pgm" instead of "pel1.pgm"
extern char call_used[kCallUsedBytes];     // the station call, spaced and padded for display
extern char screen_mode;                   // 'N' QSO entry, 'C' notepad, 0 the menu
extern int menu_result;                    // last result of the pull-down
extern int menu_open;                      // 0 until the first loop pass is over
extern double date_tick_mark;              // BIOS tick word when the date was last drawn
