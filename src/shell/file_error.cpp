// The box that tells a record-file failure in words, and the texts of each result code.
#include "shell/file_error.h"

#include <cstdio>

#include "platform/console.h"
#include "recfile/keyfile.h"
#include "screen/help.h"
#include "screen/video.h"
#include "screen/window.h"
#include "shell/message.h"

namespace {
// The border takes one cell on each side, so the interior is 54 columns by 4 rows; three rows hold
// text. An advice line of 52 characters plus its leading space still fits.
constexpr int kBoxCol = 12, kBoxRow = 9, kBoxHeight = 6, kBoxWidth = 56;
constexpr int kHighBeep = 700, kBeepMs = 100;
constexpr int kHiddenRow = 26;  // the cursor out of sight
}  // namespace

const char* file_error_words(int code) {
  switch (code) {
    case KF_DISK_FULL:
      return "Disk full";
    case KF_FILE_FULL:
      return "Log file full";
    case KF_WRITE_ERROR:
      return "Write error";
    case KF_SEEK_ERROR:
    case KF_SHORT_READ:
      return "Read error";
    case KF_CHUNK_ORDER:
    case KF_RECORD_DAMAGED:
    case KF_INDEX_DAMAGED:
      return "Damaged file";
    case KF_BODY_NOT_STORED:
      return "Contact not stored";
    case KF_TABLE_DIFFERS:
      return "Record of another program";
    case KF_RECORD_TOO_LARGE:
      return "Contact too long";
    case KF_NOT_OPEN:
      return "File not open";
    case KF_NO_CURRENT:
      return "No contact shown";
    default:
      return "Error";
  }
}

// Codes with words of their own may still share the default advice, as KF_NOT_OPEN and
// KF_NO_CURRENT do. Each line must stay short enough for the box.
const char* file_error_advice(int code) {
  switch (code) {
    case KF_DISK_FULL:
      return "Free some disk space, then try again.";
    case KF_FILE_FULL:
      return "Start a new log in another directory.";
    case KF_WRITE_ERROR:
    case KF_SEEK_ERROR:
    case KF_SHORT_READ:
      return "Copy the contest directory to another disk.";
    case KF_CHUNK_ORDER:
    case KF_RECORD_DAMAGED:
    case KF_INDEX_DAMAGED:
    case KF_BODY_NOT_STORED:
      return "Quit and start again: the log is checked.";
    case KF_TABLE_DIFFERS:
      return "Use the program that wrote this log.";
    case KF_RECORD_TOO_LARGE:
      return "Shorten the longest field, then try again.";
    default:
      return "Try again; F1 tells what each code means.";
  }
}

// KF_SEEK_ERROR and KF_SHORT_READ give false because the disk may be at fault. KF_INDEX_DAMAGED
// also gives false, although file_error_words calls it a damaged file.
bool file_error_damaged_record(int code) {
  switch (code) {
    case KF_NOT_FOUND:  // (kf_read: the body is not there)
    case KF_CHUNK_ORDER:
    case KF_BODY_NOT_STORED:
    case KF_TABLE_DIFFERS:
    case KF_RECORD_DAMAGED:
    case KF_RECORD_TOO_LARGE:
      return true;
    default:
      return false;
  }
}

void show_file_error(const char* file, int code, const char* consequence) {
  pc_beep(kHighBeep, kBeepMs);
  Window* w = win_create(kBoxCol, kBoxRow, kBoxHeight, kBoxWidth);
  if (!w) return;
  // Background 4, foreground 7 and extra 8 combine to 7 + 4 * 16 + 8 = 0x4F, bright white on red.
  win_set_color(w, kSlotAll, 4, 7, 8);
  // On a termination request nobody may be there to press a key: the box stays its time.
  const bool wait_key = !quit_requested();
  // The title has to be set before win_show, which draws it with the border.
  if (wait_key) win_set_title(w, " Press any key ");
  win_show(w);
  // Recolours the 15 title cells on the top border, columns 20 to 34 of 56.
  if (wait_key) win_paint_attr(w, 20, 0, 15, 0x1C);
  char line[80];
  std::snprintf(line, sizeof line, " %s: %s (error %d).", file_error_words(code), file ? file : "",
                code);
  win_goto(w, 0, 0);
  // Writing by character keeps a '%' in the file name literal, and the cast keeps codes above 127
  // positive.
  for (const char* p = line; *p; ++p) win_putc(w, static_cast<unsigned char>(*p));
  std::snprintf(line, sizeof line, " %s", consequence ? consequence : "");
  win_goto(w, 0, 1);
  for (const char* p = line; *p; ++p) win_putc(w, static_cast<unsigned char>(*p));
  std::snprintf(line, sizeof line, " %s", file_error_advice(code));
  win_goto(w, 0, 2);
  for (const char* p = line; *p; ++p) win_putc(w, static_cast<unsigned char>(*p));
  cursor_goto(0, kHiddenRow);
  // The caller's help selection is kept while F1 points at the error list. The early return above
  // comes before this, so it has nothing to restore.
  HelpSelection before = help_selection();
  help_select("errors  ", 1, 1);
  if (wait_key)
    get_key();
  else
    pc_delay_ms(message_time * 500);
  help_restore(before);
  win_close(w);
}
