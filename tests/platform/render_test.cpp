// Renderer and glyph tables: frames rendered into libvterm and read back cell by cell as
// (CP437 byte, attribute), with the cursor's position, visibility and shape.
#include "platform/render.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <vterm.h>

#include <clocale>
#include <cstring>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {
// Draws 80 x 25 text pages with the renderer, plays the bytes into an in-memory terminal and
// compares what it shows with the page. The renderer sends only the difference from its last
// frame, so a test that follows several frames must feed every output, once and in order, or the
// two drift apart. Random pages come from fixed seeds, so a failing step comes back on the next
// run. The last tests check the glyph table that the cell comparison itself relies on. A page is
// 80 * 25 cells of two bytes, character then attribute.
constexpr int kPage = 4000;

// A terminal emulator in memory.
class Vt {
 public:
  Vt(int cols, int rows) : cols_(cols), rows_(rows) {
    // libvterm takes rows before columns, the reverse of this class.
    vt_ = vterm_new(rows, cols);
    // Glyphs arrive as multi-byte UTF-8; without this each byte would be read as a character of
    // its own.
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    // Static because libvterm keeps the pointer, not a copy. Only the property callback is filled
    // in; cells are read on demand.
    static const VTermScreenCallbacks callbacks = {nullptr, nullptr, nullptr, &Vt::on_prop,
                                                   nullptr, nullptr, nullptr, nullptr};
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    // Without an alternate buffer libvterm ignores the switch to it, and altscreen would stay
    // false.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~Vt() { vterm_free(vt_); }
  // A copy would free vt_ twice, and libvterm holds a pointer to this very object for its
  // callback.
  Vt(const Vt&) = delete;
  Vt& operator=(const Vt&) = delete;

  void feed(const std::string& bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
  }
  VTermScreenCell cell(int col, int row) const {
    VTermScreenCell c;
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
    return c;
  }
  // The character shown, as a CP437 byte (a blank cell reads as 0x20; -1: no such glyph).
  int char_at(int col, int row) const {
    VTermScreenCell c = cell(col, row);
    if (c.chars[0] == 0) return 0x20;
    // A second code point means a combining character, and a width other than 1 a wide one;
    // neither can be a CP437 glyph.
    if (c.chars[1] != 0 || c.width != 1) return -1;
    return cp437_from_codepoint(c.chars[0]);
  }
  VTermPos cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }
  bool cursor_visible = true;
  int cursor_shape = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool cursor_blink = true;
  bool altscreen = false;
  int cols() const { return cols_; }
  int rows() const { return rows_; }

 private:
  static int on_prop(VTermProp prop, VTermValue* val, void* user) {
    Vt* self = static_cast<Vt*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible = val->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape = val->number;
    if (prop == VTERM_PROP_CURSORBLINK) self->cursor_blink = val->boolean;
    if (prop == VTERM_PROP_ALTSCREEN) self->altscreen = val->boolean;
    return 1;
  }
  VTerm* vt_;
  VTermScreen* screen_;
  int cols_, rows_;
};

// PC colour bits from an ANSI colour index (the bit swap is its own inverse).
int pc_of_ansi(int i) {
  // Red and blue trade places, green and the bright bit stay: ANSI 1 (red) becomes PC 4, and ANSI
  // 12 (bright blue) becomes 9.
  return ((i & 1) << 2) | (i & 2) | ((i & 4) >> 2) | (i & 8);
}

// Indexed by PC colour. Entry 6 breaks the pattern: its green is halved, which makes dark yellow
// brown.
constexpr std::uint8_t kVga[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// The PC colour a cell colour stands for, or -1.
int pc_colour(const VTermColor& c, bool truecolour) {
  if (truecolour) {
    // A default colour can carry the same RGB values as a table entry, but it depends on the
    // user's terminal, so it does not count as that colour.
    if (!VTERM_COLOR_IS_RGB(&c) || VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c))
      return -1;
    for (int i = 0; i < 16; ++i)
      if (c.rgb.red == kVga[i][0] && c.rgb.green == kVga[i][1] && c.rgb.blue == kVga[i][2])
        return i;
    return -1;
  }
  if (!VTERM_COLOR_IS_INDEXED(&c) || c.indexed.idx > 15) return -1;
  return pc_of_ansi(c.indexed.idx);
}

