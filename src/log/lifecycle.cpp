// The contest clock and the lifecycle of a contest log: the start/continue/stop dialogue, the
// "ON "/"OFF" marks, the operating time, and " New Contest " with its archive files. The texts,
// file names and the contest's own counts come from current_contest.
#include "log/lifecycle.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "log/contest.h"
#include "log/log_files.h"
#include "log/log_listener.h"
#include "log/qso_entry.h"
#include "log/section_marks.h"
#include "log/shown_contact.h"
#include "platform/console.h"
#include "platform/programs.h"
#include "screen/help.h"
#include "screen/window.h"
#include "shell/message.h"
#include "shell/options.h"
#include "shell/startup.h"

int period_first = 0;
double op_seconds = 0.0;
std::time_t period_start = 0;
std::time_t now_time = 0;

namespace {

constexpr int kEmptyLogOffSum = -17;  // step -1 and rewrite -16: an empty log, no message
// After "DOS Error 2" (the old log could not be archived).
constexpr const char* kLogReopened = "DOS Error 2: log reopened.";   // the old log in use again
constexpr const char* kLogRecreated = "DOS Error 2: new log made.";  // a fresh log was made

void call(void (*routine)()) {
  if (routine) routine();
}

bool file_exists(const char* name) {
  return ::access(name, F_OK) == 0;
}

// Runs the archive's delete only when the file is there: a file already gone is deleted.
int delete_if_present(const char* command, const char* name) {
  return file_exists(name) ? pc_dos_command(command) : 0;
}

// The file name a "del NAME >NUL" command line acts on.
void command_target(const char* command, char* out, std::size_t size) {
  const char* p = std::strchr(command, ' ');
  p = p ? p + 1 : command;
  std::size_t n = 0;
  while (p[n] && p[n] != ' ' && n + 1 < size) {
    out[n] = p[n];
    ++n;
  }
  out[n] = '\0';
}

void ask(const char* question) {
  std::snprintf(prompt_text, sizeof prompt_text, "%s", question);
}

// The screen of a running contest: bright sections title, legend 7.
void show_running() {
  paint_sections_title(15, attr_bright);
  draw_key_legend(7);
}

void show_stopped() {
  draw_key_legend(1);
  paint_sections_title(16, attr_window);
}

// The steps of a new contest after the old log is out of the way: a clean form, zero
// figures, an unmarked grid.
void reset_screen_for_new_log() {
  call(current_contest->entry.clear_entry);
  listener_cleared();  // the group network forgets the old log
  call(current_contest->counts.new_log_reset);
  op_seconds = 0.0;
  write_total_time();
  redraw_entry_fields();
  if (sections_window) {
    const SectionGrid grid = section_grid();
    for (int row = 2; row <= grid.lines; ++row)
      win_paint_attr(sections_window, 1, row, grid.cols, attr_window);
  }
}

}  // namespace

bool contest_is_running() {
  return contest_running != 0;
}

void write_total_time() {
  if (!qso_window) return;
  char text[40];
  std::snprintf(text, sizeof text, "%.2f hrs", op_seconds / 3600.0);
  // Blank to the window's edge, so that a shorter value leaves nothing of a longer one.
  win_goto(qso_window, 13, 19);
  for (int i = 0; i < qso_window->width - 2 - 13; ++i) win_putc(qso_window, ' ');
  win_print_at(qso_window, 13, 19, text);
}

void restart_operating_period() {
  period_start = pc_time();
}

int start_stop_contest(int running) {
  const ContestCounts& r = current_contest->counts;
  const LifecycleTexts& texts = current_contest->lifecycle;
  if (running == 1) {
    ask(texts.stop_question);
    if (confirm_action(1)) {
      stop_contest(1);
      show_stopped();
    }
    return 0;
  }
  if (r.log_is_empty && r.log_is_empty()) {
    ask(texts.start_question);
    if (!confirm_action(1)) return 0;
    contest_running = 1;
    op_seconds = 0.0;
    call(r.reset_totals);
    rebuild_sections();
    paint_sections_title(15, attr_bright);
    write_total_time();
  } else {
    ask(texts.continue_question);
    if (!confirm_action(1)) return 0;
    contest_running = 1;
    paint_sections_title(15, attr_bright);
    rebuild_sections();
  }
  if (qso_window) win_paint_attr(qso_window, 14, 20, 9, attr_bright);
  draw_key_legend(7);
  call(current_contest->entry.show_figures);
  kf_read(&mine_file, current_contest->files.mine_table);
  redraw_entry_fields();
  period_start = pc_time();
  period_first = 1;
  save_progress();
  return 9;
}

