// The menu bar on screen row 1: six titles with their pull-down menus of 22 items, the hot
// letters of titles and items.
#pragma once

inline constexpr int kMenuTitles = 6;      // titles on the bar
inline constexpr int kMenuMaxItems = 10;   // items under the longest title
inline constexpr int kMenuTitleCols = 13;  // columns per title on the bar

// One title of the bar with its pull-down.
struct MenuTitle {
  const char* text;                      // " Window "; the hot letter is its 2nd character
  const char* items[kMenuMaxItems + 1];  // item texts, nullptr-terminated
  const char* item_letters;              // one hot letter per item
};

extern const MenuTitle MenuBar[kMenuTitles];  // the bar, in bar order
extern const char menu_title_letters[];       // "WTPFLO"
extern char verify_item_text[];               // " Verify Off " / " Verify On  ", changed in place
// " Dupes By Mode " / " Dupes By Band ": Pellow-FD's duplicate rule, changed in place
extern char dupe_rule_item_text[];
extern int verify;                           // 1: forms ask before discarding changes
extern int menu_title;                       // current title, 1..6
extern int menu_last_item[kMenuTitles + 1];  // item last chosen per title (index 1..6)

// Number of items under title k (1..6).
int menu_item_count(int k);
// Draws the bar on row 1 with its hot letters and marks `title`.
void draw_menu_bar(int title);
// Writes title k in light red (on) or bright white (off) on blue; hides the cursor.
void mark_title(int k, bool on);
// Rewrites the hot letter of menu_title in light red on blue.
void redraw_title_letter();
// Left/Right: unmarks k, marks and returns its neighbour (wrapping); other keys return k.
int move_title(int k, int key);
// Runs the pull-down of *title (Left/Right move to the neighbours and change *title); returns
// the item number, 0 for Esc, or 10 + i for the i-th title letter.
int pull_down(int* title);
