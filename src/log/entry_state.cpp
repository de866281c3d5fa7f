// The working screen's shared state.
#include "log/entry_state.h"

#include "screen/form.h"

int contest_running = 0;  // set by the contest lifecycle, read by the screen
Window* qso_window = nullptr;
Window* sections_window = nullptr;
int new_entry = 1;
int browse_order = 1;

void redraw_entry_fields() {
  if (qso_window) form_draw_fields(qso_window);
}
