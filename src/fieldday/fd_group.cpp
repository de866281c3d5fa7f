// The group's one log and its export: the own log and fieldnet.dat read into one list, the
// duplicate rule across stations, the duplicates file, and the export source and presets of
// the group's Cabrillo and ADIF files.
#include "fieldday/fd_group.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "fieldday/fd_bonus.h"
#include "fieldday/fd_export.h"
#include "log/log_files.h"
#include "log/record_shadow.h"
#include "net/net_hooks.h"
#include "screen/help.h"
#include "screen/window.h"
#include "shell/file_error.h"
#include "shell/message.h"
#include "shell/settings.h"

namespace fieldday {

namespace {

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t days_from_civil(int y, int m, int d) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day falls at its end, where it shifts no later month.
  y -= m <= 2;
  // Division truncates towards zero, so a negative year is first lowered by 399 to round down: -1
  // gives era -1, which keeps yoe within 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = static_cast<int>(y - era * 400);
  // Days since 1 March: for 28 June the month term is (153 * 3 + 2) / 5 = 92, and 92 + 28 - 1 =
  // 119.
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days, and 719468 is the day number of 1970-01-01: year 1969
  // gives era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

}  // namespace

// The length is bounded by kDateTimeChars, so a stored text without a terminating zero is not read
// past its end.
std::int64_t fd_time_of(const char* date_time) {
  ExportTime t;
  if (!export_parse_time(std::string(date_time, strnlen(date_time, kDateTimeChars)), &t)) return 0;
  return days_from_civil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

FdGroup fd_group_of(std::vector<FdStationContact> contacts) {
  FdGroup g;
  g.contacts = std::move(contacts);
  std::vector<GroupContact> list;
  list.reserve(g.contacts.size());
  for (std::size_t i = 0; i < g.contacts.size(); ++i) {
    const FdStationContact& c = g.contacts[i];
    GroupContact gc;
    gc.time = fd_time_of(c.q.date_time);
    gc.call = export_stored_text_of(c.q.call);
    gc.station = c.station;
    gc.cls = fd_contact_class(c.q);
    gc.band_text = export_stored_text_of(c.q.band);
    // The index is the only way back from a kept or left-out contact to its full record, so
    // g.contacts must not be reordered or shortened after this.
    gc.source = static_cast<int>(i);
    list.push_back(std::move(gc));
  }
  g.log = fd_group_log(std::move(list));
  return g;
}

int fd_read_group(const std::string& own_station, std::vector<FdStationContact>* out) {
  out->clear();
  {
    // The walk below reads every contact into the shared qso and moves the log's current position,
    // so both are put aside first.
    const RecordKept keep(qso_table);
    KfPosition position;
    kf_save_position(&log_file, &position);
    int step = kf_step(&log_file, 3, KF_STEP_FIRST);
    for (; step == 0; step = kf_step(&log_file, 3, KF_STEP_NEXT)) {
      const int read = kf_read(&log_file, qso_table);
      if (read != 0) {
        if (file_error_damaged_record(read)) continue;  // nothing of it can be exported
        // The error code goes into step and leaves by break, not return, so that the position is
        // restored before it is handed back.
        step = read;
        break;
      }
      out->push_back({qso, own_station});
    }
    kf_restore_position(&log_file, position);
    // KF_NOT_FOUND is the normal end of the walk, and an empty log gives it at once. On any other
    // code the list keeps what was read so far, without the network's contacts.
    if (step != KF_NOT_FOUND) return step;
  }
  for (const net::NetContact& n : net::net_group_contacts()) {
    FdStationContact c;
    // Whole fields are copied by the size of the destination, so each field of NetContact must be
    // at least as long as its namesake in FieldDayQso.
    std::memcpy(c.q.call, n.call, sizeof c.q.call);
    std::memcpy(c.q.section, n.section, sizeof c.q.section);
    std::memcpy(c.q.date_time, n.date_time, sizeof c.q.date_time);
    std::memcpy(c.q.day_key, n.day_key, sizeof c.q.day_key);
    std::memcpy(c.q.exchange, n.exchange, sizeof c.q.exchange);
    std::memcpy(c.q.frequency, n.frequency, sizeof c.q.frequency);
    std::memcpy(c.q.band, n.band, sizeof c.q.band);
    std::memcpy(c.q.operator_, n.operator_, sizeof c.q.operator_);
    std::memcpy(c.q.on_off, n.on_off, sizeof c.q.on_off);
    c.station = export_stored_text_of(n.station);
    out->push_back(c);
  }
  return 0;
}

// The group is built even when the own log failed, from the contacts read until then, so a caller
// must look at *failed before taking it as complete.
FdGroup fd_group_now(int* failed) {
  std::vector<FdStationContact> contacts;
  *failed = fd_read_group(net::net_station_name(), &contacts);
  return fd_group_of(std::move(contacts));
}

int fd_class_transmitters(const std::string& cls) {
  int n = 0;
  std::size_t i = 0;
  // At most three digits are taken, which keeps n small whatever was typed: "12F" gives 12 and
  // "1234" gives 123.
  for (; i < cls.size() && i < 3 && cls[i] >= '0' && cls[i] <= '9'; ++i)
    n = n * 10 + (cls[i] - '0');
  return i == 0 ? 0 : n;
}

const char* fd_transmitter_word(int transmitters) {
  return transmitters <= 1 ? "ONE" : transmitters == 2 ? "TWO" : "UNLIMITED";
}

std::vector<std::string> fd_group_operators(const FdGroup& g) {
  std::vector<std::string> ops;
  for (const GroupContact& c : g.log.kept) {
    std::string op = export_clean(
        export_stored_text_of(g.contacts[static_cast<std::size_t>(c.source)].q.operator_), true);
    // Upper case comes before the search, so one operator typed in two ways is listed once; the
    // unsigned char cast is needed because toupper is undefined for negative values.
    for (char& ch : op) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (!op.empty() && std::find(ops.begin(), ops.end(), op) == ops.end()) ops.push_back(op);
  }
  return ops;
}

std::vector<std::string> fd_group_stations(const FdGroup& g) {
  std::vector<std::string> stations;
  // Names are compared exactly, case included, and the count of this list can stand in for the
  // number of transmitters in preset_group.
  for (const GroupContact& c : g.log.kept)
    if (std::find(stations.begin(), stations.end(), c.station) == stations.end())
      stations.push_back(c.station);
  return stations;
}

namespace {

std::string contact_words(const FdGroup& g, const GroupContact& c) {
  const FieldDayQso& q = g.contacts[static_cast<std::size_t>(c.source)].q;
  char text[96];
  // The width is 8 + 1 + 24 = 33 at most, the same as the "Left out" column of fd_duplicates_text;
  // the precision also bounds the read of date_time.
  std::snprintf(text, sizeof text, "%-8.8s %.24s", c.station.c_str(), q.date_time);
  return text;
}

}  // namespace

std::string fd_duplicates_text(const FdGroup& g) {
  std::string text = "Pellow-FD: contacts left out of the group's log as duplicates\r\n";
  text += "(the same call on the same band and mode class; the contact kept is named)\r\n\r\n";
  text += "Call          Band  Mode  Left out                           Kept\r\n";
  for (const GroupLog::Duplicate& d : g.log.duplicates) {
    std::string band = fd_band_name(d.left_out.cls);
    // A contact whose class names no band shows its band text as logged instead.
    if (band.empty()) band = d.left_out.band_text;
    char line[200];
    std::snprintf(line, sizeof line, "%-12.12s  %-5.5s %-4.4s  %-33s  %s\r\n",
                  d.left_out.call.c_str(), band.c_str(), fd_mode_name(d.left_out.cls.mode),
                  contact_words(g, d.left_out).c_str(), contact_words(g, d.kept).c_str());
    text += line;
  }
  char total[64];
  std::snprintf(total, sizeof total, "\r\nDuplicates: %zu\r\n", g.log.duplicates.size());
  return text + total;
}

namespace {

// read_group and preset_group each fill this anew, while group_operators, duplicates_written and
// group_claimed only read it, so one of the first two must have run before them.
FdGroup exported;  // the group's log of the export running

int read_group(std::vector<ExportContact>* contacts) {
  contacts->clear();
  int failed = 0;
  exported = fd_group_now(&failed);
  if (failed != 0) return failed;
  const RecordKept keep(qso_table);
  for (const GroupContact& c : exported.log.kept) {
    // read_contact takes its values from the shared qso, so each kept contact is placed there in
    // turn and the group's items are formed just like the station's.
    qso = exported.contacts[static_cast<std::size_t>(c.source)].q;
    ExportContact e;
    fieldday_export.read_contact(&e);
    contacts->push_back(e);
  }
  return 0;
}

void preset_group(ExportSettings* s) {
  int failed = 0;
  exported = fd_group_now(&failed);
  export_set_text(s->op_category, 9, "MULTI-OP");
  int transmitters = fd_class_transmitters(export_text(s->sent[0]));
  // Without a leading number in the class sent, each station with a kept contact counts as one
  // transmitter: two stations give TWO.
  if (transmitters == 0) transmitters = static_cast<int>(fd_group_stations(exported).size());
  export_set_text(s->transmitter, 9, fd_transmitter_word(transmitters));
}

std::string group_operators(const ExportSettings&) {
  std::string all;
  for (const std::string& op : fd_group_operators(exported)) all += (all.empty() ? "" : " ") + op;
  return all;
}

// Returns the text of the error to show, or nullptr when the file was written.
const char* duplicates_written() {
  if (!export_write_file(kGroupDuplicates, fd_duplicates_text(exported)))
    return "Cannot write GROUPDUP.TXT.";
  return nullptr;
}

long group_claimed(const std::vector<ExportContact>&) {
  // The contact list passed in is not used; the points come from the group's log and are combined
  // with the entry data in fd_entry.
  return static_cast<long>(fd_entry_score(fd_entry, exported.log.qso_points));
}

const ExportSource kGroupSource = {
    .read = read_group,
    .preset = preset_group,
    .operators = group_operators,
    .written = duplicates_written,
};

}  // namespace

const ExportRules& fd_group_export_rules() {
  // The copy is made once, on the first call, and lives until the program ends, so the reference
  // stays valid. Whatever is not replaced here, such as columns and ADIF fields, follows
  // fieldday_export.
  static const ExportRules rules = [] {
    ExportRules r = fieldday_export;
    r.cabrillo_file = kGroupCabrillo;
    r.adif_file = kGroupAdif;
    r.settings_file = kGroupSettings;
    r.claimed_score = group_claimed;
    r.source = &kGroupSource;
    return r;
  }();
  return rules;
}

void fd_export_qsos(int, int) {
  // This station's log, or the group's one log.
  help_select("export  ", 2, 2);
  draw_key_legend(6);
  Window* w = dialogue_window(27, 4, 4, 24, " Export QSOs ", 5, 13);
  if (!w) return;
  win_goto(w, 0, 0);
  win_printf(w, "\n  this station\n  the whole group");
  // Static, so the list opens on the line chosen last during this run.
  static int line = 1;
  const int chosen = list_select(w, line);
  win_close(w);
  // Any result other than the two lines ends without an export and leaves the remembered line as
  // it was.
  if (chosen < 1 || chosen > 2) return;
  line = chosen;
  export_qsos(chosen == 1 ? fieldday_export : fd_group_export_rules());
}

}  // namespace fieldday
