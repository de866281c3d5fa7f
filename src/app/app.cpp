// The driver of both programs: the command line, the call sign from temp.$$$, taking over the
// terminal, the start-up steps in their order, and the loop between QSO entry, notepad and
// menu.
#include "app/app.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/menu_items.h"
#include "app/qso_keys.h"
#include "app/radio_station.h"
#include "platform/console.h"
#include "platform/handover.h"
#include "platform/terminal.h"
#include "screen/form.h"
#include "screen/help.h"
#include "screen/hooks.h"
#include "screen/video.h"
#include "shell/menu.h"
#include "shell/message.h"
#include "shell/startup.h"
#include "shell/step_trace.h"

namespace {
constexpr int kHiddenRow = 26;

[[noreturn]] void show_usage(const ContestRules& rules) {
  const bool terminal = isatty(STDOUT_FILENO);
  std::fputs("\n", stdout);
  if (terminal) std::fputs("\x1b[30;47m", stdout);
  std::fputs(rules.usage_text, stdout);
  if (terminal) std::fputs("\x1b[0m", stdout);
  std::fputs("\n\n", stdout);
  std::fflush(stdout);
  pc_exit(255);
}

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

void open_terminal(const ContestRules& rules) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr,
                 "%s needs a terminal: its standard input and output must both be a terminal."
                 "\nStart it with 'pelgo' in a terminal window.\n",
                 rules.program_name);
    pc_exit(255);
  }
  static TerminalConsole terminal;
  std::string why;
  if (!terminal.open(&why)) {
    std::fprintf(stderr, "%s cannot take over this terminal: %s\n", rules.program_name,
                 why.c_str());
    pc_exit(255);
  }
  pc_install_console(&terminal);
}

void call_step(const char* name, void (*step)()) {
  if (!step) return;
  trace_step(name);
  step();
}

// Start-up after the command line, the call sign and the console.
void start_up(const ContestRules& r) {
  video_segment = video_mode() == 7 ? kMonoSegment : kColourSegment;
  call_step("open_log_files", r.open_log_files);
  call_step("load_notepad", r.load_notepad);
  help_load(r.help_file);
  call_step("read_options", r.read_options);
  call_step("build_main_screen", r.build_main_screen);
  radio_station_start(r.radio);
  if (r.shift_clock) {
    trace_step("shift_clock", 1);
    r.shift_clock(1);
  }
  draw_title_line(0);
  run_outside_program(1);
  call_step("draw_order_pointer", r.draw_order_pointer);
  call_step("reset_first_worked", r.reset_first_worked);
  draw_menu_bar(menu_title);
  help_select("start   ", 1, 13);
  if (r.start_stop_contest) {
    trace_step("start_stop_contest", 0);
    if (r.start_stop_contest(0) > 0) menu_result = 0;
  }
}

[[noreturn]] void main_loop() {
  for (;;) {
    record_changed = false;
    report_planted_links();
    if (menu_open) menu_result = pull_down(&menu_title);
    if (menu_result == 0) {
      screen_mode = 'N';
      menu_result = 1;
    } else if (menu_result >= 1 && menu_result <= 8) {
      run_menu_item(menu_title, menu_result);
    } else if (menu_result > 8 && menu_result - 9 >= 1 && menu_result - 9 <= kMenuTitles) {
      mark_title(menu_title, false);
      redraw_title_letter();
      menu_title = menu_result - 9;
      mark_title(menu_title, true);
      screen_mode = 0;
    }
    menu_open = 1;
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

void app_install(const ContestRules& rules) {
  program_rules = &rules;
  quit_hook = quit_program;
  quit_steps_hook = quit_steps;
  menu_item_letters_hook = [] {
    return menu_title >= 1 && menu_title <= kMenuTitles ? MenuBar[menu_title - 1].item_letters : "";
  };
  contest_running_hook = shell_contest_running;
  verify_hook = [] { return verify != 0; };
  message_hook = show_message;
  confirm_hook = [](const char* question, int kind) {
    std::snprintf(prompt_text, sizeof prompt_text, "%s", question ? question : "");
    return confirm_action(kind);
  };
  terminate_handler = quit_on_terminate;
  key_legend_hook = draw_key_legend;
  printer_ready_hook = rules.printer_ready ? rules.printer_ready : printer_status_ready;
  printer_done_hook = rules.printer_done;
}

int app_main(const ContestRules& rules, int argc, char** argv) {
  app_install(rules);
  if (parse_command_line(argc, argv) == 0) show_usage(rules);
  read_call_sign();
  if (!pc_console()) open_terminal(rules);
  start_up(rules);
  main_loop();
}
