// The handlers of the menu bar's items, title by title in the order of the items.
#include "app/menu_items.h"

#include "app/qso_keys.h"
#include "app/radio_station.h"
#include "log/contest.h"
#include "log/entry_aids.h"
#include "log/lifecycle.h"
#include "log/mine_entry.h"
#include "review/browse.h"
#include "review/choose.h"
#include "review/export.h"
#include "review/print.h"
#include "review/statistics.h"
#include "shell/menu.h"
#include "shell/message.h"
#include "shell/outside.h"
#include "shell/reference.h"
#include "shell/settings.h"
#include "shell/startup.h"

namespace {
void menu_export(int title, int item) {
  if (!current_contest) return;
  const EntryItems* e = current_contest->entry_items;
  if (e && e->export_qsos)
    e->export_qsos(title, item);
  else if (current_contest->export_rules)
    export_qsos(*current_contest->export_rules);
}
// " Bonus " (Options menu) and " Summary " (Print menu): what the contest does there.
void menu_bonus(int title, int item) {
  const EntryItems* e = current_contest ? current_contest->entry_items : nullptr;
  if (e && e->bonus_setting) e->bonus_setting(title, item);
}
void menu_summary(int title, int item) {
  const EntryItems* e = current_contest ? current_contest->entry_items : nullptr;
  if (e && e->print_summary) e->print_summary(title, item);
}
// " Network " (Options menu): what the contest does there.
void menu_network(int title, int item) {
  if (current_contest && current_contest->network_setting)
    current_contest->network_setting(title, item);
}
// " Dupes By Mode " (Options menu): the contest's duplicate rule, where it has a choice.
void menu_dupe_rule(int title, int item) {
  if (current_contest && current_contest->dupe_rule_setting)
    current_contest->dupe_rule_setting(title, item);
}

void menu_qso_entry(int, int) {
  run_qso_entry();
}
void menu_notepad(int, int) {
  run_notepad();
}
void menu_quit(int, int) {
  quit_program();
}

// One row per title of the bar, one handler per item; nullptr: the item does nothing.
const MenuHandler kHandlers[kMenuTitles][kMenuMaxItems] = {
    {menu_qso_entry, menu_notepad, menu_quit},
    {dos_shell, begin_ending_qso, begin_ending_qso, view_document},
    {choose_qsos, view_document, print_all_qsos, menu_summary},
    {band_layout, dist_prefix, reference_list, component_list, about_page},
    {new_contest, menu_export, show_statistics, make_call_history},
    {mine_entry_screen, adjust_time, color_setting, utc_setting, toggle_verify, menu_network,
     menu_dupe_rule, menu_bonus, radio_setting, cw_keyer_setting},  // ..., the rig, the CW keys
};
}  // namespace

void run_menu_item(int title, int item) {
  if (title < 1 || title > kMenuTitles || item < 1 || item > menu_item_count(title)) return;
  MenuHandler h = kHandlers[title - 1][item - 1];
  if (h) h(title, item);
}
