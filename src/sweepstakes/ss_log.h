// The Sweepstakes contest log as the shared log routines see it: its table of files, texts,
// form and rules, its options file layout, and the start-up steps of Pellow-SS that the
// shell calls.
#pragma once

#include "log/log_rules.h"
#include "shell/options.h"

extern const LogRules sweepstakes_log;           // the Sweepstakes log table
extern const OptionsLayout sweepstakes_options;  // pelss.opt: settings, time and points

// Start-up step: makes the Sweepstakes log the running one and opens its files.
void ss_open_log_files();
// Start-up step: reads pelss.opt (created when missing); the points total is then recounted
// from the log and the log's figure used when the two differ.
void ss_read_options();
// Quit step (and save_progress): writes pelss.opt.
void ss_write_options();
// Reads the last contact in entry order and takes next_serial from its entry number. When
// that record cannot be read, the number continues after the last readable one. 0, or the
// code of a read that failed (start-up tries again, or tells it).
int ss_read_last_contact();
// Fills the section-first-worked marks of the printouts with '0'.
void ss_reset_first_worked();
// The section-first-worked marks of the printouts, one per cell of section_table.
extern char first_worked_marks[122];
