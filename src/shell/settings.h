// The settings dialogues of the Options menu: the colour scheme with its live preview, the
// message time, the UTC offset and the Verify switch; and the two list selections that these
// dialogues, the reference lists and Choose QSOs share.
#pragma once

struct Window;

// Results of list_select besides a line number and 0 (Esc).
inline constexpr int kListF2 = 98;
inline constexpr int kListF4 = 97;
inline constexpr int kListF6 = 99;
// What list_step returns for Enter.
inline constexpr int kListEnter = 98;

extern int last_selection;  // the line under the bar when a list was last left

// The selection bar over the lines printed in `w` (lines 1 to its text row + 1), starting on
// `first`: Up and Down move it (wrapping), Alt+X asks to quit. Returns the line on Enter, 0 on
// Esc, kListF2, kListF4 or kListF6 for those keys; the line under the bar is kept in
// last_selection on Enter, Esc, F4 and F6. Other keys leave the bar where it is.
int list_select(Window* w, int first);
// One key's worth of selection: paints the bar on `line`, reads a key, removes the bar.
// kListEnter for Enter, 0 for Esc; Up and Down move the line (wrapping); Alt+X asks to quit;
// other keys leave it. Returns the resulting line.
int list_step(Window* w, int line);

// Creates and shows a dialogue window in bright white on blue with a black-on-grey bar, its
// title's `title_cells` cells from border column `title_col` in yellow; nullptr when none.
Window* dialogue_window(int x, int y, int height, int width, const char* title, int title_col,
                        int title_cells);

// The " Color Setting " item: eight schemes previewed in the list itself; Enter rebuilds the
// working windows in the chosen one, Esc keeps the colours as they were.
void color_setting(int title, int item);
// The " Adjust Time " item: how long messages stay (0.5 to 2 seconds, or until a key).
void adjust_time(int title, int item);
// The " UTC +/- " item: the hours (-12..12) the PC clock is off from UTC; F2 moves the clock.
void utc_setting(int title, int item);
// The " Verify Off " / " Verify On " item: flips the verify switch and the item's text.
void toggle_verify(int title, int item);
// The number a UTC entry holds: blanks, an optional sign and decimal digits; anything that is
// not a number counts as 0.
int parse_utc_entry(const char* text);