// The attribute byte a colour cell shows, or -1 when it shows none exactly (default colours,
// bold, reverse, a bright background, ...).
int attr_at(const Vt& vt, int col, int row, bool truecolour) {
  VTermScreenCell c = vt.cell(col, row);
  int fg = pc_colour(c.fg, truecolour), bg = pc_colour(c.bg, truecolour);
  // The top attribute bit means blink, so a background above 7 has no attribute byte.
  if (fg < 0 || bg < 0 || bg > 7 || c.attrs.bold || c.attrs.reverse || c.attrs.underline) return -1;
  // Foreground 14 on background 1 gives 14 | 16 = 0x1E; with blink it is 0x9E.
  return fg | bg << 4 | (c.attrs.blink ? 0x80 : 0);
}

// What a monochrome cell must look like for an attribute.
struct MonoLook {
  bool bold, underline, blink, reverse, hidden;
};
MonoLook mono_look(std::uint8_t a) {
  const int fg = a & 7, bg = (a >> 4) & 7;
  // The mask drops the bright and blink bits, so 0x88 is as invisible as 0x00.
  if ((a & 0x77) == 0) return {false, false, false, false, true};
  // Underline needs foreground 1 on background 0, whatever the bright bit: 0x09 is bold and
  // underlined. Reverse is for background 7, or black on another non-black background: 0x70 is
  // reversed, while 0x1E comes out merely bold.
  return {(a & 0x08) != 0, (a & 0x77) == 0x01, (a & 0x80) != 0, bg == 7 || (bg != 0 && fg == 0),
          false};
}

// The shape holds the cursor's first scan line in the high byte and its last in the low byte; bit
// 0x2000 hides it. The page has no initial value, so a test must fill it before rendering.
struct Frame {
  std::uint8_t page[kPage];
  int col = 0, row = 0;
  std::uint16_t shape = 0x0607;
};

// Checks every cell of the 80 x 25 area that fits in `vt`, and the cursor.
void expect_matches(const Vt& vt, const Frame& f, ColourMode mode, const std::string& where) {
  const int cols = vt.cols() < 80 ? vt.cols() : 80;
  const bool clipped = vt.cols() < 80 || vt.rows() < 25;
  // A clipped terminal gives one line to the notice. 80 x 24 shows 23 page rows and 60 x 20 shows
  // 19; 40 x 40 has room for all 25 with the notice below them, and 1 x 1 shows none.
  const int rows = !clipped ? 25 : vt.rows() > 25 ? 25 : vt.rows() - 1;
  int bad = 0;
  for (int r = 0; r < rows; ++r) {
    // Five bad cells end the comparison, so one broken frame does not print up to 2000 failures.
    for (int c = 0; c < cols && bad < 5; ++c) {
      // 160 bytes to a row, two to a cell.
      const std::uint8_t ch = f.page[r * 160 + c * 2], a = f.page[r * 160 + c * 2 + 1];
      if (mode == ColourMode::Mono) {
        MonoLook want = mono_look(a);
        VTermScreenCell cell = vt.cell(c, r);
        // A hidden cell is expected as a blank, not as its character in invisible colours; byte 0
        // is a blank as well.
        int want_ch = want.hidden || ch == 0 ? 0x20 : ch;
        bool ok = vt.char_at(c, r) == want_ch && cell.attrs.bold == want.bold &&
                  (cell.attrs.underline != 0) == want.underline && cell.attrs.blink == want.blink &&
                  cell.attrs.reverse == want.reverse && VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) &&
                  VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
        if (!ok) {
          ++bad;
          ADD_FAILURE() << where << ": mono cell " << c << "," << r << " char " << int(ch)
                        << " attr " << int(a);
        }
      } else {
        int got_ch = vt.char_at(c, r);
        // The -1 for an inexact look can never equal an attribute byte, so it always counts as a
        // mismatch.
        int got_attr = attr_at(vt, c, r, mode == ColourMode::TrueColour);
        int want_ch = ch == 0 ? 0x20 : ch;
        if (got_ch != want_ch || got_attr != a) {
          ++bad;
          ADD_FAILURE() << where << ": cell " << c << "," << r << " shows char " << got_ch
                        << " attr " << got_attr << ", page has " << int(ch) << " / " << int(a);
        }
      }
    }
  }
  // rows leaves out the notice line, so a cursor that falls there must be hidden too.
  const bool visible =
      f.row >= 0 && f.row < rows && f.col >= 0 && f.col < cols && !(f.shape & 0x2000);
  EXPECT_EQ(vt.cursor_visible, visible) << where;
  if (visible) {
    VTermPos pos = vt.cursor();
    EXPECT_EQ(pos.col, f.col) << where;
    EXPECT_EQ(pos.row, f.row) << where;
    // At most one line between first and last is an underline: 0x0607 gives 7 - 6 = 1. 0x0106
    // gives 5 and is a block. The 0x1F mask keeps the hide bit out of the subtraction.
    int want_shape = ((f.shape & 0xFF) - ((f.shape >> 8) & 0x1F) <= 1)
                         ? VTERM_PROP_CURSORSHAPE_UNDERLINE
                         : VTERM_PROP_CURSORSHAPE_BLOCK;
    EXPECT_EQ(vt.cursor_shape, want_shape) << where << " shape " << std::hex << f.shape;
    EXPECT_FALSE(vt.cursor_blink) << where;
  }
}

