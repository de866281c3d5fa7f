// Pop-up windows: creation cut to the screen, the saved cells under a shown window, border and
// title, formatted output at the window's text cursor, scrolling, attribute painting and the
// selection bar. Every window ever created sits in one list in creation order.
#include "screen/window.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/console.h"
#include "screen/video.h"

namespace {

// Both ends are nullptr while no window exists; win_create appends at the tail and win_close
// unlinks from any place in the list.
Window* win_head = nullptr;  // oldest window
Window* win_tail = nullptr;  // youngest window

// Border characters per style: top-left, top-right, bottom-right, bottom-left, vertical,
// horizontal.
constexpr std::uint8_t kBorders[2][6] = {
    {0xDA, 0xBF, 0xD9, 0xC0, 0xB3, 0xC4},
    {0, 0, 0, 0, 0, 0},
};
// Indexes into a row of kBorders, so the order here must match the order of the characters there.
enum { kTopLeft, kTopRight, kBottomRight, kBottomLeft, kVertical, kHorizontal };

constexpr int kHotLetterAttr = 0x1C;  // light red on blue: a menu line's hot letter

// Byte offset of a cell in the text page, two bytes a cell: with 80 columns, column 5 of row 2
// gives 2 * 160 + 10 = 330.
unsigned cell_offset(int col, int row) {
  return static_cast<unsigned>(row * kScreenCols * 2 + col * 2);
}

// The column needs its own check: vid_put_cell drops only offsets past the page, so a column
// beyond the right edge would land at the start of the next row.
bool on_screen(int col, int row) {
  return col >= 0 && col < kScreenCols && row >= 0 && row < kScreenRows;
}

std::uint16_t make_cell(int ch, int attr) {
  return static_cast<std::uint16_t>((ch & 0xFF) | ((attr & 0xFF) << 8));
}

void put(int col, int row, int ch, int attr) {
  if (on_screen(col, row)) vid_put_cell(video_segment, cell_offset(col, row), make_cell(ch, attr));
}

// Changes the attribute of one cell, keeping its character.
void put_attr(int col, int row, int attr) {
  if (!on_screen(col, row)) return;
  unsigned off = cell_offset(col, row);
  std::uint16_t cell = vid_get_cell(video_segment, off);
  vid_put_cell(video_segment, off, make_cell(cell & 0xFF, attr));
}

// A style outside the table falls back to style 0. Style 1 still writes its border cells, with
// character code 0.
const std::uint8_t* border_of(const Window* w) {
  int style = (w->border_style >= 0 && w->border_style < 2) ? w->border_style : 0;
  return kBorders[style];
}

// The title is centred in the top border. With width 46 and a title of 9 characters, inner is 44
// and lead is 17, so the title starts at window column 18. A title longer than inner starts right
// after the corner and is cut before the right one.
void draw_frame(Window* w) {
  const std::uint8_t* b = border_of(w);
  const int right = w->x + w->width - 1;
  const int bottom = w->y + w->height - 1;
  const char* title = w->title ? w->title : "";
  const int len = static_cast<int>(std::strlen(title));
  const int inner = w->width - 2;
  const int lead = len <= inner ? (inner - len) / 2 : 0;

  put(w->x, w->y, b[kTopLeft], w->border_color);
  int col = w->x + 1;
  for (int i = 0; i < lead; ++i) put(col++, w->y, b[kHorizontal], w->border_color);
  for (const char* t = title; *t && col < right; ++t)
    put(col++, w->y, static_cast<unsigned char>(*t), w->title_color);
  while (col <= w->x + w->width - 2) put(col++, w->y, b[kHorizontal], w->border_color);
  put(right, w->y, b[kTopRight], w->border_color);

  for (int row = w->y + 1; row <= bottom - 1; ++row) {
    put(w->x, row, b[kVertical], w->border_color);
    put(right, row, b[kVertical], w->border_color);
  }

  put(w->x, bottom, b[kBottomLeft], w->border_color);
  for (col = w->x + 1; col <= right - 1; ++col) put(col, bottom, b[kHorizontal], w->border_color);
  put(right, bottom, b[kBottomRight], w->border_color);
}

// Scrolls the interior by moving the cells of video memory in one go, as the BIOS scroll
// service does; the freed line gets spaces in text_color.
void scroll_direct(Window* w, bool up) {
  // These moves bypass the range checks of put, so they rely on win_create having fitted the
  // window to the screen.
  std::uint8_t* page = pc_video_page();
  const int left = w->x + 1;
  const int cols = w->width - 2;
  const int top = w->y + 1;
  const int bottom = w->y + w->height - 2;
  const std::size_t bytes = static_cast<std::size_t>(cols) * 2;
  if (up) {
    // Going from top to bottom, each row is read before it is overwritten; scrolling down needs
    // the opposite order, or one row would be copied over all the others.
    for (int row = top; row < bottom; ++row)
      std::memmove(page + cell_offset(left, row), page + cell_offset(left, row + 1), bytes);
  } else {
    for (int row = bottom; row > top; --row)
      std::memmove(page + cell_offset(left, row), page + cell_offset(left, row - 1), bytes);
  }
  std::uint8_t* line = page + cell_offset(left, up ? bottom : top);
  for (int i = 0; i < cols; ++i) {
    line[i * 2] = ' ';
    line[i * 2 + 1] = static_cast<std::uint8_t>(w->text_color);
  }
}

// Scrolls the interior cell by cell through the cell primitives.
void scroll_by_cells(Window* w, bool up) {
  const int last = w->height - 2;  // last interior row, window-relative
  // Rows here count from the window's top border, which is row 0, so the interior runs from 1 to
  // last.
  auto copy_row = [w](int from, int to) {
    for (int c = 1; c <= w->width - 2; ++c) {
      int col = w->x + c;
      if (!on_screen(col, w->y + from) || !on_screen(col, w->y + to)) continue;
      std::uint16_t cell = vid_get_cell(video_segment, cell_offset(col, w->y + from));
      vid_put_cell(video_segment, cell_offset(col, w->y + to), cell);
    }
  };
  auto blank_row = [w](int r) {
    for (int c = 1; c <= w->width - 2; ++c) put(w->x + c, w->y + r, ' ', w->text_color);
  };
  if (up) {
    for (int r = 2; r <= last; ++r) copy_row(r, r - 1);
    blank_row(last);
  } else {
    for (int r = last - 1; r >= 1; --r) copy_row(r, r + 1);
    blank_row(1);
  }
}

// Extended keys have codes of 128 and above and pass through unchanged.
int upper_ascii(int key) {
  return (key >= 'a' && key <= 'z') ? key - 'a' + 'A' : key;
}

// Index of `key` in `letters`, or -1.
int letter_index(const char* letters, int key) {
  // The comparison is exact. The menu passes keys already in upper case, so a lower-case letter in
  // a list would not be found.
  if (!letters) return -1;
  for (int i = 0; letters[i]; ++i)
    if (static_cast<unsigned char>(letters[i]) == key) return i;
  return -1;
}

}  // namespace

