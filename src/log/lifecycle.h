// The contest clock: starting, continuing and stopping the contest with the "ON "/"OFF" marks
// in the log, the operating time of all periods, and beginning a new contest by archiving
// the log and the options file.
#pragma once

#include <ctime>

#include "log/entry_state.h"      // contest_running, the flag of the clock
extern int period_first;          // the next counting contact opens an operating period
extern double op_seconds;         // operating time of all periods, in seconds
extern std::time_t period_start;  // start of the part of the period not yet in op_seconds
extern std::time_t now_time;      // the latest reading of the clock by the accounting

// The F2 dialogue and the start-up question: stop when `running` is 1, else start a new
// contest (empty log) or continue it. 9 when a start or continue was confirmed, else 0.
int start_stop_contest(int running);
// Stops the clock: "OFF" on the last contact, the period's time added. Kind 1 from the F2
// dialogue; kind 3 from quit (no screen updates).
void stop_contest(int kind);
// Adds the time since the last check-point to op_seconds and shows it (running only).
void add_operating_time();
// The present time becomes the start of the operating period (time away is not counted).
void restart_operating_period();
// The " New Contest " menu handler: archives the log and the options, starts a fresh log.
void new_contest(int title, int item);
// Writes op_seconds as hours in the QSO window's "Total Time" line.
void write_total_time();
// True while the contest runs (for the toolkit's and the shell's hooks).
bool contest_is_running();
// Writes the options file now, so that the operating time and the totals on disk never lag
// behind the log (after each start and stop of the contest and each added, changed or erased
// contact).
void save_progress();
