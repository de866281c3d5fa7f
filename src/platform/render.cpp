// Diffing renderer from the video page to ANSI terminal output.
#include "platform/render.h"

#include <cstdio>
#include <cstring>

#include "platform/cp437.h"

namespace {
// Each frame is compared cell by cell with the copy in last_, and cells that differ go into the
// output string. The renderer also tracks the terminal's position, style and cursor state, so
// sequences already in force are left out. render picks the cells and positions the cursor, then
// draw_cell sends style and glyph through put_glyph and set_attr. A changed mode or size only
// drops have_last_, which makes the next render clear the screen and start from unknown state. The
// tracking holds only while the caller sends all appended bytes in order and nothing else moves
// the cursor or changes the style.
constexpr int kCols = 80, kRows = 25;

// PC colour bits (blue 1, green 2, red 4) to the ANSI order (red 1, green 2, blue 4).
constexpr int ansi_of(int pc) {
  // Green stays put while blue and red swap: 6 (red and green) gives 2 | 1 = 3.
  return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
}

// The VGA text palette.
struct Rgb {
  std::uint8_t r, g, b;
};
constexpr Rgb kVga[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// Monochrome styles.
constexpr int kBold = 1, kUnderline = 2, kBlink = 4, kReverse = 8, kHidden = 16;

void append_int(std::string& out, int v) {
  // Room for the longest int, "-2147483648", and its terminator.
  char buf[12];
  int n = std::snprintf(buf, sizeof buf, "%d", v);
  out.append(buf, static_cast<std::size_t>(n));
}

// The cheapest way to move the cursor from (fc, fr) (either may be -1: unknown) to (c, r).
void append_move(std::string& out, int fc, int fr, int c, int r) {
  char best[24];
  // The absolute move is the fallback because it needs no known position; ANSI counts from 1, so
  // column 9, row 4 is "5;10".
  int len = std::snprintf(best, sizeof best, "\x1b[%d;%dH", r + 1, c + 1);
  if (c == 0) len = std::snprintf(best, sizeof best, r == 0 ? "\x1b[H" : "\x1b[%dH", r + 1);
  char alt[24];
  int alen = 0;
  // A carriage return works even when the column is unknown, as long as the row is known.
  if (fr == r && c == 0) {
    alen = std::snprintf(alt, sizeof alt, "\r");
  } else if (fr == r && fc >= 0) {
    // From column 10 to 12 this takes 4 bytes, where an absolute move takes at least 6.
    int d = c - fc;
    if (d > 0) alen = std::snprintf(alt, sizeof alt, d == 1 ? "\x1b[C" : "\x1b[%dC", d);
    if (d < 0) alen = std::snprintf(alt, sizeof alt, d == -1 ? "\x1b[D" : "\x1b[%dD", -d);
  } else if (fr >= 0 && fr == r - 1 && c == 0) {
    // The fr >= 0 test matters for r == 0, where an unknown row (-1) would pass as the row above.
    alen = std::snprintf(alt, sizeof alt, "\r\n");
  }
  if (alen > 0 && alen < len) {
    out.append(alt, static_cast<std::size_t>(alen));
  } else {
    out.append(best, static_cast<std::size_t>(len));
  }
}

// DECSCUSR number for a PC cursor shape: a thin shape (two scan lines or fewer) is the
// underline, anything taller the block.
int cursor_kind(std::uint16_t shape) {
  int first = (shape >> 8) & 0x1F, last = shape & 0x1F;
  return last - first <= 1 && last >= first ? 4 : 2;
}
}  // namespace

ColourMode colour_mode_for(bool mono, const char* colorterm) {
  if (mono) return ColourMode::Mono;
  if (colorterm &&
      (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
    return ColourMode::TrueColour;
  return ColourMode::Ansi16;
}

std::string small_terminal_notice(int cols, int rows) {
  char buf[96];
  std::snprintf(buf, sizeof buf, " Terminal is %dx%d: make it at least 80x25 to see all ", cols,
                rows);
  return buf;
}

void Renderer::set_colour_mode(ColourMode mode) {
  // A style number means something different in mono and in colour, so term_style_ must not be
  // compared across a change of mode.
  if (mode != mode_) have_last_ = false;
  mode_ = mode;
}

void Renderer::set_size(int cols, int rows) {
  if (cols <= 0 || rows <= 0) {
    cols = kCols;
    rows = kRows;
  }
  if (cols != cols_ || rows != rows_) have_last_ = false;
  cols_ = cols;
  rows_ = rows;
}

// Colour modes keep the attribute byte itself as the style; mono turns it into style bits.
int Renderer::style_of(std::uint8_t attr) const {
  if (mode_ != ColourMode::Mono) return attr;
  const int fg = attr & 7, bg = (attr >> 4) & 7;
  int s = 0;
  // Tested first, and without the blink and bright bits, so 0x08 and 0x80 are hidden too.
  if ((attr & 0x77) == 0) return kHidden;  // black on black shows nothing
  if (attr & 0x80) s |= kBlink;
  // 0x70 and 0x10 come out reversed; 0x17, light on blue, stays normal.
  if (bg == 7 || (bg != 0 && fg == 0)) s |= kReverse;  // dark on light
  if (attr & 0x08) s |= kBold;
  if ((attr & 0x77) == 0x01) s |= kUnderline;  // the monochrome adapter's underline
  return s;
}

void Renderer::set_attr(std::string& out, std::uint8_t attr) {
  const int style = style_of(attr);
  if (style == term_style_) return;
  out += "\x1b[";
  if (mode_ == ColourMode::Mono) {
    // Starting from a reset switches off whatever the last style had. kHidden adds nothing here;
    // put_glyph blanks the character instead.
    out += '0';
    if (style & kBold) out += ";1";
    if (style & kUnderline) out += ";4";
    if (style & kBlink) out += ";5";
    if (style & kReverse) out += ";7";
  } else {
    const int fg = attr & 0x0F, bg = (attr >> 4) & 7;
    const bool blink = attr & 0x80;
    const bool fresh = term_style_ < 0;
    // In colour modes the old style is an attribute byte, so only the parts that differ are sent:
    // 0x07 to 0x1F in Ansi16 gives "97;44".
    const int old = fresh ? 0 : term_style_;
    bool first = true;
    auto sep = [&] {
      if (!first) out += ';';
      first = false;
    };
    if (fresh) {
      sep();
      out += '0';
    }
    if (fresh || fg != (old & 0x0F)) {
      sep();
      if (mode_ == ColourMode::TrueColour) {
        out += "38;2;";
        append_int(out, kVga[fg].r);
        out += ';';
        append_int(out, kVga[fg].g);
        out += ';';
        append_int(out, kVga[fg].b);
      } else {
        append_int(out, (fg & 8 ? 90 : 30) + ansi_of(fg & 7));
      }
    }
    if (fresh || bg != ((old >> 4) & 7)) {
      sep();
      if (mode_ == ColourMode::TrueColour) {
        out += "48;2;";
        append_int(out, kVga[bg].r);
        out += ';';
        append_int(out, kVga[bg].g);
        out += ';';
        append_int(out, kVga[bg].b);
      } else {
        append_int(out, 40 + ansi_of(bg));
      }
    }
    if (blink != ((old & 0x80) != 0) || (fresh && blink)) {
      sep();
      out += blink ? "5" : "25";
    }
  }
  // At least one parameter has been written by now, since differing attributes differ in
  // foreground, background or blink; an empty list would reset everything.
  out += 'm';
  term_style_ = style;
}

void Renderer::put_glyph(std::string& out, std::uint8_t ch, std::uint8_t attr) {
  set_attr(out, attr);
  if (mode_ == ColourMode::Mono && style_of(attr) == kHidden) ch = ' ';
  out += cp437_utf8(ch);
}

void Renderer::move_to(std::string& out, int col, int row) {
  if (term_row_ == row && term_col_ == col) return;
  append_move(out, term_col_, term_row_, col, row);
  term_col_ = col;
  term_row_ = row;
}

// The cursor must already be at (col, row); nothing here moves it.
void Renderer::draw_cell(std::string& out, int col, int row, std::uint8_t ch, std::uint8_t attr) {
  put_glyph(out, ch, attr);
  // With auto-wrap off the cursor sticks at the right margin; treat its column as unknown.
  term_col_ = col + 1 < cols_ ? col + 1 : -1;
  term_row_ = row;
}

void Renderer::render(const std::uint8_t* page, int cursor_col, int cursor_row, std::uint16_t shape,
                      std::string& out) {
  const bool clipped = cols_ < kCols || rows_ < kRows;
  const int draw_cols = cols_ < kCols ? cols_ : kCols;
  // The notice takes the row below the page if there is one, else the last row, which the page
  // then gives up: 80x24 draws rows 0-22 with the notice on 23, 60x30 draws all 25 with it on 25.
  const int notice_row = !clipped ? -1 : rows_ > kRows ? kRows : rows_ - 1;
  const int draw_rows = !clipped ? kRows : notice_row < kRows ? notice_row : kRows;
  const bool full = !have_last_;

  if (full) {
    // The style is reset before the clear, because many terminals erase with the current
    // background.
    out += "\x1b[0m\x1b[2J";
    term_style_ = -1;
    term_col_ = term_row_ = -1;
    cursor_on_ = cursor_kind_ = -1;
  }
  std::string gap;
  for (int r = 0; r < draw_rows; ++r) {
    const std::uint8_t* row = page + r * kCols * 2;
    const std::uint8_t* old = last_ + r * kCols * 2;
    if (!full && std::memcmp(row, old, static_cast<std::size_t>(draw_cols) * 2) == 0) continue;
    for (int c = 0; c < draw_cols; ++c) {
      if (!full && row[c * 2] == old[c * 2] && row[c * 2 + 1] == old[c * 2 + 1]) continue;
      if (term_row_ == r && term_col_ >= 0 && term_col_ < c && c - term_col_ <= 8) {
        // A short run of unchanged cells: rewriting them may be cheaper than moving over them.
        gap.clear();
        // put_glyph updates term_style_ as it builds the trial text, so the old value is kept in
        // case the move wins. Three ASCII cells in the current style take 3 bytes against 4 for
        // the move.
        const int saved_style = term_style_;
        for (int g = term_col_; g < c; ++g) put_glyph(gap, row[g * 2], row[g * 2 + 1]);
        const int gap_style = term_style_;
        term_style_ = saved_style;
        std::string move;
        append_move(move, term_col_, term_row_, c, r);
        if (gap.size() < move.size()) {
          out += gap;
          term_style_ = gap_style;
        } else {
          out += move;
        }
        term_col_ = c;
      } else {
        move_to(out, c, r);
      }
      draw_cell(out, c, r, row[c * 2], row[c * 2 + 1]);
    }
  }
  // Sent on full frames only: the diff never touches this row, and a new size forces a full frame.
  if (full && clipped && notice_row >= 0) {
    std::string text = small_terminal_notice(cols_, rows_);
    const int width = cols_ < kCols ? cols_ : kCols;
    text.resize(static_cast<std::size_t>(width), ' ');
    move_to(out, 0, notice_row);
    for (int c = 0; c < width; ++c)
      draw_cell(out, c, notice_row, static_cast<std::uint8_t>(text[c]), 0x70);
  }

  // The cursor: shown where the program put it when that cell is on the terminal.
  const bool visible = cursor_row >= 0 && cursor_row < draw_rows && cursor_col >= 0 &&
                       cursor_col < draw_cols && !(shape & 0x2000);
  // This comes after all drawing, which leaves the cursor wherever the last cell was.
  if (visible) {
    move_to(out, cursor_col, cursor_row);
    const int kind = cursor_kind(shape);
    if (kind != cursor_kind_) {
      out += "\x1b[";
      append_int(out, kind);
      out += " q";
      cursor_kind_ = kind;
    }
    if (cursor_on_ != 1) out += "\x1b[?25h";
    cursor_on_ = 1;
  } else if (cursor_on_ != 0) {
    // Also sent when the state is unknown (-1), so a full frame with a hidden cursor hides it
    // explicitly.
    out += "\x1b[?25l";
    cursor_on_ = 0;
  }

  // The whole page is kept, even cells that were clipped; they are not compared until a larger
  // size forces a full redraw.
  std::memcpy(last_, page, sizeof last_);
  have_last_ = true;
}