// The size is limited first because the position limits depend on it: on an 80-column screen a
// window 46 wide asked for at x = 40 moves to x = 34. Nothing is drawn until win_show. The window
// belongs to the list until win_close frees it; nullptr means there was no memory.
Window* win_create(int x, int y, int height, int width) {
  if (height > kScreenRows) height = kScreenRows;
  if (width > kScreenCols) width = kScreenCols;
  if (height < 2) height = 2;  // a window is at least its border
  if (width < 2) width = 2;
  if (x > kScreenCols - width) x = kScreenCols - width;
  if (x < 0) x = 0;
  if (y > kScreenRows - height) y = kScreenRows - height;
  if (y < 0) y = 0;

  Window* w = new (std::nothrow) Window;
  if (!w) return nullptr;
  // One 16-bit cell for each cell of the window, border included.
  w->saved = new (std::nothrow) std::uint16_t[static_cast<std::size_t>(width) * height];
  if (!w->saved) {
    delete w;
    return nullptr;
  }
  w->x = x;
  w->y = y;
  w->width = width;
  w->height = height;
  // Linked only after both allocations succeeded, so a failure leaves the list as it was.
  w->prev = win_tail;
  if (win_tail)
    win_tail->next = w;
  else
    win_head = w;
  win_tail = w;
  return w;
}

