// Video and keyboard layer: cells of the text page, the cursor, the whole-screen clear, the
// video mode, and the key reader with its hot-key hook.
#pragma once

#include <cstdint>

// Key codes returned by get_key: the ASCII code of an ordinary key, the BIOS scan code + 128
// of an extended key.
inline constexpr int KEY_BACKSPACE = 8;
inline constexpr int KEY_TAB = 9;
inline constexpr int KEY_CTRL_ENTER = 10;
inline constexpr int KEY_ENTER = 13;
inline constexpr int KEY_ESC = 27;
inline constexpr int KEY_SHIFT_TAB = 143;
inline constexpr int KEY_ALT_X = 173;
inline constexpr int KEY_F1 = 187;
inline constexpr int KEY_F2 = 188;
inline constexpr int KEY_F3 = 189;
inline constexpr int KEY_F4 = 190;
inline constexpr int KEY_F5 = 191;
inline constexpr int KEY_F6 = 192;
inline constexpr int KEY_F7 = 193;
inline constexpr int KEY_F8 = 194;
inline constexpr int KEY_F9 = 195;
inline constexpr int KEY_F10 = 196;
inline constexpr int KEY_HOME = 199;
inline constexpr int KEY_UP = 200;
inline constexpr int KEY_PGUP = 201;
inline constexpr int KEY_LEFT = 203;
inline constexpr int KEY_RIGHT = 205;
inline constexpr int KEY_END = 207;
inline constexpr int KEY_DOWN = 208;
inline constexpr int KEY_PGDN = 209;
inline constexpr int KEY_INS = 210;
inline constexpr int KEY_DEL = 211;
inline constexpr int KEY_ALT_F4 = 235;

// Segments of text video memory: monochrome and colour adapters.
inline constexpr std::uint16_t kMonoSegment = 0xB000;
inline constexpr std::uint16_t kColourSegment = 0xB800;

extern std::uint16_t video_segment;     // segment every screen routine passes; set once at start
extern bool snow_check;                 // wait for the horizontal retrace on every cell write
extern const std::uint8_t screen_attr;  // attribute screen_clear writes (7)
extern int hot_key;                     // key that calls hot_key_handler; 0 = none
extern void (*hot_key_handler)();       // routine run by get_key on the hot key
extern bool hot_key_busy;               // true while hot_key_handler runs
// Run by get_key at its key wait when a termination request (SIGHUP, SIGTERM) is pending;
// it ends the program. None installed: the request is ignored.
extern void (*terminate_handler)();

// Run by get_key with each key's BIOS word (scan code << 8 | ASCII) before the key is
// returned: true when it took the key (get_key then waits for the next). None: every key is
// returned.
extern bool (*key_take_hook)(std::uint16_t word);

// Stores the 16-bit cell (char low byte, attribute high byte) at the byte offset.
void vid_put_cell(std::uint16_t segment, unsigned offset, std::uint16_t cell);
// Reads the 16-bit cell at the byte offset.
std::uint16_t vid_get_cell(std::uint16_t segment, unsigned offset);
// Moves the hardware cursor (row 25 or 26 hides it).
void cursor_goto(int col, int row);
// Reads the hardware cursor position.
void cursor_where(int* col, int* row);
// Sets the cursor shape: high byte first scan line, low byte last.
void cursor_shape(std::uint16_t shape);
// Cursor to 0,0, then the whole screen blank in screen_attr; the cursor stays at 0,0.
void screen_clear();
// BIOS video mode: 7 monochrome, 3 colour.
int video_mode();
// Waits for one key and returns its code (1 to 255); the hot key runs its handler instead.
int get_key();
