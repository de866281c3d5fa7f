// Settings kept between runs in the options file: the colour scheme of the working windows and
// the attributes derived from it, the UTC offset, the printer control codes and the contest's
// running totals; and the shift of the process-local clock to UTC while the program runs.
#pragma once

#include <cstdint>

// Size of the settings part every options file starts with (colours to printer codes).
inline constexpr int kOptionsHeadBytes = 9;
// Largest options file any contest uses.
inline constexpr int kOptionsMaxBytes = 64;

// The contest's part of its options file: the file name, its whole size and the totals stored
// after the printer codes. Each contest program supplies one.
struct OptionsLayout {
  const char* file_name;  // "pelss.opt"
  int size;               // bytes of the whole file (at most kOptionsMaxBytes)
  // Puts the totals into bytes kOptionsHeadBytes .. size-1 of `file`.
  void (*store_totals)(std::uint8_t* file);
  // Takes the totals from a file of `length` bytes (it may be short); each total missing or
  // out of range takes its initial value.
  void (*load_totals)(const std::uint8_t* file, int length);
};

extern const OptionsLayout* options_layout;  // layout of the running program; set at start-up

extern int scheme_background;     // background colour number of the working windows, 0-7
extern int scheme_foreground;     // foreground colour number, 0-7
extern int scheme_extra;          // 8 = bright foreground, else 0
extern int utc_offset;            // hours added to the PC clock to get UTC, -12..12
extern char printer_codes[4][2];  // condensed on, condensed off, emphasis-on and -off letters

extern int attr_window;        // text attribute of the working windows
extern int attr_bright;        // labels and highlighted values
extern int attr_dim;           // the lower labels of the QSO window
extern int attr_active_title;  // the title of the window that has the keyboard

// Puts every stored setting back to its initial value (no options file).
void options_defaults();
// Reads (write 0) or writes (write 1) the options file of options_layout; a missing file is
// created and written. A file of the wrong length or with out-of-range values is read field
// by field: each field missing or out of range takes its initial value. A write goes to
// NAME.new, flushed to the disk and renamed over NAME, so the file is always whole. 0, or -1
// when the file can be neither read nor written.
int options_file(int write);
// Packs the settings part (bytes 0..8) of the options file.
void options_pack_head(std::uint8_t* file);
// Takes the settings part from a file of `length` bytes, field by field as options_file does.
void options_unpack_head(const std::uint8_t* file, int length);
// Recomputes attr_window, attr_bright, attr_dim and attr_active_title from the scheme.
void derive_attributes();
// Direction 1: moves the process-local clock forward to UTC (utc_offset hours and 2 seconds);
// direction 0: back by utc_offset hours.
void shift_clock(int direction);

// Little-endian IEEE double at `p`.
double options_get_double(const std::uint8_t* p);
void options_put_double(std::uint8_t* p, double value);
