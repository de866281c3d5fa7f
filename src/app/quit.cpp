// The quit steps of both programs, in their fixed order of closing down.
#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "log/lifecycle.h"
#include "log/log_files.h"
#include "platform/console.h"
#include "platform/programs.h"
#include "screen/help.h"
#include "screen/video.h"
#include "shell/message.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "shell/step_trace.h"

namespace {
char close_report[64] = "";  // printed once the terminal is restored at exit

void print_close_report() {
  std::fputs(close_report, stdout);
  std::fflush(stdout);
}
}  // namespace

void quit_steps() {
  if (shell_contest_running()) {
    trace_step("stop_contest", 3);
    stop_contest(3);
  }
  run_outside_program(0);
  trace_step("save_notepad");
  save_notepad_file();
  trace_step("shift_clock", 0);
  shift_clock(0);
  trace_step("write_options");
  options_file(1);
  report_planted_links();
  cursor_shape(0x0607);
  screen_clear();
  const int closed = close_log_files();
  trace_step("close_data_files", closed);
  if (closed != 0) {
    // Shown after the terminal is given back, where the operator can read it.
    std::snprintf(close_report, sizeof close_report, program_texts->close_error_pattern, closed);
    std::atexit(print_close_report);
  }
  pc_dos_command("del temp.$$$");
  help_unload();
  pc_exit(0);
}