void random_cursor(std::mt19937& rng, Frame& f) {
  static const std::uint16_t shapes[] = {0x0607, 0x0106, 0x0007, 0x2000, 0x0C0D};
  f.shape = shapes[rng() % 5];
  f.col = static_cast<int>(rng() % 80);
  int r = static_cast<int>(rng() % 30);
  // Draws 25 to 29 become row 25 or 26, both below the page, so about one cursor in six is hidden
  // by its position.
  f.row = r < 25 ? r : (r % 2 ? 25 : 26);
}

// One random change of the kinds screens make: a cell, a run, a row, attributes only, a
// whole new page, or nothing.
void random_change(std::mt19937& rng, Frame& f) {
  auto byte = [&] { return static_cast<std::uint8_t>(rng()); };
  // Seven outcomes for six cases: a 6 reaches the default and leaves the page alone, which tests
  // frames where at most the cursor changes.
  switch (rng() % 7) {
    case 0: {
      int i = static_cast<int>(rng() % 2000) * 2;
      f.page[i] = byte();
      f.page[i + 1] = byte();
      break;
    }
    case 1: {
      // The run may be empty, and it may cross from one row into the next; only the end of the
      // page cuts it.
      int start = static_cast<int>(rng() % 2000), len = static_cast<int>(rng() % 40);
      std::uint8_t a = byte();
      for (int i = start; i < start + len && i < 2000; ++i) {
        // 32 plus 0 to 94 stays within printable ASCII.
        f.page[i * 2] = static_cast<std::uint8_t>(' ' + rng() % 95);
        f.page[i * 2 + 1] = a;
      }
      break;
    }
    case 2: {
      int r = static_cast<int>(rng() % 25);
      for (int c = 0; c < 80; ++c) {
        f.page[r * 160 + c * 2] = byte();
        f.page[r * 160 + c * 2 + 1] = byte();
      }
      break;
    }
    case 3: {
      std::uint8_t a = byte();
      int r = static_cast<int>(rng() % 25), c0 = static_cast<int>(rng() % 80);
      // Characters stay as they were, so the renderer has to notice a difference in the attribute
      // alone.
      for (int c = c0; c < 80 && c < c0 + 20; ++c) f.page[r * 160 + c * 2 + 1] = a;
      break;
    }
    case 4:
      for (int i = 0; i < 12; ++i) {
        // The same cell may be drawn twice; the later values win.
        int k = static_cast<int>(rng() % 2000) * 2;
        f.page[k] = byte();
        f.page[k + 1] = byte();
      }
      break;
    case 5:
      for (auto& b : f.page) b = byte();
      break;
    default:
      break;
  }
  // Independent of the page change, so the cursor also moves over an unchanged page.
  if (rng() % 3 == 0) random_cursor(rng, f);
}

