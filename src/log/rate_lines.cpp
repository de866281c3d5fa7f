// The rate line of the QSO window, drawn from a small window of the log's newest times kept up
// to date as contacts come and go and as the clock passes, and the reading of the whole log
// for the Statistics window.
#include "log/rate_lines.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "log/contest.h"
#include "log/entry_state.h"
#include "log/log_files.h"
#include "log/record_shadow.h"
#include "log/shown_contact.h"
#include "platform/console.h"
#include "screen/video.h"
#include "screen/window.h"
#include "shell/file_error.h"
#include "shell/options.h"
#include "shell/outside.h"

namespace {

constexpr int kValueCol = 13;            // where the figures start, as in the lines below
constexpr int kLineWidth = 32;           // the QSO window's interior
constexpr int kLongestWaitMs = 3600000;  // the clock work looks again after an hour at most
constexpr const char* kLabel = "Last 10...:";
constexpr const char* kHourLabel = "60 min:";
constexpr int kHourCol = 21;
constexpr int kMostRate = 9999;  // shown as it is up to here, so that the line keeps its columns
constexpr std::int64_t kHourSeconds = 3600;
constexpr std::size_t kLastTen = 10;
// The most contacts one reading of the window takes from the log: beyond any hour an operating
// group logs, it bounds the reading of a log whose times run far ahead of the clock.
constexpr int kMostReads = 20000;

// The times the rate line needs (seconds, ascending): the ten newest of the log and every one
// after `kept_from`, an hour before the clock when they were read or last thinned out. Figures
// from these are those of the whole log for every clock at or after `kept_from` + an hour.
std::vector<std::int64_t> window;
std::int64_t kept_from = 0;
bool window_read = false;  // the window holds the log's times (read since start or a change)
int window_reads = 0;      // contacts the last reading of the window took from the log
const Window* main_top = nullptr;  // the youngest window of the main screen as it was built
std::string drawn;                 // the rate line as last written
int read_failure = 0;              // the last reading's failed read, or 0
bool book_changed = true;          // the figures must be worked out anew
std::int64_t figured_at = 0;       // the clock (seconds) when they were
std::int64_t due = -1;             // the clock when they next change; -1: never
// The contact changed last, its identity and time: a log whose order is not quite the order
// in time (the date and time of a contact can be set anew) may hold it where a walk back from
// the newest does not reach, so each reading adds it unless it met it.
std::string changed_id;
std::int64_t changed_time = -1;

const StatisticsRules* rules() {
  return current_contest ? current_contest->statistics : nullptr;
}

// The time of the contact the record variables hold, -1 when it cannot be read.
std::int64_t time_now() {
  const ContactIdentity& who = contact_identity();
  return aids::stamp_seconds(who.date_time, strnlen(who.date_time, 25));
}

// An identity as text (at most id_length characters, to its terminator).
std::string id_text(const char* id) {
  return std::string(id, strnlen(id, static_cast<std::size_t>(contact_identity().id_length)));
}

// The identity of the contact the record variables hold.
std::string shown_id() {
  return id_text(contact_identity().shown_id);
}

// The contact the record variables hold.
aids::StatContact contact_now() {
  aids::StatContact c;
  if (const StatisticsRules* r = rules(); r && r->read_contact) r->read_contact(&c);
  c.time = time_now();
  return c;
}

// Drops the times the figures no longer need at the clock `now`: those an hour or more old,
// beyond the ten newest. Gives up the memory of a window that held many.
void thin_out(std::int64_t now) {
  const std::int64_t from = now - kHourSeconds;
  if (from <= kept_from) return;
  const std::size_t newest = window.size() > kLastTen ? window.size() - kLastTen : 0;
  const auto keep =
      std::upper_bound(window.begin(), window.begin() + static_cast<long>(newest), from);
  window.erase(window.begin(), keep);
  kept_from = from;
  if (window.capacity() > 4 * kLastTen && window.capacity() > 4 * window.size())
    window.shrink_to_fit();
}

void insert_time(std::int64_t t) {
  window.insert(std::upper_bound(window.begin(), window.end(), t), t);
}

// The contact before the one read last in time into the record variables (`first`: the
// newest); 0, KF_NOT_FOUND past the oldest, or the engine's code.
int read_back(bool first) {
  if (rules()->read_back_in_time) return rules()->read_back_in_time(first);
  const LogFiles& files = current_contest->files;
  const int rc = kf_step(&log_file, files.entry_order_key, first ? KF_STEP_LAST : KF_STEP_PREV);
  return rc == 0 ? kf_read(&log_file, files.qso_table) : rc;
}

// Reads the window anew from the log: walks back from its newest contact in time until ten
// timed contacts are kept and one lies an hour or more before the clock (at most kMostReads
// contacts). The record variables and the log's position are put back afterwards.
void read_window(std::int64_t now) {
  window.clear();
  window.shrink_to_fit();
  kept_from = now - kHourSeconds;
  window_read = true;
  window_reads = 0;
  read_failure = 0;
  book_changed = true;
  if (!rules()) return;
  const LogFiles& files = current_contest->files;
  const RecordKept keep(files.qso_table);
  KfPosition position;
  kf_save_position(&log_file, &position);
  bool changed_met = changed_id.empty();
  for (int rc = read_back(true); rc != KF_NOT_FOUND && window_reads < kMostReads;
       rc = read_back(false)) {
    ++window_reads;
    if (rc != 0) {
      if (read_failure == 0) read_failure = rc;
      if (file_error_damaged_record(rc)) continue;  // that contact is passed over
      break;                                        // the log cannot be read on
    }
    if (!changed_met && shown_id() == changed_id) changed_met = true;
    const std::int64_t t = time_now();
    if (t < 0) continue;
    if (window.size() >= kLastTen && t <= kept_from) break;
    insert_time(t);
  }
  kf_restore_position(&log_file, position);
  if (!changed_met && changed_time >= 0) insert_time(changed_time);
}

// True when the QSO window shows and no window opened over the main screen covers the line
// (a list beside it may stay open while a call is typed), and the screen is not left to pages
// of another kind (the reference pages) or an outside program.
bool line_visible() {
  if (!rules() || !qso_window || !qso_window->shown || !main_top || screen_away()) return false;
  const int row = qso_window->y + 1 + rules()->rate_row;
  const int left = qso_window->x + 1, right = left + kLineWidth - 1;
  for (const Window* w = win_top(); w; w = w->prev) {
    if (w == main_top) return true;
    const bool covers = w->shown && row >= w->y && row < w->y + w->height && right >= w->x &&
                        left < w->x + w->width;
    if (covers) return false;
  }
  return false;  // the main screen is not built (any more)
}

// Writes `text` on the rate row when it differs from what is there; the cursor (of the field
// being typed in) stays where it is.
void write_line(const std::string& text) {
  if (text == drawn) return;
  int col = 0, row = 0;
  cursor_where(&col, &row);
  const int cur_col = qso_window->cur_col, cur_row = qso_window->cur_row;
  const int line = rules()->rate_row;
  std::string padded = text;
  padded.resize(kLineWidth, ' ');
  win_print_at(qso_window, 0, line, padded.c_str());
  // The labels as dim as the other figure labels, the figures as the window's text.
  win_paint_attr(qso_window, 1, line + 1, kLineWidth, attr_window);
  win_paint_attr(qso_window, 1, line + 1, kValueCol - 1, attr_dim);
  win_paint_attr(qso_window, 1 + kHourCol, line + 1, static_cast<int>(std::strlen(kHourLabel)),
                 attr_dim);
  qso_window->cur_col = cur_col;
  qso_window->cur_row = cur_row;
  cursor_goto(col, row);
  drawn = text;
}

// The clock work: the line with the figures of this moment, worked out again only when the
// window changed, their time has come or the clock was set back (back before the window's
// start: read anew from the log); wakes again when they change.
int clock_work() {
  if (!line_visible()) return -1;  // drawn again once the windows over it are gone
  const std::int64_t now_us = pc_time_us();
  const std::int64_t now = static_cast<std::int64_t>(pc_time());
  if (!window_read || now - kHourSeconds < kept_from) read_window(now);
  if (book_changed || now < figured_at || (due >= 0 && now >= due)) {
    thin_out(now);
    write_line(rate_line_text(aids::log_rates(window, now)));
    const std::int64_t next = aids::rates_next_change(window, now);
    due = next < 0 ? -1 : now + next;
    figured_at = now;
    book_changed = false;
  }
  if (due < 0) return -1;
  const std::int64_t wait_ms = (due * 1000000 - now_us + 999) / 1000;
  return static_cast<int>(std::clamp<std::int64_t>(wait_ms, 1, kLongestWaitMs));
}

void refresh() {
  if (line_visible()) clock_work();
}

}  // namespace

