// Handing the whole screen to an outside program and taking it back: the operating time is
// accounted before the screen is left, the companion program is told both ways, and the screen
// comes back exactly as it was. The DOS shell and the document viewer are built on it.
#include "shell/outside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/programs.h"
#include "screen/video.h"
#include "shell/menu.h"
#include "shell/message.h"
#include "shell/startup.h"
#include "shell/step_trace.h"

namespace {
constexpr int kHiddenRow = 26;
constexpr const char* kResults = "printss.dat";  // the print results of Pellow-SS
constexpr const char* kShellHint = " Pellow:  Type 'exit' to return.";

std::uint8_t screen_save[kVideoBytes];  // video page 0 while the screen is left
bool away = false;                      // between screen_leave and screen_back

void add_operating_time_now() {
  if (!clock_leave_hook) return;
  trace_step("add_operating_time");
  clock_leave_hook();
}

// True when the document can be opened for reading (without waiting: a FIFO in its place
// cannot hang the program) and is a regular file.
bool document_exists(const char* name) {
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular;
}
}  // namespace

void screen_leave() {
  away = true;
  add_operating_time_now();
  run_outside_program(0);
  for (unsigned offset = 0; offset < kVideoBytes; offset += 2) {
    const std::uint16_t cell = vid_get_cell(video_segment, offset);
    screen_save[offset] = static_cast<std::uint8_t>(cell & 0xFF);
    screen_save[offset + 1] = static_cast<std::uint8_t>(cell >> 8);
  }
  cursor_goto(0, kHiddenRow);
}

void screen_back() {
  away = false;
  run_outside_program(1);
  for (unsigned offset = 0; offset < kVideoBytes; offset += 2)
    vid_put_cell(video_segment, offset,
                 static_cast<std::uint16_t>(screen_save[offset] | screen_save[offset + 1] << 8));
}

bool screen_away() {
  return away;
}

void dos_shell(int /*title*/, int /*item*/) {
  add_operating_time_now();
  screen_leave();
  screen_clear();
  // The way back is shown where the operator sees it: on the terminal's own screen, above
  // the shell's first prompt.
  const char* hint =
      program_texts && program_texts->shell_hint ? program_texts->shell_hint : kShellHint;
  static const char* const kNoArgs[] = {nullptr};
  pc_run_program("command.com", kNoArgs, hint);
  // Whatever the operator did in the shell, the program goes on in its own directory.
  pc_dirs_restore();
  screen_back();
  draw_title_line(0);
}

void view_document(int /*title*/, int /*item*/) {
  screen_leave();
  const bool manual = menu_title == 2;
  const char* results =
      program_texts && program_texts->results_file ? program_texts->results_file : kResults;
  const char* document = manual ? "manual.doc" : results;
  // The viewer knows the manual as "1" and printss.dat as "4"; other print results go by
  // their name after "--printed". The viewer shows print results as text, not as the printer
  // stream they are.
  const bool printed_elsewhere = !manual && std::strcmp(results, kResults) != 0;
  const char* missing = manual ? "ERROR: MANUAL.DOC" : "No QSOs to View";
  if (!document_exists(document)) {
    show_message(missing, kMessageError, 0, kMessageShow);
    screen_back();
    return;
  }
  const char* const manual_args[] = {"1", nullptr};
  const char* const results_args[] = {"4", nullptr};
  const char* const other_args[] = {"--printed", results, nullptr};
  pc_run_program("view.pgm", manual ? manual_args : printed_elsewhere ? other_args : results_args);
  screen_back();
}