// Follows one renderer and one terminal through a first full frame and up to 300 changes,
// comparing the entire visible area after each. An error in the difference logic shows even if it
// leaves a stale cell far from the change.
void round_trip(ColourMode mode, int cols, int rows, unsigned seed) {
  std::mt19937 rng(seed);
  Vt vt(cols, rows);
  Renderer r;
  r.set_colour_mode(mode);
  r.set_size(cols, rows);
  vt.feed(std::string(kTermEnter));
  EXPECT_TRUE(vt.altscreen);
  Frame f;
  for (auto& b : f.page) b = static_cast<std::uint8_t>(rng());
  random_cursor(rng, f);
  std::string out;
  r.render(f.page, f.col, f.row, f.shape, out);
  vt.feed(out);
  expect_matches(vt, f, mode, "first frame");
  // Stops at the first bad step: the terminal keeps its wrong cells, so later steps would mostly
  // repeat the same failure.
  for (int step = 0; step < 300 && !testing::Test::HasFailure(); ++step) {
    random_change(rng, f);
    out.clear();
    r.render(f.page, f.col, f.row, f.shape, out);
    vt.feed(out);
    expect_matches(vt, f, mode, "step " + std::to_string(step));
  }
  // Outside the 80 x 25 area the terminal stays blank.
  for (int row = 0; row < rows; ++row)
    for (int c = (row < 25 ? 80 : 0); c < cols; ++c)
      ASSERT_EQ(vt.char_at(c, row), 0x20) << "outside at " << c << "," << row;
}

TEST(Renderer, RoundTripAnsi16) {
  round_trip(ColourMode::Ansi16, 80, 25, 1);
}
TEST(Renderer, RoundTripTrueColour) {
  round_trip(ColourMode::TrueColour, 80, 25, 2);
}
TEST(Renderer, RoundTripMono) {
  round_trip(ColourMode::Mono, 80, 25, 3);
}
// The one round trip with room around the page, 20 columns to the right and 5 rows below; at 80 x
// 25 the closing blank check has no cells to visit.
TEST(Renderer, RoundTripLargerTerminal) {
  round_trip(ColourMode::Ansi16, 100, 30, 4);
}

TEST(Renderer, SmallTerminalIsClippedWithNotice) {
  struct Size {
    // 79 x 25 and 80 x 24 fall short by a single column or row, 40 x 40 is narrow but tall, and 1
    // x 1 has space for nothing but the start of the notice.
    int cols, rows;
  } sizes[] = {{60, 20}, {20, 10}, {79, 25}, {80, 24}, {40, 40}, {1, 1}};
  for (const Size& s : sizes) {
    std::mt19937 rng(static_cast<unsigned>(s.cols * 100 + s.rows));
    Vt vt(s.cols, s.rows);
    Renderer r;
    r.set_size(s.cols, s.rows);
    vt.feed(std::string(kTermEnter));
    Frame f;
    for (auto& b : f.page) b = static_cast<std::uint8_t>(rng());
    f.col = 10;
    f.row = 5;
    std::string out;
    r.render(f.page, f.col, f.row, f.shape, out);
    vt.feed(out);
    const std::string where = std::to_string(s.cols) + "x" + std::to_string(s.rows);
    expect_matches(vt, f, ColourMode::Ansi16, where);
    // The notice on its own line, cut to the width.
    const int notice_row = s.rows > 25 ? 25 : s.rows - 1;
    const std::string notice = small_terminal_notice(s.cols, s.rows);
    const int width = s.cols < 80 ? s.cols : 80;
    for (int c = 0; c < width; ++c) {
      // Columns past the end of the text must be blank, so nothing of the page shows beside the
      // notice. The cast keeps a byte above 0x7F from turning negative where char is signed.
      int want = c < static_cast<int>(notice.size()) ? static_cast<unsigned char>(notice[c]) : ' ';
      ASSERT_EQ(vt.char_at(c, notice_row), want) << where << " notice column " << c;
    }
    // Changes and cursor moves outside the visible part draw nothing there.
    for (int step = 0; step < 50; ++step) {
      random_change(rng, f);
      out.clear();
      r.render(f.page, f.col, f.row, f.shape, out);
      vt.feed(out);
      expect_matches(vt, f, ColourMode::Ansi16, where + " step " + std::to_string(step));
      // Checked after every step, because random_change also writes to page rows that lie at or
      // below the notice line.
      for (int c = 0; c < width; ++c) {
        int want =
            c < static_cast<int>(notice.size()) ? static_cast<unsigned char>(notice[c]) : ' ';
        ASSERT_EQ(vt.char_at(c, notice_row), want) << where << " notice kept, column " << c;
      }
    }
  }
}

