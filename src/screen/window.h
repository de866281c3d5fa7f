// Pop-up windows: a bordered rectangle of the text screen with a title, four colour slots, a
// text cursor, a selection bar and the fields of its form. Showing saves the cells covered;
// closing puts them back.
#pragma once

#include <cstdint>

#include "screen/hooks.h"

struct FormField;

// One window; created by win_create, freed by win_close.
struct Window {
  bool shown = false;              // drawn by win_show
  std::uint16_t* saved = nullptr;  // width x height cells under the window, row by row
  const char* title = "";          // not owned
  int x = 0, y = 0;                // top-left border corner
  int width = 0, height = 0;       // outer size, border included
  int cur_row = 0, cur_col = 0;    // text cursor inside the interior
  int sel_row = 1;                 // selection bar row (1 = first interior row)
  int border_style = 0;            // index into the border table
  int border_color = 15;           // colour slot 0
  int title_color = 15;            // colour slot 1
  int highlight_color = 0x70;      // colour slot 2
  int text_color = 15;             // colour slot 3
  int normal_color = 15;           // copy of text_color, refreshed by the setters
  Window* next = nullptr;          // window list, creation order
  Window* prev = nullptr;
  FormField* first_field = nullptr;  // the window's form
  FormField* last_field = nullptr;
  // Frees the form's fields; set by whoever adds the first field, called by win_close.
  void (*release_fields)(Window* w) = nullptr;
};

// Colour slots for win_set_color.
inline constexpr int kSlotBorder = 0;
inline constexpr int kSlotTitle = 1;
inline constexpr int kSlotHighlight = 2;
inline constexpr int kSlotText = 3;
inline constexpr int kSlotAll = 4;

// Border styles: 0 single line, 1 blank (character 0).
inline constexpr int kBorderSingle = 0;
inline constexpr int kBorderBlank = 1;

// Allocates a window (cut to the screen), appends it to the window list; draws nothing.
Window* win_create(int x, int y, int height, int width);
// Sets the border style (before win_show).
void win_set_border(Window* w, int style);
// Sets colour slot 0-3, or all four with slot 4: fg | bg*16 | extra (monochrome: only 0/7).
void win_set_color(Window* w, int slot, int background, int foreground, int extra);
// Sets the title pointer (before win_show; not copied).
void win_set_title(Window* w, const char* title);
// Saves the cells under the window, clears the interior, draws border and title.
void win_show(Window* w);
// Frees the window's fields (release_fields), restores the saved cells if shown, unlinks and frees
// it.
void win_close(Window* w);
// Moves the text cursor and the hardware cursor to an interior position (ignored outside).
void win_goto(Window* w, int col, int row);
// Writes one character at the text cursor (tab, newline handled; clipped at the right).
void win_putc(Window* w, int ch);
// printf-style output at the text cursor (at most 99 characters).
void win_printf(Window* w, const char* format, ...) __attribute__((format(printf, 2, 3)));
// win_goto, then the text written literally (a '%' in it shows as it is).
void win_print_at(Window* w, int col, int row, const char* text);
// Scrolls the interior up one line for KEY_UP, down for any other value.
void win_scroll(Window* w, int direction);
// Gives every interior cell of row sel_row the attribute.
void win_paint_row(Window* w, int attr);
// Gives `length` cells from window column/row (0 = border) the attribute.
void win_paint_attr(Window* w, int col, int row, int length, int attr);
// What win_menu_select gives for the first title letter; the i-th gives kMenuTitleChoice + i.
inline constexpr int kMenuTitleChoice = 100;
// The selection-bar loop over the printed lines: item number on Enter, 0 on Esc, 203/205 on
// Left/Right, kMenuTitleChoice + i for the i-th title letter, i + 1 for the i-th item hot
// letter.
int win_menu_select(Window* w, int first, const char* title_letters, int hot_letters);
// The youngest window of the list (nullptr when none).
Window* win_top();
