// The handlers of the menu bar's items, title by title in the order of the items.
#include "app/menu_items.h"

#include "app/qso_keys.h"
#include "review/statistics.h"
#include "shell/contest_rules.h"
#include "shell/menu.h"
#include "shell/message.h"
#include "shell/outside.h"
#include "shell/reference.h"
#include "shell/settings.h"
#include "shell/startup.h"

namespace {
// Items whose work belongs to the contest go through the program's rules table.
template <MenuHandler ContestRules::*Member>
void contest_item(int title, int item) {
  if (program_rules && program_rules->*Member) (program_rules->*Member)(title, item);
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
    {dos_shell, contest_item<&ContestRules::begin_ending_qso>,
     contest_item<&ContestRules::begin_ending_qso>, view_document},
    {contest_item<&ContestRules::choose_qsos>, view_document,
     contest_item<&ContestRules::print_all_qsos>},
    {band_layout, dist_prefix, reference_list, component_list, about_page},
    {contest_item<&ContestRules::new_contest>, contest_item<&ContestRules::export_qsos>,
     show_statistics},
    {contest_item<&ContestRules::mine_entry>, adjust_time, color_setting, utc_setting,
     toggle_verify, contest_item<&ContestRules::network_setting>},
};
}  // namespace

void run_menu_item(int title, int item) {
  if (title < 1 || title > kMenuTitles || item < 1 || item > menu_item_count(title)) return;
  MenuHandler h = kHandlers[title - 1][item - 1];
  if (h) h(title, item);
}
