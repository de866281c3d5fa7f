// The menu bar: its table of titles, items and hot letters, drawing and marking the titles on
// row 1, and the pull-down menus that hand the chosen item to the main loop.
#include "shell/menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "screen/help.h"
#include "screen/video.h"
#include "screen/window.h"
#include "shell/message.h"

namespace {
constexpr int kBarRow = 1;
constexpr int kBarAttr = 0x1F;  // bright white on blue
constexpr int kHotAttr = 0x1C;  // light red on blue
constexpr int kHiddenRow = 26;  // the cursor is parked below the screen

// A cell is two bytes and a row 160, so column 2 of row 1 lies at offset 164. Stopping at column
// 80 keeps long text from running into the next row.
void put_text(int col, int row, const char* text, int attr) {
  for (; *text && col < 80; ++text, ++col)
    vid_put_cell(video_segment, row * 160 + col * 2,
                 static_cast<std::uint16_t>(static_cast<unsigned char>(*text) | (attr << 8)));
}

// The character goes in the low byte and the attribute in the high one: 'W' in kHotAttr is 0x1C57.
// Without the unsigned cast, a negative char would overwrite the attribute bits.
void put_attr_char(int col, int row, char ch, int attr) {
  vid_put_cell(video_segment, row * 160 + col * 2,
               static_cast<std::uint16_t>(static_cast<unsigned char>(ch) | (attr << 8)));
}

bool valid_title(int k) {
  return k >= 1 && k <= kMenuTitles;
}
}  // namespace

// MenuBar holds a pointer to this array, so a text changed in place shows at the next pull-down. A
// new text must fit the array's size.
char verify_item_text[] = " Verify Off ";
char dupe_rule_item_text[] = " Dupes By Mode ";
int verify = 0;
int menu_title = 1;
int menu_last_item[kMenuTitles + 1] = {0, 1, 1, 1, 1, 1, 1};
const char menu_title_letters[] = "WTPFLO";

// Letter i of item_letters belongs to item i, so both lists must change together. The title order
// must match menu_title_letters. Slots not listed are null, which also ends the lists without an
// explicit nullptr.
const MenuTitle MenuBar[kMenuTitles] = {
    {" Window ", {" QSO Entry ", " Notepad ", " Exit/Quit ", nullptr}, "QNE"},
    {" Tools ", {" DOS Shell ", " Begin QSO ", " Ending QSO ", " Manual ", nullptr}, "DBEM"},
    {" Print ", {" Choose QSOs ", " View Results ", " All QSOs ", " Summary ", nullptr}, "CVAS"},
    {" Facts ",
     {" Band Layout ", " Dist/Prefix ", " Reference ", " Component ", " About "},
     "BDRCA"},
    {" Logs ",
     {" New Contest ", " Export QSOs ", " Statistics ", " Make Call History ", nullptr},
     "NESM"},
    {" Options ",
     {" Mine Entry ", " Adjust Time ", " Color Setting ", " UTC +/- ", verify_item_text,
      " Network ", dupe_rule_item_text, " Bonus ", " Radio ", " CW Keyer "},
     "MACUVNDBRK"},
};

int menu_item_count(int k) {
  if (!valid_title(k)) return 0;
  int n = 0;
  while (n < kMenuMaxItems && MenuBar[k - 1].items[n]) ++n;
  return n;
}

// Six cells of 13 columns fill 78, and the two blanks after them complete the 80-column row.
void draw_menu_bar(int title) {
  int col = 0;
  for (const MenuTitle& t : MenuBar) {
    char cell[kMenuTitleCols + 1];
    // Padding and cutting to 11 characters makes each cell exactly 13 wide, whatever the title's
    // length.
    std::snprintf(cell, sizeof cell, " %-11.11s ", t.text);
    put_text(col, kBarRow, cell, kBarAttr);
    col += kMenuTitleCols;
  }
  put_text(col, kBarRow, "  ", kBarAttr);
  for (int k = 1; k <= kMenuTitles; ++k)
    put_attr_char(2 + kMenuTitleCols * (k - 1), kBarRow, MenuBar[k - 1].text[1], kHotAttr);
  mark_title(title, true);
}

// The whole title takes one attribute, so switching it off also whitens its hot letter; move_title
// calls redraw_title_letter to bring that back. Title 3 starts at column 13 * 3 - 12 = 27. The
// cursor is hidden even when k is invalid.
void mark_title(int k, bool on) {
  if (valid_title(k)) put_text(13 * k - 12, kBarRow, MenuBar[k - 1].text, on ? kHotAttr : kBarAttr);
  cursor_goto(0, kHiddenRow);
}

void redraw_title_letter() {
  if (!valid_title(menu_title)) return;
  put_attr_char(13 * menu_title - 11, kBarRow, MenuBar[menu_title - 1].text[1], kHotAttr);
}

// The letter restored is that of menu_title, so k should equal it here. pull_down stores the new
// title only after this returns.
int move_title(int k, int key) {
  if (key != KEY_LEFT && key != KEY_RIGHT) return k;
  mark_title(k, false);
  redraw_title_letter();
  if (key == KEY_LEFT)
    k = k <= 1 ? kMenuTitles : k - 1;
  else
    k = k >= kMenuTitles ? 1 : k + 1;
  mark_title(k, true);
  return k;
}

// Each pass builds, runs and closes one window; Left or Right starts another pass with the
// neighbouring title, and any other result ends the loop.
int pull_down(int* title) {
  draw_key_legend(2);
  for (;;) {
    const int k = valid_title(*title) ? *title : 1;
    const MenuTitle& t = MenuBar[k - 1];
    const int n = menu_item_count(k);
    int w = 0;
    for (int i = 0; i < n; ++i) w = std::max(w, static_cast<int>(std::strlen(t.items[i])));

    Window* win = win_create(13 * (k - 1), 2, n + 2, w + 2);
    if (!win) return 0;
    win_set_color(win, kSlotAll, 1, 7, 8);
    // This must follow the kSlotAll call, which would overwrite the highlight slot.
    win_set_color(win, kSlotHighlight, 7, 0, 0);
    win_show(win);
    for (int i = 0; i < n; ++i) {
      win_print_at(win, 0, i, t.items[i]);
      // The hot letter: the item's first letter, or the first of its letters that is it.
      const char* hot = std::strchr(t.items[i] + 1, t.item_letters[i]);
      // The search skips the leading blank. In " CW Keyer " the K is at index 4, painted at window
      // column 5 because column 0 is the border. A letter not found falls back to index 1.
      const int at = hot ? static_cast<int>(hot - t.items[i]) : 1;
      win_paint_attr(win, at + 1, i + 1, 1, kHotAttr);
    }
    char topic[] = "pop     ";
    topic[3] = static_cast<char>('0' + k);
    help_select(topic, 6 * (k - 1) + 2, 3);

    int first = menu_last_item[k];
    // A remembered number outside this menu's items starts the bar on the first one.
    if (first < 1 || first > n) first = 1;
    const int result = win_menu_select(win, first, menu_title_letters, 1);
    win_close(win);
    if (result == KEY_LEFT || result == KEY_RIGHT) {
      *title = move_title(k, result);
      continue;
    }
    // Only a real item is remembered. Esc (0) and title letters (kMenuTitleChoice upwards) go back
    // to the caller without changing the remembered item.
    if (result >= 1 && result <= n) menu_last_item[k] = result;
    return result;
  }
}
