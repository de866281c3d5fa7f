// The driver of both programs: the command line, the call sign from temp.$$$, taking over the
// terminal, the start-up steps in their order, and the loop between QSO entry, notepad and
// menu.
#include "app/app.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/menu_items.h"
#include "app/qso_keys.h"
#include "app/radio_station.h"
#include "log/lifecycle.h"
#include "log/log_files.h"
#include "log/log_settings.h"
#include "log/qso_entry.h"
#include "platform/console.h"
#include "platform/handover.h"
#include "platform/terminal.h"
#include "review/print.h"
#include "screen/form.h"
#include "screen/help.h"
#include "screen/hooks.h"
#include "screen/video.h"
#include "screen/window.h"
#include "shell/menu.h"
#include "shell/message.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "shell/step_trace.h"

namespace {
// Rows count from 0, so row 26 lies below a 25-line text screen and a cursor sent there is out of
// sight.
constexpr int kHiddenRow = 26;

// Called before open_terminal, so plain stdio will do. The colour sequences go out only to a
// terminal; redirected output gets the bare text.
[[noreturn]] void show_usage(const ProgramTexts& texts) {
  const bool terminal = isatty(STDOUT_FILENO);
  std::fputs("\n", stdout);
  if (terminal) std::fputs("\x1b[30;47m", stdout);
  std::fputs(texts.usage_text, stdout);
  if (terminal) std::fputs("\x1b[0m", stdout);
  std::fputs("\n\n", stdout);
  std::fflush(stdout);
  pc_exit(255);
}

// A missing file ends the program with status 255. A short or empty file is no error here: the
// buffer starts zeroed and decode_call is told how many bytes were read.
void read_call_sign() {
  std::uint8_t stored[kHandoverBytes] = {};
  std::FILE* f = std::fopen(kHandoverFile, "rb");
  if (!f) {
    std::fputs("\n\nERROR: temp.$$$", stdout);
    std::fflush(stdout);
    pc_exit(255);
  }
  const std::size_t n = std::fread(stored, 1, sizeof stored, f);
  std::fclose(f);
  decode_call(stored, n);
}

void open_terminal(const ProgramTexts& texts) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr,
                 "%s needs a terminal: its standard input and output must both be a terminal."
                 "\nStart it with 'pelgo' in a terminal window.\n",
                 texts.program_name);
    pc_exit(255);
  }
  // Static, because the installed console stays in use after this function has returned.
  static TerminalConsole terminal;
  std::string why;
  if (!terminal.open(&why)) {
    std::fprintf(stderr, "%s cannot take over this terminal: %s\n", texts.program_name,
                 why.c_str());
    pc_exit(255);
  }
  pc_install_console(&terminal);
}

// The trace is written before the step runs, so its last entry names a step that did not come
// back. A null step is skipped without a trace.
void call_step(const char* name, void (*step)()) {
  if (!step) return;
  trace_step(name);
  step();
}

// Start-up after the command line, the call sign and the console.
void start_up(const Contest& c) {
  // Mode 7 is the PC's monochrome text mode. The segment is chosen first because screen cells are
  // addressed through it.
  video_segment = video_mode() == 7 ? kMonoSegment : kColourSegment;
  call_step("open_log_files", open_log_files);
  call_step("load_notepad", load_notepad_file);
  help_load(c.texts.help_file);
  trace_step("read_options");
  // 0 reads the options, 1 in quit_steps writes them. The contest's hook runs before the screen is
  // built from them.
  options_file(0);
  if (c.counts.options_read) c.counts.options_read();
  trace_step("build_main_screen");
  build_main_screen();
  if (c.counts.screen_built) c.counts.screen_built();
  // Comes after build_main_screen because it puts its marks into the title row; with no radio
  // rules it returns at once.
  radio_station_start(c.radio);
  trace_step("shift_clock", 1);
  shift_clock(1);
  draw_title_line(0);
  run_outside_program(1);
  call_step("draw_order_pointer", draw_order_pointer);
  if (c.print && c.print->first_worked_marks) {
    // The printouts' section-first-worked marks start unmarked.
    trace_step("reset_first_worked");
    std::memset(c.print->first_worked_marks, '0', kSectionMarks);
  }
  draw_menu_bar(menu_title);
  help_select("start   ", 1, 13);
  trace_step("start_stop_contest", 0);
  // main_loop takes a menu_result of 0 as QSO entry, provided menu_open is still 0; otherwise
  // pull_down replaces the value first.
  if (start_stop_contest(0) > 0) menu_result = 0;
}

[[noreturn]] void main_loop() {
  for (;;) {
    record_changed = false;
    report_planted_links();
    if (menu_open) menu_result = pull_down(&menu_title);
    if (menu_result == 0) {
      screen_mode = 'N';
      menu_result = 1;
    } else if (menu_result >= 1 && menu_result <= kMenuMaxItems) {
      run_menu_item(menu_title, menu_result);
    } else if (menu_result >= kMenuTitleChoice && menu_result < kMenuTitleChoice + kMenuTitles) {
      // The old title is unmarked before menu_title changes. A result of kMenuTitleChoice + 2
      // selects title 3; screen_mode 0 then skips the activities, so the next round pulls down the
      // new menu.
      mark_title(menu_title, false);
      redraw_title_letter();
      menu_title = menu_result - kMenuTitleChoice + 1;
      mark_title(menu_title, true);
      screen_mode = 0;
    }
    menu_open = 1;
    // F10 in QSO entry sets 'C', which is not 'N', so the notepad follows without a trip through
    // the menu; Esc sets 0 and ends the loop.
    while (screen_mode != 0) {
      record_changed = false;
      if (screen_mode == 'N')
        run_qso_entry();
      else
        run_notepad();
    }
    cursor_goto(0, kHiddenRow);
  }
}
}  // namespace

void app_install(const Contest& contest) {
  contest_install(contest);
  clock_leave_hook = add_operating_time;
  clock_back_hook = restart_operating_period;
  rebuild_screen_hook = rebuild_main_screen;
  quit_hook = quit_program;
  quit_steps_hook = quit_steps;
  menu_item_letters_hook = [] {
    return menu_title >= 1 && menu_title <= kMenuTitles ? MenuBar[menu_title - 1].item_letters : "";
  };
  contest_running_hook = contest_is_running;
  verify_hook = [] { return verify != 0; };
  message_hook = show_message;
  confirm_hook = [](const char* question, int kind) {
    // confirm_action takes only the kind, so the question travels in prompt_text, cut to its size;
    // a null question becomes an empty one.
    std::snprintf(prompt_text, sizeof prompt_text, "%s", question ? question : "");
    return confirm_action(kind);
  };
  terminate_handler = quit_on_terminate;
  key_legend_hook = draw_key_legend;
  printer_ready_hook = wait_printer_ready;
  printer_done_hook = print_end_job;
}

int app_main(const Contest& contest, int argc, char** argv) {
  app_install(contest);
  if (parse_command_line(argc, argv) == 0) show_usage(contest.texts);
  read_call_sign();
  // The usage text and a missing temp.$$$ are dealt with before the terminal is taken over. A
  // console that is already installed is kept.
  if (!pc_console()) open_terminal(contest.texts);
  start_up(contest);
  main_loop();
}
