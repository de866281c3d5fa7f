// The summary sheet: the group's log counted per band and mode class, the entry's multiplier
// and bonuses, and the claimed score, as text for the file and the printer.
#include "fieldday/fd_summary.h"

#include <cstdarg>
#include <cstdio>
#include <map>

#include "fieldday/fd_export.h"
#include "log/shown_contact.h"
#include "review/print.h"
#include "shell/message.h"

namespace fieldday {

namespace {

constexpr int kModes = 3;  // CW, phone, digital

// The result indexes the arrays of Row. ModeClass::none gives -1, which must be tested before it
// is used as an index; fd_summary_text does so.
int mode_column(ModeClass m) {
  return m == ModeClass::cw ? 0 : m == ModeClass::phone ? 1 : m == ModeClass::digital ? 2 : -1;
}

// The zero initialisers matter: rows[band] creates a Row on a band's first contact, and the counts
// are then added to without further setup.
struct Row {
  long qsos[kModes] = {};
  long points[kModes] = {};
};

std::string line_of(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text is cut at 255 characters; CR LF is added afterwards, so even a cut line keeps its end.
// The attribute on the declaration lets the compiler check the arguments against the format.
std::string line_of(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return std::string(text) + "\r\n";
}

// The last pair is summed here across the modes. With 3 CW and 4 phone contacts the pairs read 3
// 6, 4 4, 0 0 and 7 10.
std::string row_line(const char* band, const Row& r) {
  long qsos = 0, points = 0;
  for (int m = 0; m < kModes; ++m) {
    qsos += r.qsos[m];
    points += r.points[m];
  }
  return line_of("%-8s %6ld %7ld   %6ld %7ld   %6ld %7ld   %6ld %7ld", band, r.qsos[0], r.points[0],
                 r.qsos[1], r.points[1], r.qsos[2], r.points[2], qsos, points);
}

std::string joined(const std::vector<std::string>& words) {
  std::string all;
  // An empty word becomes "-", so it stays visible and wrapped() never meets two blanks in a row:
  // "" and "B" give "- B".
  for (const std::string& w : words) all += (all.empty() ? "" : " ") + (w.empty() ? "-" : w);
  return all;
}

// Words of `all` in lines of at most `width` characters, each but the first indented.
std::string wrapped(const std::string& lead, const std::string& all, std::size_t width) {
  std::string out, line = lead;
  std::size_t at = 0;
  while (at < all.size()) {
    std::size_t end = all.find(' ', at);
    if (end == std::string::npos) end = all.size();
    const std::string word = all.substr(at, end - at);
    at = end + 1;
    // A break needs at least one word already after the lead, so a word too long for the width
    // still gets placed. With width 78 and a line of 70 characters, a word of 7 fits exactly (70 +
    // 1 + 7) and one of 8 starts a new line.
    if (line.size() > lead.size() && line.size() + 1 + word.size() > width) {
      out += line + "\r\n";
      line = std::string(lead.size(), ' ');
    }
    line += " " + word;
  }
  // The last line is still pending here; with no words it is the lead alone.
  return out + line + "\r\n";
}

}  // namespace

std::string fd_summary_text(const FdGroup& g, const FdEntry& e, const FdSummaryHead& head) {
  // Rows in the band table's order, satellite after them; contacts whose band or mode is not
  // known are counted apart (they score nothing).
  std::map<int, Row> rows;  // band index (export_band_count(): satellite)
  long unscored = 0;
  Row total;
  for (const GroupContact& c : g.log.kept) {
    const int m = mode_column(c.cls.mode);
    int band = -1;
    // Satellite is tested first, so a contact that also has a band counts only as satellite. Its
    // index is one past the last band, which the map sorts to the end.
    if (c.cls.satellite)
      band = export_band_count();
    else if (c.cls.band)
      band = static_cast<int>(c.cls.band - export_bands());
    if (band < 0 || m < 0) {
      ++unscored;
      continue;
    }
    const int points = fd_qso_points(c.cls.mode);
    ++rows[band].qsos[m];
    rows[band].points[m] += points;
    ++total.qsos[m];
    total.points[m] += points;
  }

  std::string t;
  t += line_of("Pellow-FD Software          A R R L   F I E L D   D A Y   -   S U M M A R Y");
  t += "\r\n";
  t += line_of("Call used: %-12s  Class: %-4s  Section: %s", head.call.c_str(), head.cls.c_str(),
               head.section.c_str());
  t += "\r\n";
  // Each 14-character heading spans one pair of columns below it: 6 for QSOs, a blank, 7 for
  // points. Change these widths together with those in row_line.
  t += line_of("%-8s %14s   %14s   %14s   %14s", "", "CW", "Phone", "Digital", "All");
  t += line_of("%-8s %6s %7s   %6s %7s   %6s %7s   %6s %7s", "Band", "QSOs", "Points", "QSOs",
               "Points", "QSOs", "Points", "QSOs", "Points");
  // Only bands with a scored contact have a row.
  for (const auto& [band, row] : rows) {
    // The satellite index lies outside the band table, so it must be recognised before the table
    // is read.
    const char* name = band == export_band_count() ? "SAT" : export_bands()[band].adif;
    t += row_line(name ? name : "?", row);
  }
  t += row_line("Total", total);
  if (unscored > 0) t += line_of("Not scored (band or mode not known): %ld QSOs", unscored);
  t += "\r\n";

  const int multiplier = fd_entry_multiplier(e);
  // This figure comes from the group log, not from the Total row. A change to which contacts the
  // loop above skips must be matched there, or the two disagree.
  t += line_of("QSO points ..............: %lld", static_cast<long long>(g.log.qso_points));
  t += line_of("Power multiplier ........: %d (%s)", multiplier,
               e.power_set ? fd_power_word(e.power) : "no category chosen");
  t += line_of("QSO points x multiplier .: %lld",
               static_cast<long long>(g.log.qso_points * multiplier));
  t += line_of("Bonuses claimed:");
  const BonusKind* kinds = fd_bonus_kinds();
  bool any = false;
  for (int i = 0; i < fd_bonus_kind_count(); ++i) {
    // The entry's counts run parallel to the table of bonus kinds, so both must keep the same
    // order.
    const int count = e.counts[static_cast<std::size_t>(i)];
    if (count <= 0) continue;
    any = true;
    t += line_of("  %-34s %4d x %3d = %5d", kinds[i].title, count, kinds[i].points_each,
                 fd_bonus_points(kinds[i], count));
  }
  if (!any) t += line_of("  none");
  t += line_of("Bonus points ............: %lld", static_cast<long long>(fd_entry_bonus(e)));
  t += line_of("Claimed score ...........: %lld",
               static_cast<long long>(fd_entry_score(e, g.log.qso_points)));
  t += "\r\n";
  const int transmitters = fd_class_transmitters(head.cls);
  if (transmitters > 0)
    t += line_of("Transmitters ............: %d (class %s)", transmitters, head.cls.c_str());
  else
    t += line_of("Transmitters ............: not in the class sent (%s)", head.cls.c_str());
  const std::vector<std::string> stations = fd_group_stations(g);
  t += wrapped("Stations logging ........: " + std::to_string(stations.size()) + ":",
               joined(stations), 78);
  const std::vector<std::string> ops = fd_group_operators(g);
  t += wrapped("Participants ............: " + std::to_string(ops.size()) + ":", joined(ops), 78);
  t += line_of("Contacts in the log .....: %zu", g.log.kept.size());
  t += line_of("Duplicates left out .....: %zu", g.log.duplicates.size());
  return t;
}

// The sheet is built, written to the file and only then printed, so the file exists even when
// printing is given up.
void fd_print_summary(int, int) {
  int failed = 0;
  FdSummaryHead head;
  std::string text;
  {
    // The inner block ends this object's life before any message or wait for the printer.
    const ShownContactKept shown;  // the reads leave the contact shown as it was
    const FdGroup g = fd_group_now(&failed);
    ExportSettings s;
    export_blank_settings(&s);
    fieldday_export.read_sent(&s);
    head = {export_text(s.call), export_text(s.sent[0]), export_text(s.sent[1])};
    text = fd_summary_text(g, fd_entry, head);
  }
  // The text was built even if reading failed; leaving here keeps an incomplete sheet out of the
  // file and the printer.
  if (failed != 0) {
    show_error_code(failed);
    return;
  }
  if (!export_write_file(kSummaryFile, text)) {
    show_message("Cannot write SUMMARY.TXT.", kMessageError, 1, kMessageShow);
    return;
  }
  if (wait_printer_ready() == 27) {
    show_message("Summary in SUMMARY.TXT.", 0, 2, kMessageShow);
    return;
  }
  print_text(text.c_str());
  // The form feed ejects the last page and must go out before the job is ended.
  print_text("\f");
  print_end_job();
  show_message("Summary Printed.", 0, 2, kMessageShow);
}

}  // namespace fieldday
