// The terminal renderer: turns the 80 x 25 video page and the cursor into the bytes that show
// them on an ANSI terminal, diffed against the last frame it produced. CP437 glyphs go out as
// UTF-8, the 16 PC colours as ANSI colours (or the VGA palette in truecolour), blink as SGR 5,
// the cursor shape as DECSCUSR; rows 25 and 26 hide the cursor. A terminal smaller than 80 x 25
// gets the part that fits and a one-line notice. Pure code: no I/O.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Sent when the program takes the terminal: alternate screen, auto-wrap off, Alt sent as an ESC
// prefix, Ctrl+Enter reported as its own key (modifyOtherKeys).
inline constexpr std::string_view kTermEnter = "\x1b[?1049h\x1b[?7l\x1b[?1036h\x1b[>4;1m";
// Sent when it gives the terminal back: every setting above undone, default colours, cursor
// shown in the terminal's own shape, the normal screen back.
inline constexpr std::string_view kTermLeave =
    "\x1b[0m\x1b[0 q\x1b[?25h\x1b[>4m\x1b[?1036l\x1b[?7h\x1b[?1049l";

// How colours are shown.
enum class ColourMode {
  Ansi16,      // SGR 30-37 / 90-97 foreground, 40-47 background
  TrueColour,  // the VGA palette as 24-bit colour
  Mono,        // no colour: normal, bright, underline, reverse (mode 7)
};

// The colour mode for the environment: Mono when `mono`, TrueColour when COLORTERM is
// "truecolor" or "24bit", else Ansi16. `colorterm` may be null.
ColourMode colour_mode_for(bool mono, const char* colorterm);

// The notice shown on the last line of a terminal smaller than 80 x 25.
std::string small_terminal_notice(int cols, int rows);

class Renderer {
 public:
  Renderer() = default;

  // Sets how colours are shown; the next frame redraws everything.
  void set_colour_mode(ColourMode mode);
  ColourMode colour_mode() const { return mode_; }
  // Sets the terminal size (0 or less: 80 x 25); a change redraws everything next frame.
  void set_size(int cols, int rows);
  int cols() const { return cols_; }
  int rows() const { return rows_; }
  // Forgets what the terminal shows: the next frame clears it and redraws everything.
  void invalidate() { have_last_ = false; }

  // Appends to `out` the bytes that change the terminal from the last frame to this page and
  // cursor (column, row; row 25 or 26 hides it) with `shape` (first << 8 | last scan line).
  // Nothing is appended when nothing changed.
  void render(const std::uint8_t* page, int cursor_col, int cursor_row, std::uint16_t shape,
              std::string& out);

 private:
  void draw_cell(std::string& out, int col, int row, std::uint8_t ch, std::uint8_t attr);
  void move_to(std::string& out, int col, int row);
  void set_attr(std::string& out, std::uint8_t attr);
  int style_of(std::uint8_t attr) const;
  void put_glyph(std::string& out, std::uint8_t ch, std::uint8_t attr);

  ColourMode mode_ = ColourMode::Ansi16;
  int cols_ = 80, rows_ = 25;
  bool have_last_ = false;
  std::uint8_t last_[80 * 25 * 2] = {};
  // What the terminal is known to be in; -1 where it is not known.
  int term_col_ = -1, term_row_ = -1;
  int term_style_ = -1;   // SGR state: attribute byte (colour) or style bits (mono)
  int cursor_on_ = -1;    // cursor shown (1) or hidden (0)
  int cursor_kind_ = -1;  // DECSCUSR number last sent
};
