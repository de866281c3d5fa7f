// Message boxes and the yes/no question every screen uses, the program's error-code text, the
// key legend on the bottom row, and the quit question before the driver's quit steps.
#include "shell/message.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/pcfile.h"
#include "screen/video.h"
#include "screen/window.h"
#include "shell/program.h"

char prompt_text[kPromptBytes] = "";
void (*quit_steps_hook)() = nullptr;
int message_time = 3;

namespace {
constexpr int kHiddenRow = 26;
constexpr int kLegendRow = 24;
constexpr int kHighBeep = 700;
constexpr int kLowBeep = 150;
constexpr int kBeepMs = 100;

Window* open_message = nullptr;  // the box left open by a mode-1 call
bool terminating = false;        // the run ends on a termination request: no key is awaited
// The quit steps of the driver; without one nothing is open and the program just ends.
[[noreturn]] void run_quit_steps() {
  if (quit_steps_hook) quit_steps_hook();
  pc_exit(0);
}

int box_background(int kind) {
  return kind == kMessageError ? 4 : 1;
}

// Frequency of a beep value, or 0 for a silent one.
int beep_frequency(int beep) {
  if (beep == 1 || beep == -2) return kHighBeep;
  if (beep == 0 || beep == -1) return kLowBeep;
  return 0;
}
}  // namespace

void show_message(const char* text, int kind, int beep, int mode) {
  if (mode == kMessageClose) {
    if (open_message) win_close(open_message);
    open_message = nullptr;
    return;
  }
  if (int freq = beep_frequency(beep)) pc_beep(freq, kBeepMs);
  if (beep < 0) return;
  if (!text) text = "";

  // Computed in 16 bits: a text longer than 29 characters gives a lead-in far outside the
  // window, the move is ignored and the text starts at the top left of the interior.
  const std::uint16_t lead = static_cast<std::uint16_t>(29 - std::strlen(text)) / 2;
  if (mode == kMessageOpen && open_message) {
    // Only one box is ever left open. It goes before the new one is made, so that the cells
    // it puts back are the ones under it, not over the new box.
    win_close(open_message);
    open_message = nullptr;
  }
  Window* w = win_create(25, 10, 5, 30);
  if (!w) return;
  win_set_color(w, kSlotAll, box_background(kind), 7, 8);
  const bool wait_key = message_time == 5 && mode == kMessageShow && !terminating;
  if (wait_key) {
    win_set_title(w, " Press any key ");
    win_show(w);
    win_paint_attr(w, 7, 0, 15, 0x1C);
  } else {
    win_show(w);
  }
  win_goto(w, lead, 1);
  for (const char* p = text; *p; ++p) win_putc(w, static_cast<unsigned char>(*p));
  cursor_goto(0, kHiddenRow);

  if (mode == kMessageOpen) {
    open_message = w;
    return;
  }
  if (wait_key) {
    get_key();
  } else if (kind == kMessageError && beep == 0) {
    // A refusal (red, the low beep): a key waiting closes it, so that keys typed or pasted
    // ahead are not held up by one box after another. The beep has sounded all the same.
    pc_delay_unless_key(message_time * 500);
  } else {
    pc_delay_ms(message_time * 500);
  }
  win_close(w);
}

void report_planted_links() {
  char name[64];
  while (pc_file_take_link(name, sizeof name)) {
    char text[80];
    std::snprintf(text, sizeof text, "%s is a link.", name);
    show_message(text, kMessageError, 1, kMessageShow);
  }
}

int confirm_action(int kind) {
  Window* w = win_create(25, 9, 6, 30);
  if (!w) return 0;
  win_set_color(w, kSlotAll, box_background(kind), 7, 8);
  win_show(w);
  win_printf(w, "\n%s\n  Are you sure..(y/n)? [ ]", prompt_text);
  win_goto(w, 24, 2);
  const int key = get_key();
  win_close(w);
  cursor_goto(0, kHiddenRow);
  return key < 128 && std::toupper(key) == 'Y' ? 1 : 0;
}

void show_error_code(int code) {
  const char* pattern = program_texts ? program_texts->error_code_pattern : "ERROR %i.";
  std::snprintf(prompt_text, sizeof prompt_text, pattern, code);
  show_message(prompt_text, kMessageError, 1, kMessageShow);
}

int draw_key_legend(int n) {
  const char* name = program_texts ? program_texts->key_file : "";
  const char* error = program_texts ? program_texts->key_file_error : "ERROR: KEY FILE";
  unsigned char line[kLegendLineBytes];
  bool ok = false;
  if (std::FILE* f = std::fopen(name, "rb")) {
    // A file too short for the record is as unusable as a missing one.
    ok = n >= 0 && std::fseek(f, static_cast<long>(kLegendRecordBytes) * n, SEEK_SET) == 0 &&
         std::fread(line, 1, sizeof line, f) == sizeof line;
    std::fclose(f);
  }
  if (!ok) {
    show_message(error, 0, 1, kMessageShow);
    return -1;
  }
  int attr = 0x0F;
  for (int col = kLegendLineBytes - 1; col >= 0; --col) {
    const unsigned char ch = line[col];
    if (ch == ' ') attr = 0x0F;
    vid_put_cell(video_segment, kLegendRow * 160 + col * 2,
                 static_cast<std::uint16_t>(ch | (attr << 8)));
    if (ch == '-') attr = 0x0C;
  }
  return 0;
}

void quit_program() {
  const char* question = program_texts ? program_texts->quit_question : "  Quit.";
  std::snprintf(prompt_text, sizeof prompt_text, "%s", question);
  if (!confirm_action(1)) return;
  run_quit_steps();
}

bool quit_requested() {
  return terminating;
}

void quit_on_terminate() {
  // A message shown by a quit step waits its time instead of a key, and the request is not
  // acted on a second time from inside the quit steps.
  if (terminating) return;
  terminating = true;
  run_quit_steps();
}
