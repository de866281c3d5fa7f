// The quit steps of both programs, in their fixed order of closing down.
#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "platform/console.h"
#include "platform/programs.h"
#include "screen/help.h"
#include "screen/video.h"
#include "shell/message.h"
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
  const ContestRules* r = program_rules;
  if (r && shell_contest_running() && r->stop_contest) {
    trace_step("stop_contest", 3);
    r->stop_contest(3);
  }
  run_outside_program(0);
  if (r && r->save_notepad) {
    trace_step("save_notepad");
    r->save_notepad();
  }
  if (r && r->shift_clock) {
    trace_step("shift_clock", 0);
    r->shift_clock(0);
  }
  if (r && r->write_options) {
    trace_step("write_options");
    r->write_options();
  }
  report_planted_links();
  cursor_shape(0x0607);
  screen_clear();
  const int closed = r && r->close_data_files ? r->close_data_files() : 0;
  if (r && r->close_data_files) trace_step("close_data_files", closed);
  if (closed != 0) {
    // Shown after the terminal is given back, where the operator can read it.
    std::snprintf(close_report, sizeof close_report, r->close_error_pattern, closed);
    std::atexit(print_close_report);
  }
  pc_dos_command("del temp.$$$");
  help_unload();
  pc_exit(0);
}
