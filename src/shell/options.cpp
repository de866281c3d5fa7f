// The options file and the settings it keeps, the attributes derived from the colour scheme,
// and the shift of the process-local clock to UTC.
#include "shell/options.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/pcfile.h"
#include "shell/message.h"

// Moves the settings between their globals and the fixed first nine bytes of a small binary file,
// with the running program's totals handled by the two hooks of options_layout. options_file
// drives both directions: a read passes from read_all through options_unpack_head to load_totals,
// a write from options_pack_head through store_totals to pc_file_replace. Loading changes only the
// scheme numbers, so derive_attributes has to run afterwards for the screen attributes to follow.
// options_layout must be set first; without it options_file returns -1.
const OptionsLayout* options_layout = nullptr;

int scheme_background = 0;
int scheme_foreground = 7;
int scheme_extra = 0;
int utc_offset = 0;
char printer_codes[4][2] = {{15, 0}, {18, 0}, {'E', 0}, {'F', 0}};

int attr_window = 0x07;
int attr_bright = 0x0F;
int attr_dim = 0x03;
int attr_active_title = 0x0E;

namespace {

constexpr char kInitialCodes[4] = {15, 18, 'E', 'F'};

// Reads up to `max` bytes from the descriptor, retrying short reads; the count read.
int read_all(int fd, std::uint8_t* out, int max) {
  int got = 0;
  while (got < max) {
    ssize_t n = ::read(fd, out + got, static_cast<std::size_t>(max - got));
    // End of file and a read error both end the loop; the unpacking then treats the bytes not read
    // as missing fields.
    if (n <= 0) break;
    got += static_cast<int>(n);
  }
  return got;
}

}  // namespace

void options_defaults() {
  scheme_background = 0;
  scheme_foreground = 7;
  scheme_extra = 0;
  message_time = 3;
  utc_offset = 0;
  for (int i = 0; i < 4; ++i) {
    printer_codes[i][0] = kInitialCodes[i];
    printer_codes[i][1] = 0;
  }
}

void options_pack_head(std::uint8_t* file) {
  file[0] = static_cast<std::uint8_t>(scheme_background);
  file[1] = static_cast<std::uint8_t>(scheme_foreground);
  file[2] = static_cast<std::uint8_t>(scheme_extra);
  file[3] = static_cast<std::uint8_t>(message_time);
  file[4] = static_cast<std::uint8_t>(utc_offset & 0xFF);  // -12..-1 as 244..255
  for (int i = 0; i < 4; ++i) file[5 + i] = static_cast<std::uint8_t>(printer_codes[i][0]);
}

void options_unpack_head(const std::uint8_t* file, int length) {
  // Each field is taken only when the file holds it and its value is one the program can use.
  scheme_background = (length > 0 && file[0] <= 7) ? file[0] : 0;
  scheme_foreground = (length > 1 && file[1] <= 7) ? file[1] : 7;
  scheme_extra = (length > 2 && (file[2] == 0 || file[2] == 8)) ? file[2] : 0;
  message_time = (length > 3 && file[3] >= 1 && file[3] <= 5) ? file[3] : 3;
  int offset = 0;
  if (length > 4) {
    // Undoes the one-byte storage: 251 is above 12 and becomes 251 - 256 = -5, while 100 becomes
    // -156 and falls to 0 in the range check.
    offset = file[4] > 12 ? file[4] - 256 : file[4];
    if (offset < -12 || offset > 12) offset = 0;
  }
  utc_offset = offset;
  for (int i = 0; i < 4; ++i) {
    printer_codes[i][0] = length > 5 + i ? static_cast<char>(file[5 + i]) : kInitialCodes[i];
    printer_codes[i][1] = 0;
  }
}

int options_file(int write) {
  const OptionsLayout* layout = options_layout;
  if (!layout) return -1;
  int size = layout->size;
  // The head is packed in full even for a layout that gives a smaller size, and the upper bound
  // keeps reads and writes inside `bytes`.
  if (size < kOptionsHeadBytes) size = kOptionsHeadBytes;
  if (size > kOptionsMaxBytes) size = kOptionsMaxBytes;

  std::uint8_t bytes[kOptionsMaxBytes] = {};
  if (!write) {
    const int fd = ::open(layout->file_name, O_RDONLY);
    if (fd >= 0) {
      const int length = read_all(fd, bytes, size);
      ::close(fd);
      options_unpack_head(bytes, length);
      if (layout->load_totals) layout->load_totals(bytes, length);
      return 0;
    }
    // Only an absent file leads on to the write below; after another open failure, such as a
    // denied permission, nothing is written over the file.
    if (errno != ENOENT) return -1;
    // No options file yet: it is written with the settings in memory.
  }
  options_pack_head(bytes);
  if (layout->store_totals) layout->store_totals(bytes);
  return pc_file_replace(layout->file_name, bytes, size, 0644) == 0 ? 0 : -1;
}

void derive_attributes() {
  // Background in the high four bits, foreground and its bright bit in the low four: scheme 1, 7,
  // 8 gives 16 + 7 + 8 = 31, or 0x1F.
  attr_window = scheme_background * 16 + scheme_foreground + (scheme_extra == 8 ? 8 : 0);
  switch (scheme_background) {
    case 0:
      attr_bright = 0x0F, attr_dim = 0x03, attr_active_title = 0x0E;
      break;
    case 1:
      attr_bright = 0x1E, attr_dim = 0x1B, attr_active_title = 0x1E;
      break;
    case 3:
      attr_bright = 0x3E, attr_dim = 0x3F, attr_active_title = 0x3E;
      break;
    case 6:
      attr_bright = 0x6E, attr_dim = 0x63, attr_active_title = 0x6E;
      break;
    case 7:
      attr_bright = 0x7F, attr_dim = 0x71, attr_active_title = 0x7E;
      break;
    default:  // other backgrounds keep the attributes they had
      break;
  }
}

void shift_clock(int direction) {
  if (direction == 1)
    pc_shift_time(static_cast<std::int64_t>(utc_offset) * 3600 + 2);
  else
    pc_shift_time(-static_cast<std::int64_t>(utc_offset) * 3600);
}

double options_get_double(const std::uint8_t* p) {
  std::uint64_t bits = 0;
  // Byte 7 goes in first and ends in the top eight bits, so the result does not depend on the
  // machine's byte order.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void options_put_double(std::uint8_t* p, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}
