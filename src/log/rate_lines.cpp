// The book of the log's contacts (time, band, mode, points by identity) and the rate line of
// the QSO window drawn from it, kept up to date as contacts come and go and as the clock
// passes.
#include "log/rate_lines.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "log/contest.h"
#include "log/log_files.h"
#include "log/qso_entry.h"
#include "log/record_shadow.h"
#include "log/shown_contact.h"
#include "platform/console.h"
#include "screen/video.h"
#include "screen/window.h"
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

struct Entry {
  std::string id;
  aids::StatContact contact;
};

std::vector<Entry> book;
const Window* main_top = nullptr;  // the youngest window of the main screen as it was built
std::string drawn;                 // the rate line as last written
int read_failure = 0;              // the last rebuild's failed read, or 0
bool book_changed = true;          // the figures must be worked out anew
std::int64_t figured_at = 0;       // the clock (seconds) when they were
std::int64_t due = -1;             // the clock when they next change; -1: never

const StatisticsRules* rules() {
  return current_contest ? current_contest->statistics : nullptr;
}

std::string id_of(const char* id) {
  const int length = contact_identity().id_length;
  return std::string(id, strnlen(id, static_cast<std::size_t>(length)));
}

// The contact the record variables hold.
Entry entry_now() {
  const ContactIdentity& who = contact_identity();
  Entry e;
  e.id = id_of(who.shown_id);
  if (const StatisticsRules* r = rules(); r && r->read_contact) r->read_contact(&e.contact);
  e.contact.time = aids::stamp_seconds(who.date_time, strnlen(who.date_time, 25));
  return e;
}

std::vector<Entry>::iterator find(const std::string& id) {
  auto it = book.begin();
  while (it != book.end() && it->id != id) ++it;
  return it;
}

std::vector<std::int64_t> book_times() {
  std::vector<std::int64_t> times;
  times.reserve(book.size());
  for (const Entry& e : book) {
    if (e.contact.time >= 0) times.push_back(e.contact.time);
  }
  return times;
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
// book changed, their time has come or the clock was set back; wakes again when they change.
int clock_work() {
  if (!line_visible()) return -1;  // drawn again once the windows over it are gone
  const std::int64_t now_us = pc_time_us();
  const std::int64_t now = static_cast<std::int64_t>(pc_time());
  if (book_changed || now < figured_at || (due >= 0 && now >= due)) {
    const std::vector<std::int64_t> times = book_times();
    write_line(rate_line_text(aids::log_rates(times, now)));
    const std::int64_t next = aids::rates_next_change(times, now);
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
  book.clear();
  book_changed = true;
  read_failure = 0;
  if (!rules()) return 0;
  const LogFiles& files = current_contest->files;
  const RecordKept keep(files.qso_table);
  const int key = files.entry_order_key;
  int step = kf_step(&log_file, key, KF_STEP_FIRST);
  // A contact that cannot be read is passed over; the first such failure is kept.
  while (step == 0) {
    const int read = kf_read(&log_file, files.qso_table);
    if (read == 0)
      book.push_back(entry_now());
    else if (read_failure == 0)
      read_failure = read;
    step = kf_step(&log_file, key, KF_STEP_NEXT);
  }
  if (step != KF_NOT_FOUND && read_failure == 0) read_failure = step;
  return read_failure;
}

int rate_book_read_failure() {
  return read_failure;
}

void rate_book_added() {
  if (!rules()) return;
  book.push_back(entry_now());
  book_changed = true;
  refresh();
}

void rate_book_changed(const char* old_id) {
  if (!rules()) return;
  Entry now = entry_now();
  auto it = find(id_of(old_id));
  if (it != book.end())
    *it = std::move(now);
  else
    book.push_back(std::move(now));
  book_changed = true;
  refresh();
}

void rate_book_erased(const char* id) {
  if (!rules()) return;
  auto it = find(id_of(id));
  if (it != book.end()) book.erase(it);
  book_changed = true;
  refresh();
}

void rate_book_cleared() {
  book.clear();
  book_changed = true;
  refresh();
}

std::vector<aids::StatContact> rate_book_contacts() {
  std::vector<aids::StatContact> contacts;
  contacts.reserve(book.size());
  for (const Entry& e : book) contacts.push_back(e.contact);
  return contacts;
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