void stop_contest(int kind) {
  const LogFiles& r = current_contest->files;
  remember_shown_qso();
  now_time = pc_time();
  contest_running = 0;
  period_first = 0;

  // "OFF" on the contact logged last. A contact that cannot be read is not written over with
  // whatever the variables hold.
  int sum = r.step_to_last_contact ? r.step_to_last_contact()
                                   : kf_step(&log_file, r.entry_order_key, KF_STEP_LAST);
  if (sum == 0) {
    const int read = kf_read(&log_file, r.qso_table);
    if (read == 0) {
      std::memcpy(r.on_off, "OFF", 3);
      sum = kf_rewrite(&log_file, r.qso_table);
    } else {
      sum = read;
    }
  } else if (sum == KF_NOT_FOUND) {
    sum = kEmptyLogOffSum;
  }
  op_seconds += static_cast<double>(now_time - period_start);

  if (kind != 3) {
    kf_read(&log_file, r.qso_table);
    locate_saved_qso(browse_order);
    std::memcpy(r.on_off, "   ", 3);
    write_total_time();
  }
  save_progress();
  if (sum != 0 && sum != kEmptyLogOffSum) {
    if (kind == 3)
      exit_print("\nERROR: Writing 'OFF'\n");
    else
      show_message("ERROR: Writing 'OFF'", kMessageError, 0, kMessageShow);
  }
}

void add_operating_time() {
  if (!contest_running) return;
  now_time = pc_time();
  op_seconds += static_cast<double>(now_time - period_start);
  write_total_time();
  if (qso_window) win_paint_attr(qso_window, 14, 20, 8, attr_bright);
  period_start = now_time;
}

void new_contest(int /*title*/, int /*item*/) {
  const LifecycleTexts& r = current_contest->lifecycle;
  const char* log_name = current_contest->files.log_name;
  ask("  Begin a NEW Contest.");
  help_select("rename  ", 1, 7);
  if (!confirm_action(1)) return;

  if (file_exists(r.log_archive)) {
    ask(r.erase_archive_question);
    if (!confirm_action(1)) return;
    char options_archive[32];
    command_target(r.del_options_archive, options_archive, sizeof options_archive);
    if (pc_dos_command(r.del_archive) != 0 ||
        delete_if_present(r.del_options_archive, options_archive) != 0) {
      show_message("DOS Error 1", kMessageError, 2, kMessageShow);
      return;
    }
  }

  const int was_running = contest_running;
  if (contest_running) {
    // Neither an "OFF" mark nor the period's time: both belong to the old contest.
    now_time = pc_time();
    show_stopped();
    contest_running = 0;
  }

  // A log that is not open (a new contest failed before) has nothing to close.
  const int closed = kf_close(&log_file);
  if (closed != 0 && closed != KF_NOT_OPEN) {
    // The old log is still open: it stays the working log.
    contest_running = was_running;
    if (was_running) show_running();
    show_error_code(closed);
    return;
  }
  options_file(1);

  if (pc_dos_command(r.copy_options) != 0 || pc_dos_command(r.rename_log) != 0) {
    // The old log is closed: reopen it when it is still there, else start a fresh one, so
    // that there is always a log to work in.
    if (kf_open(&log_file, log_name, record_buffer, kRecordBufferBytes) == 0) {
      contest_running = was_running;
      if (was_running) show_running();
      show_message(kLogReopened, kMessageError, 2, kMessageShow);
      return;
    }
    if (kf_create(&log_file, log_name, record_buffer, kRecordBufferBytes) != 0) {
      show_message(r.log_lost, kMessageError, 2, kMessageShow);
      return;
    }
    show_message(kLogRecreated, kMessageError, 2, kMessageShow);
    reset_screen_for_new_log();
    start_stop_contest(0);
    return;
  }

  reset_screen_for_new_log();
  if (kf_create(&log_file, log_name, record_buffer, kRecordBufferBytes) == 0)
    show_message(r.log_created, 0, 2, kMessageShow);
  else
    show_message(r.log_create_error, 0, 0, kMessageShow);
  start_stop_contest(0);
}

void save_progress() {
  if (options_layout) options_file(1);
}
