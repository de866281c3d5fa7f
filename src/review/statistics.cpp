// The Statistics window: its lines from the log's statistics, and the window that pages them.
#include "review/statistics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "log/contest.h"
#include "log/rate_lines.h"
#include "platform/console.h"
#include "screen/help.h"
#include "screen/hooks.h"
#include "screen/video.h"
#include "screen/window.h"
#include "shell/file_error.h"
#include "shell/message.h"
#include "shell/settings.h"

namespace {

constexpr int kWindowCol = 1;
constexpr int kWindowRow = 2;
constexpr int kWindowHeight = 22;
constexpr int kWindowWidth = 78;
// The two border rows take no text, so a page holds 20 lines. Paging steps and the last scroll
// position both derive from this.
constexpr int kPageLines = kWindowHeight - 2;
constexpr int kBarWidth = 50;
constexpr int kHeadingAttr = 0x1E;  // yellow on blue
constexpr int kWarningAttr = 0x4F;  // bright white on red
constexpr const char* kTitle = " Statistics ";

// Cuts the result at 127 characters. The values go straight to a C variadic call, so pass numbers
// and C strings, never a std::string.
std::string format(const char* pattern, auto... values) {
  char text[128];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

// "Sat 21:00" of a moment.
std::string day_and_time(std::int64_t seconds) {
  // The time is broken down with gmtime_r, so weekday and hour are UTC whatever the machine's time
  // zone, matching the "Hour (UTC)" heading.
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  return format("%s %02d:%02d", kDays[tm.tm_wday % 7], tm.tm_hour, tm.tm_min);
}

void add(std::vector<StatisticsLine>* lines, std::string text,
         StatisticsLine::Look look = StatisticsLine::kPlain) {
  lines->push_back({std::move(text), look});
}

// Puts a blank line and a heading before one row per count. The precision in %-10.10s cuts long
// names to ten characters, so the number columns stay under their headings.
void add_counts(std::vector<StatisticsLine>* lines, const char* heading,
                const std::vector<aids::NamedCount>& counts) {
  add(lines, "");
  add(lines, format("%-10s QSOs  Points", heading), StatisticsLine::kHeading);
  for (const aids::NamedCount& c : counts)
    add(lines, format("%-10.10s %4d  %6d", c.name.empty() ? "(none)" : c.name.c_str(), c.contacts,
                      c.points));
}

}  // namespace

std::string statistics_duration(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  // Adding 30 before the division rounds halves up: 3629 seconds give 60 minutes, "1:00", while
  // 3630 give 61, "1:01".
  const std::int64_t minutes = (seconds + 30) / 60;  // to the nearest minute
  return format("%lld:%02lld", static_cast<long long>(minutes / 60),
                static_cast<long long>(minutes % 60));
}

// Builds the whole text up front, without touching the screen; the order of the add calls is the
// order on display. Optional parts are left out entirely, so the number of lines varies and the
// window must page by the size of the result.
std::vector<StatisticsLine> statistics_lines(const StatisticsRules& rules,
                                             const aids::Statistics& s, int untimed) {
  std::vector<StatisticsLine> lines;
  const aids::OperatingLimit& limit = rules.limit;
  add(&lines, format("QSOs......: %-8d Points....: %d", s.contacts, s.points));
  if (untimed > 0)
    add(&lines,
        format("Left out: %d QSO%s whose date and time cannot be read.", untimed,
               untimed == 1 ? "" : "s"),
        StatisticsLine::kWarning);
  if (rules.score_lines) {
    std::vector<std::string> extra;
    rules.score_lines(&extra);
    for (std::string& line : extra) add(&lines, std::move(line));
  }
  // An hour without contacts has no meaningful start time, so the line is dropped.
  if (s.best_hour_contacts > 0)
    add(&lines, format("Best 60 minutes: %d QSOs from %s", s.best_hour_contacts,
                       day_and_time(s.best_hour_start).c_str()));
  add(&lines,
      format("Time on...: %-8s Time off..: %-8s Left......: %s of %s",
             statistics_duration(s.time_on).c_str(), statistics_duration(s.time_off).c_str(),
             statistics_duration(s.limit_left).c_str(),
             statistics_duration(limit.allowed_seconds).c_str()));
  // limit_lines is an array of C strings closed by a null pointer; the array pointer itself may
  // also be null.
  for (const char* const* l = rules.limit_lines; l && *l; ++l) add(&lines, *l);
  // At most one of the two warnings appears, and being over the limit wins when both flags are
  // set.
  if (s.over_limit)
    add(&lines,
        format("Over the limit: %s used of %s.", statistics_duration(s.time_on).c_str(),
               statistics_duration(limit.allowed_seconds).c_str()),
        StatisticsLine::kWarning);
  else if (s.near_limit)
    add(&lines,
        format("Near the limit: %s used of %s.", statistics_duration(s.time_on).c_str(),
               statistics_duration(limit.allowed_seconds).c_str()),
        StatisticsLine::kWarning);

  add_counts(&lines, "Band", s.bands);
  if (rules.by_mode) add_counts(&lines, "Mode", s.modes);

  add(&lines, "");
  add(&lines, "Hour (UTC) QSOs", StatisticsLine::kHeading);
  // The busiest hour must be known before the first row is made, because every bar is given the
  // same maximum. A row takes 10 + 1 + 4 + 2 columns plus a bar meant for 50, which fits the 76
  // columns inside the border.
  int most = 0;
  for (const aids::HourCount& h : s.hours) most = std::max(most, h.contacts);
  for (const aids::HourCount& h : s.hours)
    add(&lines, format("%-10s %4d  %s", day_and_time(h.start).c_str(), h.contacts,
                       aids::stat_bar(h.contacts, most, kBarWidth).c_str()));
  if (s.hours.empty()) add(&lines, "No QSOs in log.");
  return lines;
}

namespace {

void draw_page(Window* w, const std::vector<StatisticsLine>& lines, int first) {
  for (int row = 0; row < kPageLines; ++row) {
    const int i = first + row;
    win_goto(w, 0, row);
    // Blanking the full row first removes what the previous page left there, also on rows past the
    // last line.
    for (int col = 0; col < kWindowWidth - 2; ++col) win_putc(w, ' ');
    // win_paint_attr counts from the window's corner, border included, while win_goto counts from
    // the interior, hence the extra 1 in column and row. Repainting clears a heading or warning
    // colour left by the previous page.
    win_paint_attr(w, 1, row + 1, kWindowWidth - 2, w->normal_color);
    if (i >= static_cast<int>(lines.size())) continue;
    const StatisticsLine& line = lines[static_cast<std::size_t>(i)];
    win_print_at(w, 1, row, line.text.c_str());
    if (line.look == StatisticsLine::kHeading)
      win_paint_attr(w, 2, row + 1, static_cast<int>(line.text.size()), kHeadingAttr);
    else if (line.look == StatisticsLine::kWarning)
      win_paint_attr(w, 2, row + 1, static_cast<int>(line.text.size()), kWarningAttr);
  }
  // "more" marks on the border where lines lie above or below the page.
  const std::uint16_t border = static_cast<std::uint16_t>(w->border_color << 8);
  // Byte offset within a screen row: two bytes per cell, 80 cells or 160 bytes per row. With x = 1
  // and width 78 the right border is column 78, offset 156.
  const unsigned right = static_cast<unsigned>((w->x + w->width - 1) * 2);
  vid_put_cell(video_segment, static_cast<unsigned>((w->y + 1) * 160) + right,
               static_cast<std::uint16_t>(border | (first > 0 ? 0x18 : 0xB3)));
  const bool below = first + kPageLines < static_cast<int>(lines.size());
  // When nothing lies below, 0xB3 overwrites a mark drawn for an earlier page; the upper mark
  // works the same way.
  vid_put_cell(video_segment, static_cast<unsigned>((w->y + kPageLines) * 160) + right,
               static_cast<std::uint16_t>(border | (below ? 0x19 : 0xB3)));
  cursor_goto(0, 26);
}

}  // namespace

// Takes one snapshot of the log, turns it into lines, then loops over drawing and keys; scrolling
// changes only the first visible line.
void show_statistics(int /*title*/, int /*item*/) {
  const StatisticsRules* rules = current_contest ? current_contest->statistics : nullptr;
  if (!rules) return;
  // The whole log, read now and held while the window is open; a contact that cannot be read
  // is missing from the figures.
  std::vector<aids::StatContact> contacts;
  // A read error is reported but does not stop the window: it goes on with the contacts collected
  // so far.
  if (const int read = rate_book_read_log(&contacts); read != 0)
    show_file_error(current_contest->files.log_name, read, "The statistics are not complete.");
  // Negative times mark contacts whose time could not be read. They must go before the statistics
  // are computed, and their count feeds the "Left out" line.
  const auto untimed =
      std::erase_if(contacts, [](const aids::StatContact& c) { return c.time < 0; });
  const aids::Statistics s =
      aids::log_statistics(std::move(contacts), rules->limit, static_cast<std::int64_t>(pc_time()));
  const std::vector<StatisticsLine> lines = statistics_lines(*rules, s, static_cast<int>(untimed));

  // Saved before help_select replaces it, so that both ways out below can give the calling screen
  // its help topic back.
  const HelpSelection help = help_selection();
  help_select("stats   ", 2, 2);
  draw_key_legend(kStatisticsLegend);
  const int title_cells = static_cast<int>(std::strlen(kTitle));
  Window* w = dialogue_window(kWindowCol, kWindowRow, kWindowHeight, kWindowWidth, kTitle,
                              (kWindowWidth - 2 - title_cells) / 2 + 1, title_cells);
  if (!w) {
    help_restore(help);
    return;
  }
  // Highest allowed first line, which puts the last line at the bottom of the page: 45 lines give
  // 25, and 20 or fewer give 0, so nothing scrolls.
  const int last_first = std::max(0, static_cast<int>(lines.size()) - kPageLines);
  int first = 0;
  for (;;) {
    draw_page(w, lines, first);
    const int key = get_key();
    int to = first;
    if (key == KEY_ESC) break;
    if (key == KEY_ALT_X) {
      // If the hook returns, the program is still running and the page is drawn again.
      if (quit_hook) quit_hook();
      continue;
    }
    if (key == KEY_PGDN)
      to = first + kPageLines;
    else if (key == KEY_PGUP)
      to = first - kPageLines;
    else if (key == KEY_DOWN)
      to = first + 1;
    else if (key == KEY_UP)
      to = first - 1;
    else if (key == KEY_HOME)
      to = 0;
    else if (key == KEY_END)
      to = last_first;
    to = std::clamp(to, 0, last_first);
    // Reached both by keys without a meaning here and by moves already at their end.
    if (to == first) show_message(nullptr, 0, -1, kMessageShow);  // low beep
    first = to;
  }
  win_close(w);
  help_restore(help);
}