// Nothing is repainted here, and only win_show draws the frame, so the style must be set before
// the window is shown.
void win_set_border(Window* w, int style) {
  if (!w) return;
  w->border_style = style;
  w->normal_color = w->text_color;
}

void win_set_color(Window* w, int slot, int background, int foreground, int extra) {
  if (!w) return;
  auto mono_ok = [](int v) { return v == 0 || v == 7; };
  // In monochrome mode a call with any colour other than 0 or 7 is ignored as a whole, and the
  // slot keeps its old attribute.
  if (video_mode() == 7 && (!mono_ok(background) || !mono_ok(foreground))) return;
  // Background 1 with foreground 12 and extra 0 gives 0x1C.
  int attr = (foreground | (background * 16) | extra) & 0xFF;
  switch (slot) {
    case kSlotBorder:
      w->border_color = attr;
      break;
    case kSlotTitle:
      w->title_color = attr;
      break;
    case kSlotHighlight:
      w->highlight_color = attr;
      break;
    case kSlotText:
      w->text_color = attr;
      break;
    case kSlotAll:
      w->border_color = w->title_color = w->highlight_color = w->text_color = attr;
      break;
    default:
      break;
  }
  w->normal_color = w->text_color;
}

void win_set_title(Window* w, const char* title) {
  if (!w) return;
  // Only the pointer is stored, so the text must still be valid when win_show draws the title.
  w->title = title ? title : "";
  w->normal_color = w->text_color;
}

void win_show(Window* w) {
  // A second call must do nothing: it would save the window's own cells over those it has to give
  // back.
  if (!w || w->shown) return;
  w->shown = true;
  for (int r = 0; r < w->height; ++r)
    for (int c = 0; c < w->width; ++c)
      w->saved[r * w->width + c] = vid_get_cell(video_segment, cell_offset(w->x + c, w->y + r));
  for (int r = 1; r < w->height - 1; ++r)
    for (int c = 1; c < w->width - 1; ++c) put(w->x + c, w->y + r, ' ', w->text_color);
  draw_frame(w);
}

// Puts back the cells as they were at win_show, so overlapping windows must be closed youngest
// first; otherwise the older one's saved cells overwrite the younger one. release_fields runs
// first, while the window is still whole and linked. The pointer is invalid afterwards.
void win_close(Window* w) {
  if (!w) return;
  if (w->release_fields) w->release_fields(w);
  if (w->shown) {
    for (int r = 0; r < w->height; ++r)
      for (int c = 0; c < w->width; ++c)
        vid_put_cell(video_segment, cell_offset(w->x + c, w->y + r), w->saved[r * w->width + c]);
  }
  delete[] w->saved;
  if (w->prev)
    w->prev->next = w->next;
  else
    win_head = w->next;
  if (w->next)
    w->next->prev = w->prev;
  else
    win_tail = w->prev;
  delete w;
}

// Column 0, row 0 is the first interior cell. The limits admit one position past the interior:
// with width 46 the interior columns are 0 to 43, and 44, on the right border, is accepted too. A
// refused position leaves the text cursor where it was.
void win_goto(Window* w, int col, int row) {
  if (!w) return;
  // Positions are compared as unsigned values: a negative one lies outside as well.
  if (col < 0 || row < 0 || col >= w->width - 1 || row >= w->height - 1) return;
  w->cur_col = col;
  w->cur_row = row;
  cursor_goto(w->x + col + 1, w->y + row + 1);
}

