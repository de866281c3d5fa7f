// What each item of the menu bar starts.
#pragma once

// Calls the handler of item `item` under title `title`, if it has one.
void run_menu_item(int title, int item);
