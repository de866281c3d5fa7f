// Video and keyboard layer over the platform's video page and keyboard.
#include "screen/video.h"

#include "platform/console.h"

std::uint16_t video_segment = kColourSegment;
bool snow_check = false;
const std::uint8_t screen_attr = 7;
int hot_key = 0;
void (*hot_key_handler)() = nullptr;
bool hot_key_busy = false;
void (*terminate_handler)() = nullptr;
bool (*key_take_hook)(std::uint16_t word) = nullptr;

// The page is one buffer whichever segment names it; offsets past the page are ignored,
// as writes outside the 4000 bytes of page 0 show nothing.
void vid_put_cell(std::uint16_t, unsigned offset, std::uint16_t cell) {
  if (offset + 1 >= kVideoBytes) return;
  std::uint8_t* page = pc_video_page();
  page[offset] = static_cast<std::uint8_t>(cell & 0xFF);
  page[offset + 1] = static_cast<std::uint8_t>(cell >> 8);
}

std::uint16_t vid_get_cell(std::uint16_t, unsigned offset) {
  if (offset + 1 >= kVideoBytes) return 0x0720;
  const std::uint8_t* page = pc_video_page();
  return static_cast<std::uint16_t>(page[offset] | (page[offset + 1] << 8));
}

void cursor_goto(int col, int row) {
  pc_cursor_set(col, row);
}
void cursor_where(int* col, int* row) {
  pc_cursor_get(col, row);
}
void cursor_shape(std::uint16_t shape) {
  pc_cursor_set_shape(shape);
}

void screen_clear() {
  cursor_goto(0, 0);
  std::uint16_t cell = static_cast<std::uint16_t>(' ' | (screen_attr << 8));
  for (unsigned i = 0; i < kVideoBytes; i += 2) vid_put_cell(video_segment, i, cell);
}

int video_mode() {
  return pc_video_mode();
}

int get_key() {
  for (;;) {
    // A hang-up or a request to end is acted on before any key already typed: a storm of keys
    // read before the terminal went away must not keep the program running.
    if (pc_terminate_requested() && terminate_handler) terminate_handler();
    while (!pc_key_waiting()) {
      if (pc_terminate_requested() && terminate_handler) terminate_handler();
      pc_idle();
    }
    std::uint16_t word = pc_key_read();
    int code = word & 0xFF;
    if (code == 0) code = ((word >> 8) | 0x80) & 0xFF;
    if (key_take_hook && key_take_hook(word)) continue;
    if (code == hot_key && hot_key_handler && !hot_key_busy) {
      hot_key_busy = true;
      hot_key_handler();
      hot_key_busy = false;
      continue;
    }
    return code;
  }
}
