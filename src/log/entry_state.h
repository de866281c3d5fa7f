// The state of the operator's working screen that the log's routines share: its two windows,
// whether the form holds a contact of the log, the browse order and the contest clock's
// running flag; and the redraw of the form.
#pragma once

#include "screen/window.h"

extern int contest_running;      // 1 while the contest clock runs (never kept between runs)
extern Window* qso_window;       // the entry form and the figures (left half of the screen)
extern Window* sections_window;  // the sections-worked grid (top right)
extern int new_entry;            // 1: the form holds a contact that is not in the log
extern int browse_order;         // key browsing uses: 1 call, 2 section, 3 entry order

// Redraws every field of the QSO window (values and figures).
void redraw_entry_fields();