// Advances the window's text cursor but not the hardware cursor, which win_goto moves. Text does
// not wrap: characters past the last interior column are dropped until a newline or a move.
void win_putc(Window* w, int ch) {
  if (!w) return;
  ch &= 0xFF;
  const int row = w->y + w->cur_row + 1;
  // Blanks up to the next multiple of 4, at least one: from column 5 it fills 5, 6 and 7 and stops
  // at 8. The right border ends it earlier.
  if (ch == '\t') {
    while (w->cur_col + 1 < w->width - 1) {
      put(w->x + w->cur_col + 1, row, ' ', w->text_color);
      ++w->cur_col;
      if (w->cur_col % 4 == 0) break;
    }
    return;
  }
  if (ch == '\n') {
    // A newline on the last interior row (or below it, after a move onto the bottom border)
    // scrolls, so that text never leaves the window.
    if (w->cur_row >= w->height - 3)
      win_scroll(w, KEY_UP);
    else
      ++w->cur_row;
    w->cur_col = 0;
    return;
  }
  if (w->cur_col + 1 < w->width - 1) {
    put(w->x + w->cur_col + 1, row, ch, w->text_color);
    ++w->cur_col;
  }
}

void win_printf(Window* w, const char* format, ...) {
  if (!w || !format) return;
  // Output longer than 99 characters is cut.
  char buf[100];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  for (const char* p = buf; *p; ++p) win_putc(w, static_cast<unsigned char>(*p));
}

// The text is written as it stands, without formatting or the length limit of win_printf. If
// win_goto refuses the position, it goes to the current text cursor.
void win_print_at(Window* w, int col, int row, const char* text) {
  if (!w) return;
  win_goto(w, col, row);
  if (!text) return;
  for (const char* p = text; *p; ++p) win_putc(w, static_cast<unsigned char>(*p));
}

void win_scroll(Window* w, int direction) {
  if (!w || w->height < 3 || w->width < 3) return;
  const bool up = direction == KEY_UP;
  // The direct move is kept for the youngest window, when shown. With a height of 3 there is a
  // single interior row and nothing to move, so the cell version just blanks it.
  if (w->shown && !w->next && w->height > 3)
    scroll_direct(w, up);
  else
    scroll_by_cells(w, up);
}

void win_paint_row(Window* w, int attr) {
  if (!w) return;
  for (int c = 1; c <= w->width - 2; ++c) put_attr(w->x + c, w->y + w->sel_row, attr);
}

// Column and row count from the window's corner, border included, unlike those of win_goto; row 0
// therefore reaches the title.
void win_paint_attr(Window* w, int col, int row, int length, int attr) {
  if (!w) return;
  for (int i = 0; i < length; ++i) put_attr(w->x + col + i, w->y + row, attr);
}

// Returns the chosen row from 1, 0 on Esc, KEY_LEFT or KEY_RIGHT for the caller to act on, or
// kMenuTitleChoice plus the index of a title letter.
int win_menu_select(Window* w, int first, const char* title_letters, int hot_letters) {
  if (!w) return 0;
  w->sel_row = first;
  for (;;) {
    // The text cursor must still be on the last item's row: five items printed without a final
    // newline leave cur_row at 4, so last is 5.
    const int last = w->cur_row + 1;
    win_paint_row(w, w->highlight_color);
    int key = get_key();
    win_paint_row(w, w->text_color);
    // Repainting the row in text_color also wiped its hot letter's colour, so that is put back.
    if (hot_letters == 1) win_paint_attr(w, 2, w->sel_row, 1, kHotLetterAttr);
    switch (key) {
      case KEY_ENTER:
        return w->sel_row;
      case KEY_ESC:
        return 0;
      case KEY_LEFT:
      case KEY_RIGHT:
        return key;
      case KEY_UP:
        w->sel_row = w->sel_row <= 1 ? last : w->sel_row - 1;
        break;
      case KEY_DOWN:
        w->sel_row = w->sel_row >= last ? 1 : w->sel_row + 1;
        break;
      case KEY_ALT_X:
        // When the hook returns, the operator stays and the bar reappears on the same row.
        if (quit_hook) quit_hook();
        break;
      default: {
        key = upper_ascii(key);
        int i = letter_index(title_letters, key);
        // Title letters are tried first, so a letter in both lists picks the title.
        if (i >= 0) return kMenuTitleChoice + i;
        i = letter_index(menu_item_letters_hook ? menu_item_letters_hook() : nullptr, key);
        if (i >= 0) return i + 1;
        break;
      }
    }
  }
}

// The youngest window need not be shown; nullptr when there is none.
Window* win_top() {
  return win_tail;
}