int rate_book_rebuild() {
  read_window(static_cast<std::int64_t>(pc_time()));
  return read_failure;
}

int rate_book_reads() {
  return window_reads;
}

std::size_t rate_book_kept() {
  return window.size();
}

void rate_book_added() {
  if (!rules()) return;
  if (const std::int64_t t = time_now(); window_read && t >= 0) insert_time(t);
  book_changed = true;
  refresh();
}

// The changed contact may have been one the window passed over, or have left it: read anew.
void rate_book_changed(const char* /*old_id*/) {
  if (!rules()) return;
  changed_id = shown_id();
  changed_time = time_now();
  read_window(static_cast<std::int64_t>(pc_time()));
  refresh();
}

// The erased contact may be one the window keeps: read anew when next drawn.
void rate_book_erased(const char* id) {
  if (!rules()) return;
  if (id && changed_id == id_text(id)) changed_id.clear();
  window_read = false;
  book_changed = true;
  refresh();
}

void rate_book_cleared() {
  changed_id.clear();
  window.clear();
  window.shrink_to_fit();
  kept_from = static_cast<std::int64_t>(pc_time()) - kHourSeconds;
  window_read = true;
  read_failure = 0;
  book_changed = true;
  refresh();
}

int rate_book_read_log(std::vector<aids::StatContact>* contacts) {
  contacts->clear();
  if (!rules()) return 0;
  const LogFiles& files = current_contest->files;
  const RecordKept keep(files.qso_table);
  KfPosition position;
  kf_save_position(&log_file, &position);
  const int key = files.entry_order_key;
  int failure = 0;
  int step = kf_step(&log_file, key, KF_STEP_FIRST);
  // A contact that cannot be read is passed over; the first such failure is kept.
  while (step == 0) {
    const int read = kf_read(&log_file, files.qso_table);
    if (read == 0)
      contacts->push_back(contact_now());
    else if (failure == 0)
      failure = read;
    step = kf_step(&log_file, key, KF_STEP_NEXT);
  }
  if (step != KF_NOT_FOUND && failure == 0) failure = step;
  kf_restore_position(&log_file, position);
  return failure;
}

std::string rate_line_text(const aids::Rates& rates) {
  char rate[16] = "--";
  if (rates.last_ten_per_hour >= 0)
    std::snprintf(rate, sizeof rate, "%d/hr", std::min(rates.last_ten_per_hour, kMostRate));
  char text[64];
  std::snprintf(text, sizeof text, "%s  %-8s%s %d", kLabel, rate, kHourLabel, rates.last_hour);
  std::string s = text;
  if (s.size() > static_cast<std::size_t>(kLineWidth)) s.resize(kLineWidth);
  return s;
}

void draw_rate_line() {
  if (!rules() || !qso_window) return;
  main_top = win_top();
  drawn.clear();
  book_changed = true;
  pc_set_clock_work(clock_work);
  clock_work();
}
