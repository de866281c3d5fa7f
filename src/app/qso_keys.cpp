// The QSO entry activity: the entry form of the running contest and the keys that end it.
#include "app/qso_keys.h"

#include "app/radio_station.h"
#include "log/contact_flow.h"
#include "log/contest.h"
#include "log/lifecycle.h"
#include "log/log_settings.h"
#include "log/mine_entry.h"
#include "log/qso_entry.h"
#include "platform/console.h"
#include "review/browse.h"
#include "review/search.h"
#include "screen/form.h"
#include "screen/help.h"
#include "screen/video.h"
#include "shell/message.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "shell/step_trace.h"

namespace {
void call(void (*routine)()) {
  if (routine) routine();
}

// Runs the form and acts on the key that ended it until Esc (screen_mode 0) or F10
// (screen_mode 'C').
void qso_entry_activity() {
  const EntryScreen& r = current_contest->entry;
  help_select("qso     ", 16, 4);
  form_resume = 0;
  draw_entry_legend();
  paint_entry_title(attr_active_title);
  for (;;) {
    call(r.save_before_key);
    report_planted_links();
    radio_form_begins();
    const int key = form_run(qso_window);
    radio_form_ended(key);  // the rig's values of this moment, a typed frequency tuned
    // What the operator typed into a new contact's band and frequency is kept whichever key
    // ended the form, so that a contact shown next (a duplicate, a browse step) cannot take
    // its place after F9 (the routines pass over a stored contact shown).
    for (int i = 0; i < r.field_count; ++i)
      if (r.fields[i].leave) r.fields[i].leave(r.fields[i].buffer);
    switch (key) {
      case KEY_ESC:
        screen_mode = 0;
        paint_entry_title(attr_window);
        form_resume = 0;
        return;
      case KEY_F2:
        start_stop_contest(contest_running);
        break;
      case KEY_F3:
        add_contact();
        if (!contest_running) show_message("Warning: Press F2-Start.", kMessageError, 0, 0);
        break;
      case KEY_F4:
        change_shown_qso();
        break;
      case KEY_F5:
        search_log();
        draw_entry_legend();
        break;
      case KEY_F6:
        erase_qso();
        break;
      case KEY_F7:
        next_browse_order();
        break;
      case KEY_F8:
        next_mine_entry();
        break;
      case KEY_F9:
        form_resume = 0;
        call(r.clear_entry);
        redraw_entry_fields();
        new_entry = 1;
        break;
      case KEY_F10:
        screen_mode = 'C';
        paint_entry_title(attr_window);
        return;
      case KEY_PGUP:
        previous_contact();
        break;
      case KEY_PGDN:
        next_contact();
        break;
      case KEY_ALT_F4:
        form_resume = 0;
        change_date_time();
        draw_entry_legend();
        break;
      default:
        low_beep();
        break;
    }
    if (key != KEY_F9 && key != KEY_ALT_F4) form_resume = 1;
  }
}
}  // namespace

void run_qso_entry() {
  trace_step("qso_entry", screen_mode);
  qso_entry_activity();
}