TEST(Renderer, ResizeRedrawsEverything) {
  Renderer r;
  Frame f;
  std::memset(f.page, 0, sizeof f.page);
  std::string out;
  r.render(f.page, 0, 0, 0x0607, out);
  out.clear();
  r.render(f.page, 0, 0, 0x0607, out);
  EXPECT_EQ(out, "");  // nothing changed, nothing sent
  r.set_size(60, 20);
  r.render(f.page, 0, 0, 0x0607, out);
  // rfind from position 0 is a prefix test: the redraw must open with these two sequences. The
  // colour reset comes first because many terminals erase with the current background.
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u);
  // Back to the full size: a terminal that was 60 x 20 shows the whole screen again.
  Vt vt(80, 25);
  // Stands for whatever a resized terminal still shows; the comparison below fails if any of it
  // survives.
  vt.feed("garbage that the redraw must clear");
  r.set_size(80, 25);
  out.clear();
  f.page[0] = 'Z';
  f.page[1] = 0x1E;
  r.render(f.page, 3, 4, 0x0106, out);
  vt.feed(out);
  f.col = 3;
  f.row = 4;
  f.shape = 0x0106;
  expect_matches(vt, f, ColourMode::Ansi16, "after resize");
}

TEST(Renderer, DiffWritesOnlyWhatChanged) {
  Renderer r;
  Frame f;
  for (int i = 0; i < kPage; i += 2) {
    f.page[i] = '.';
    f.page[i + 1] = 0x17;
  }
  std::string out;
  // Row 26 is off the page, so the cursor is hidden and no sequence is needed to place it.
  r.render(f.page, 0, 26, 0x0607, out);
  // A uniform screen: one SGR for the reset and one for the colour, no cursor addressing
  // beyond the first.
  int sgr = 0, cup = 0;
  // Walks each escape sequence past its digits and semicolons to the final letter: m sets colours,
  // H moves the cursor. A private sequence stops at its question mark and counts as neither.
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    if (out[i] != '\x1b' || out[i + 1] != '[') continue;
    std::size_t j = i + 2;
    while (j < out.size() && (std::isdigit(static_cast<unsigned char>(out[j])) || out[j] == ';'))
      ++j;
    if (j < out.size() && out[j] == 'm') ++sgr;
    if (j < out.size() && out[j] == 'H') ++cup;
  }
  EXPECT_EQ(sgr, 2);
  EXPECT_LE(cup, 1);

  // Three cells far apart change; the terminal is wiped behind the renderer's back, so only
  // what the diff draws shows.
  Vt vt(80, 25);
  vt.feed(out);
  vt.feed("\x1b[0m\x1b[2J");
  // Two cells on one row with a gap between them, and the last cell of the page, at offset 24 *
  // 160 + 158 = 3998.
  const int cells[][2] = {{5, 2}, {40, 2}, {79, 24}};
  for (const auto& c : cells) {
    f.page[c[1] * 160 + c[0] * 2] = '#';
    f.page[c[1] * 160 + c[0] * 2 + 1] = 0x4E;
  }
  out.clear();
  r.render(f.page, 0, 26, 0x0607, out);
  vt.feed(out);
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) {
      bool changed = false;
      // An unchanged cell must still be blank from the wipe; a dot there would mean the renderer
      // sent it again.
      for (const auto& c : cells) changed |= c[0] == col && c[1] == row;
      EXPECT_EQ(vt.char_at(col, row), changed ? '#' : ' ') << col << "," << row;
      if (changed) {
        EXPECT_EQ(attr_at(vt, col, row, false), 0x4E);
      }
    }
}

