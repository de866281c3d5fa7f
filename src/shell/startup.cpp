// What the driver runs at start-up and in its loop, shared by both programs: the command line,
// the call sign from temp.$$$, the title line, the companion program of the launcher, and the
// notepad activity.
#include "shell/startup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/console.h"
#include "platform/handover.h"
#include "platform/pcfile.h"
#include "platform/printer.h"
#include "platform/programs.h"
#include "recfile/keyfile.h"
#include "screen/form.h"
#include "screen/help.h"
#include "screen/hooks.h"
#include "screen/video.h"
#include "shell/file_error.h"
#include "shell/menu.h"
#include "shell/message.h"
#include "shell/options.h"
#include "shell/step_trace.h"

namespace {
constexpr int kHiddenRow = 26;
constexpr int kMaxCallChars = static_cast<int>(kHandoverBytes) - 1;

// Leading blanks of call_used by the length of the call. Calls shorter than 4 characters
// line up with the 4-character ones.
int call_lead_in(int length) {
  // Makes up for the width decode_call gives the call, where each character of a call shorter than
  // 8 is followed by a blank. 4 characters take 4 + 8 = 12 cells, 5 take 2 + 10 = 12 and 9 take 3
  // + 9 = 12; 6, 7 and 8 come to 14, 15 and 11.
  switch (length) {
    case 5:
    case 6:
    case 10:
      return 2;
    case 7:
      return 1;
    case 8:
    case 9:
      return 3;
    default:
      return 4;
  }
}

// Stops at column 80, so a long text does not run into the next row. The unsigned cast keeps
// characters above 127 from spreading their sign into the attribute in the high byte.
void put_text(int col, int row, const char* text, int attr) {
  for (; *text && col < 80; ++text, ++col)
    vid_put_cell(video_segment, row * 160 + col * 2,
                 static_cast<std::uint16_t>(static_cast<unsigned char>(*text) | (attr << 8)));
}

// The run-time's fixed 24-character time text and its newline, day of the month zero-padded:
// "Sat Nov 05 21:00:00 1994\n".
void time_text(const std::tm& t, char* out, std::size_t size) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const char* day = t.tm_wday >= 0 && t.tm_wday < 7 ? kDays[t.tm_wday] : "???";
  const char* month = t.tm_mon >= 0 && t.tm_mon < 12 ? kMonths[t.tm_mon] : "???";
  std::snprintf(out, size, "%.3s %.3s %02d %02d:%02d:%02d %d\n", day, month, t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec, t.tm_year + 1900);
}

// An activity whose screen is not part of the program yet: it shows its key legend and help
// topic and waits for the keys that leave it.
void wait_in_activity(int legend, const char* topic, int col, int row, char on_f10) {
  help_select(topic, col, row);
  draw_key_legend(legend);
  cursor_goto(0, kHiddenRow);
  // If quit_program returns, the wait goes on. The callers pass crossed F10 targets, 'C' from QSO
  // entry and 'N' from the notepad, so F10 switches between the two.
  for (;;) {
    const int key = get_key();
    if (key == KEY_ESC) {
      screen_mode = 0;
      return;
    }
    if (key == KEY_F10) {
      screen_mode = on_f10;
      return;
    }
    if (key == KEY_ALT_X) quit_program();
  }
}

}  // namespace

int parse_command_line(int argc, char** argv) {
  int accepted = 0;
  int examined = 1;  // an argument not accepted stays the one examined
  // There are as many turns as arguments, but examined moves on only after an accepted one, so the
  // first refused argument is looked at again on each remaining turn and hides what follows. With
  // /m x /s, x has no second character: the result is 1 and snow_check stays as it was.
  for (int turn = 1; turn < argc; ++turn) {
    const char* arg = argv[examined];
    if (!arg || arg[0] == '\0') continue;
    switch (arg[1]) {
      // '@' sets nothing but counts, which is enough to get shell_main past the usage text.
      case '@':
        break;
      case 'm':
        launcher_variant = 1;
        break;
      case 's':
        snow_check = true;
        break;
      default:
        continue;
    }
    ++accepted;
    ++examined;
  }
  return accepted;
}

