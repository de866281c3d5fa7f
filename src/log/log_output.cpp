// What start-up and the end of the program print, and the two record files of the log with
// their shared work area.
#include "log/log_output.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "screen/video.h"

KeyFile log_file;
KeyFile mine_file;
std::uint8_t record_buffer[kRecordBufferBytes];

namespace {

std::string exit_text;  // printed once the terminal is given back

void print_exit_text() {
  std::fputs(exit_text.c_str(), stdout);
  std::fflush(stdout);
}

// DOS-style output onto the video page at the hardware cursor: a newline goes to the start of
// the next row, the bottom row scrolls the page up.
void page_print(const char* text) {
  int col = 0, row = 0;
  cursor_where(&col, &row);
  if (row > 24) row = 24;
  std::uint8_t* page = pc_video_page();
  for (const char* p = text; *p; ++p) {
    if (*p == '\n' || col >= kScreenCols) {
      col = 0;
      if (++row > 24) {
        std::memmove(page, page + 160, 24 * 160);
        for (int c = 0; c < kScreenCols; ++c)
          page[24 * 160 + c * 2] = ' ', page[24 * 160 + c * 2 + 1] = 7;
        row = 24;
      }
      if (*p == '\n') continue;
    }
    vid_put_cell(video_segment, row * 160 + col * 2,
                 static_cast<std::uint16_t>(static_cast<unsigned char>(*p) | (7 << 8)));
    ++col;
  }
  cursor_goto(col, row);
}

}  // namespace

void startup_print(const char* text) {
  if (isatty(STDOUT_FILENO)) {
    page_print(text);
    pc_present();
  } else {
    std::fputs(text, stdout);
    std::fflush(stdout);
  }
}

void exit_print(const char* text) {
  if (exit_text.empty()) std::atexit(print_exit_text);
  exit_text += text;
}

int close_log_files() {
  return kf_close(&log_file) + kf_close(&mine_file);
}
