// The operator's working screen: the QSO window with its entry form, the sections-worked
// window and the notepad window, built once at start-up; the browse-order pointer; showing the
// log's current record in the form.
#pragma once

#include "log/entry_state.h"
#include "screen/window.h"

// Builds the three windows of the main screen from the colour scheme, section.dat and the
// contest's form (called at start-up and after a colour change).
void build_main_screen();
// The next run of the entry form starts in the field that edits `buffer` (a check that refuses
// a contact puts the cursor on the field to correct).
void entry_resume_at(const char* buffer);

// Draws the browse-order pointer on the QSO window's left border.
void draw_order_pointer();
// Draws the key legend of QSO entry (7 while the contest runs, else 1).
void draw_entry_legend();
// Gives the working windows the colours of the scheme (all slots, highlight inverted).
void set_scheme_colours(Window* w);
// Paints the title of the QSO window (the window with the keyboard: attr_active_title).
void paint_entry_title(int attr);
// Paints the title of the sections-worked window over `cells` cells.
void paint_sections_title(int cells, int attr);
// Sounds the low beep of a key without an action.
void low_beep();