TEST(Renderer, ColoursBlinkAndNoBold) {
  // 0x1E by hand: foreground 14 is bright PC 6, which is ANSI 3, so 93; background 1 is ANSI 4, so
  // 44. Each expected sequence starts with 0, so it does not depend on the colours set before it.
  struct T {
    std::uint8_t attr;
    ColourMode mode;
    std::string sgr;  // expected in the output
  } table[] = {
      {0x1E, ColourMode::Ansi16, "\x1b[0;93;44m"},    // yellow on blue: bright fg, never bold
      {0x8C, ColourMode::Ansi16, "\x1b[0;91;40;5m"},  // blinking light red
      {0x06, ColourMode::TrueColour, "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},  // brown AA5500
      {0x70, ColourMode::Mono, "\x1b[0;7m"},
      {0x0F, ColourMode::Mono, "\x1b[0;1m"},
      {0x01, ColourMode::Mono, "\x1b[0;4m"},
  };
  for (const T& t : table) {
    // A fresh renderer for each entry has no earlier frame, so its first output must contain the
    // full colour sequence.
    Renderer r;
    r.set_colour_mode(t.mode);
    Frame f;
    for (int i = 0; i < kPage; i += 2) {
      f.page[i] = 'x';
      f.page[i + 1] = t.attr;
    }
    std::string out;
    r.render(f.page, 0, 26, 0x0607, out);
    EXPECT_NE(out.find(t.sgr), std::string::npos) << int(t.attr);
    // Catches a sequence that opens with the bold code; the monochrome bold entry has its 1 after
    // the 0 and is not affected.
    EXPECT_EQ(out.find("\x1b[1;"), std::string::npos);
  }
}

TEST(Renderer, EnterAndLeaveSequences) {
  Vt vt(80, 25);
  vt.feed(std::string(kTermEnter));
  EXPECT_TRUE(vt.altscreen);
  Renderer r;
  Frame f;
  std::memset(f.page, 0, sizeof f.page);
  std::string out;
  // Leaves the cursor hidden, so that the leave sequence has something to undo.
  r.render(f.page, 0, 25, 0x0106, out);  // cursor hidden on row 25
  vt.feed(out);
  EXPECT_FALSE(vt.cursor_visible);
  vt.feed(std::string(kTermLeave));
  EXPECT_FALSE(vt.altscreen);
  EXPECT_TRUE(vt.cursor_visible);
  // Auto-wrap is back on: text at the right margin wraps to the next line.
  vt.feed("\x1b[1;80Hab");
  EXPECT_EQ(vt.char_at(0, 1), 'b');
}

// --- Glyph table ---

TEST(Cp437, UpperHalfMatchesIconv) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  // Starts at 0x80 because iconv turns the low bytes into control characters, while the table must
  // give a printable glyph for each.
  for (int b = 0x80; b < 0x100; ++b) {
    char in[1] = {static_cast<char>(b)};
    char outbuf[8] = {};
    char* ip = in;
    char* op = outbuf;
    std::size_t il = 1, ol = sizeof outbuf;
    ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), static_cast<std::size_t>(-1)) << b;
    // iconv moves op past the bytes it wrote, so outbuf to op is exactly the converted glyph.
    EXPECT_EQ(std::string(outbuf, op), std::string(cp437_utf8(static_cast<std::uint8_t>(b))))
        << "byte " << b;
  }
  iconv_close(cd);
}

TEST(Cp437, EveryGlyphIsOnePrintableColumn) {
  // wcwidth follows LC_CTYPE; in the plain C locale the non-ASCII glyphs would have no valid
  // width.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int b = 0; b < 256; ++b) {
    char32_t cp = cp437_codepoint(static_cast<std::uint8_t>(b));
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(cp)), 1) << "byte " << b;
    std::string_view s = cp437_utf8(static_cast<std::uint8_t>(b));
    char buf[4];
    int n = utf8_encode(cp, buf);
    // The code point and the UTF-8 text are asked for separately, so they must agree for every
    // byte.
    EXPECT_EQ(s, std::string_view(buf, static_cast<std::size_t>(n))) << b;
    // A control byte inside a glyph would make the terminal act instead of draw.
    for (char c : s) {
      EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << b;
    }
  }
  EXPECT_EQ(cp437_codepoint(0), U' ');
  std::setlocale(LC_CTYPE, "C");
}

TEST(Cp437, ReverseMapIsExact) {
  // Byte 0 is left out: it shares the space with 0x20, and the reverse map answers 0x20.
  for (int b = 1; b < 256; ++b)
    EXPECT_EQ(cp437_from_codepoint(cp437_codepoint(static_cast<std::uint8_t>(b))), b) << b;
  EXPECT_EQ(cp437_from_codepoint(U' '), 0x20);
  EXPECT_EQ(cp437_from_codepoint(0x20AC), -1);    // euro sign: not in the code page
  EXPECT_EQ(cp437_from_codepoint(0x1F600), -1);   // emoji
  EXPECT_EQ(cp437_from_codepoint(0x03B2), 0xE1);  // beta typed for the sharp s
  char buf[4];
  // Surrogates and values above 0x10FFFF have no UTF-8 form and give length 0; the highest valid
  // one exactly fills the four-byte buffer.
  EXPECT_EQ(utf8_encode(0xD800, buf), 0);
  EXPECT_EQ(utf8_encode(0x110000, buf), 0);
  EXPECT_EQ(utf8_encode(0x10FFFF, buf), 4);
}
}  // namespace