void decode_call(const std::uint8_t* stored, std::size_t count) {
  // The text ends at its zero byte; bytes without one give at most 10 characters.
  const int limit = static_cast<int>(std::min<std::size_t>(count, kMaxCallChars));
  int length = 0;
  while (length < limit && stored[length] != 0) ++length;

  int written = 0;
  auto put = [&](char c) {
    if (written < kCallUsedBytes - 1) call_used[written++] = c;
  };
  for (int i = call_lead_in(length); i > 0; --i) put(' ');
  // The spacing goes by the stored length: ABCD becomes four blanks and "A B C D ", while a call
  // of 8 or more characters is not spaced. A byte that decodes to zero ends the text early.
  for (int i = 0; i < length; ++i) {
    const char c = handover_decode_char(stored[i], i);
    if (c == '\0') break;
    put(c);
    if (length < 8) put(' ');
  }
  call_used[written] = '\0';
}

void draw_title_line(int date_only) {
  const char* name = program_texts ? program_texts->program_name : "";
  if (!date_only) {
    put_text(26, 0, name, 14);
    const int col = 26 + static_cast<int>(std::strlen(name));
    put_text(col, 0, "   ", 12);
    put_text(col + 3, 0, call_used, 12);
  }
  // The bars stand in the blanks before the call; never over one of its characters.
  const int under = 39 - (26 + static_cast<int>(std::strlen(name)) + 3);
  const bool covers_call =
      under >= 0 && under < static_cast<int>(std::strlen(call_used)) && call_used[under] != ' ';
  if (!covers_call) vid_put_cell(video_segment, 39 * 2, static_cast<std::uint16_t>(0xF0 | 7 << 8));

  std::tm now{};
  pc_localtime(&now);
  char text[40];
  time_text(now, text, sizeof text);
  // Split at blanks: day name, month, day, time, year.
  char* parts[5] = {};
  int n = 0;
  char* save = nullptr;
  for (char* p = strtok_r(text, " \n", &save); p && n < 5; p = strtok_r(nullptr, " \n", &save))
    parts[n++] = p;
  char date[32];
  std::snprintf(date, sizeof date, "%s %s, %4.4s", parts[1] ? parts[1] : "",
                parts[2] ? parts[2] : "", parts[4] ? parts[4] : "");
  put_text(0, 0, date, 15);
  date_tick_mark = pc_timer_tick_high();
}

void run_outside_program(int kind) {
  char name[] = "pel1.pgm";
  if (launcher_variant) name[3] = '2';
  static const char* const kNoArgs[] = {nullptr};
  static const char* const kSlash[] = {"/", nullptr};
  pc_run_program(name, kind == 1 ? kNoArgs : kSlash);
  if (kind == 1 && shell_contest_running() && clock_back_hook) {
    trace_step("operating_period_restart");
    clock_back_hook();
  }
}

bool shell_contest_running() {
  return contest_running_hook && contest_running_hook();
}

void run_notepad() {
  if (program_texts)
    notepad_activity();
  else
    wait_in_activity(0, "notepad ", 1, 5, 'N');
}

NotepadLook notepad_look() {
  return {scheme_background, scheme_foreground, scheme_extra, attr_active_title, attr_window};
}

void load_notepad_file() {
  if (program_texts && program_texts->notepad_file) notepad_load(program_texts->notepad_file);
}

void save_notepad_file() {
  if (!program_texts || !program_texts->notepad_file) return;
  const int result = notepad_save(program_texts->notepad_file);
  if (result == 0) return;
  // The file on the disk is still the one from before: say so before the program ends.
  if (result == kReplaceFull) {
    show_file_error(program_texts->notepad_file, KF_DISK_FULL, "The notepad was NOT saved.");
    return;
  }
  if (result == kReplaceLink) {
    report_planted_links();
    return;
  }
  char text[40];
  std::snprintf(text, sizeof text, "Cannot save %s.", program_texts->notepad_file);
  show_message(text, kMessageError, 1, kMessageShow);
}

void notepad_activity() {
  if (!notepad_window) open_notepad(notepad_look());  // the window comes with the main screen
  // The result of the call above is dropped; this key alone decides what follows, F10 leading to
  // QSO entry and anything else to the menu.
  const int key = open_notepad(notepad_look());
  screen_mode = key == KEY_F10 ? 'N' : 0;
}

int printer_status_ready() {
  if (pc_printer_ready()) return 0;
  show_message("Make PRINTER Ready.", kMessageError, 0, kMessageShow);
  return KEY_ESC;
}
