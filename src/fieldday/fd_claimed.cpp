// The running claimed score. The QSO points are counted from the whole log on the walk start-up
// makes for the other figures (a 64-bit hash of each contact's duplicate key, sorted once and
// let go: nothing of the log stays in memory) and kept up to date by looking at the contacts of the
// one call an add or an erase touches; a change, which may move a contact from one call to another,
// counts the log again.
#include "fieldday/fd_claimed.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "fieldday/fd_bonus.h"
#include "fieldday/fd_record.h"
#include "fieldday/fd_score.h"
#include "log/qso_entry.h"
#include "log/section_marks.h"
#include "net/net_hooks.h"
#include "review/export.h"

namespace fieldday {

char claimed_text[kClaimedChars + 1] = "                ";

namespace {

std::int64_t qso_points = 0;
std::vector<std::uint64_t> tally;  // while the log is counted: a hash of each key, its points
KeyFile* counted_log = nullptr;    // the log the tally counts
std::string counted_mode;          // the station's mode it was counted with

// The duplicate key and the points of a contact ("" and 0 when its band or mode is not known).
// The class of a contact, remembered by what fd_contact_class reads of it (its band text and
// frequency, the class kept with it and the station's mode): a log holds few of them, and reading
// them is most of what counting the log costs. (Whatever else the class is taken from belongs in
// the key.)
ContactClass class_of(const FieldDayQso& c) {
  static std::unordered_map<std::string, ContactClass> known;
  constexpr std::size_t kKnownMost = 4096;
  std::string what(c.band, strnlen(c.band, sizeof c.band));
  what += '|';
  what.append(c.frequency, strnlen(c.frequency, sizeof c.frequency));
  what += '|';
  what.append(mine.my_mode, strnlen(mine.my_mode, sizeof mine.my_mode));
  what += '|';
  what.append(c.mode, strnlen(c.mode, sizeof c.mode));
  const auto at = known.find(what);
  if (at != known.end()) return at->second;
  const ContactClass cls = fd_contact_class(c);
  if (known.size() >= kKnownMost) known.clear();
  known.emplace(std::move(what), cls);
  return cls;
}

std::string key_of(const FieldDayQso& c, int* points) {
  const ContactClass cls = class_of(c);
  const std::string key = fd_dupe_key(export_stored_text_of(c.call), cls);
  *points = key.empty() ? 0 : fd_qso_points(cls.mode);
  return key;
}

// True when a contact of the log other than the one stamped `stamp` has the duplicate key
// `key` (looked up among the contacts of its call). The record variables and the log's
// position are kept.
bool key_logged_elsewhere(KeyFile* log, const std::string& key, const char* call,
                          const char* stamp) {
  const FieldDayQso kept = qso;
  KfPosition position;
  kf_save_position(log, &position);
  char wanted[kCallChars + 1];
  std::memcpy(wanted, call, sizeof wanted);
  wanted[kCallChars] = '\0';
  bool found = false;
  for (int r = kf_find(log, 1, wanted, 'S', KF_FIND_EXACT); r == 0 && !found;
       r = kf_step(log, 1, KF_STEP_NEXT)) {
    if (kf_read(log, qso_table) != 0) continue;
    if (std::strncmp(qso.call, wanted, kCallChars) != 0) break;
    if (std::strncmp(qso.date_time, stamp, kDateTimeChars) == 0) continue;
    int points = 0;
    found = key_of(qso, &points) == key;
  }
  kf_restore_position(log, position);
  qso = kept;
  return found;
}

// The contact `c` was added to the log (`sign` 1) or erased from it (-1): its points count
// when no other contact of the log has its key.
void count_contact(const FieldDayQso& contact, int sign) {
  if (!counted_log) return;
  const FieldDayQso c = contact;  // the lookup reads the log into the record variables
  int points = 0;
  const std::string key = key_of(c, &points);
  if (key.empty()) return;
  if (!key_logged_elsewhere(counted_log, key, c.call, c.date_time)) qso_points += sign * points;
}

void write_claimed_text() {
  write_figure(claimed_text, kClaimedChars, static_cast<long>(claimed_score_now()));
}

void started(const FieldDesc* record_table, KeyFile* log, const char* call) {
  net::log_listener.start(record_table, log, call);
  fd_entry_load();
  if (counted_log != log) claimed_recount(log);  // start-up's walk could not count it
  write_claimed_text();
}

void added(const FieldDesc* record_table) {
  net::log_listener.added(record_table);
  count_contact(qso, 1);  // the stored contact, as the form shows it
  write_claimed_text();
}

void changed(const char* old_id, const FieldDesc* record_table) {
  net::log_listener.changed(old_id, record_table);
  claimed_recount(counted_log);
  write_claimed_text();
  redraw_entry_fields();
}

void erased(const char* id) {
  net::log_listener.erased(id);
  count_contact(record_shadow, -1);  // the erased contact as it was stored
  write_claimed_text();
}

void cleared() {
  net::log_listener.cleared();
  qso_points = 0;
  write_claimed_text();
}

int vetted(const char* call, const char* band, const char* key_name, const std::string& typed) {
  return net::log_listener.vet(call, band, key_name, typed);
}

void form_cleared() {
  net::log_listener.form_cleared();
}

}  // namespace

const LogListener score_listener = {
    .start = started,
    .added = added,
    .changed = changed,
    .erased = erased,
    .cleared = cleared,
    .vet = vetted,
    .form_cleared = form_cleared,
};

std::int64_t claimed_qso_points() {
  // A contact without a mode word takes the station's mode: another mode counts it anew.
  if (counted_log && export_text_of(mine.my_mode) != counted_mode) claimed_recount(counted_log);
  return qso_points;
}

std::int64_t claimed_score_now() {
  return fd_entry_score(fd_entry, claimed_qso_points());
}

void claimed_count_begin() {
  tally.clear();
}

void claimed_count_contact(const FieldDayQso& c) {
  int points = 0;
  const std::string key = key_of(c, &points);
  if (!key.empty())
    tally.push_back(std::hash<std::string>{}(key) << 2 | static_cast<std::uint64_t>(points));
}

void claimed_count_end(KeyFile* log) {
  // One entry per key: the same key is the same hash with the same points.
  std::sort(tally.begin(), tally.end());
  tally.erase(std::unique(tally.begin(), tally.end()), tally.end());
  qso_points = 0;
  for (const std::uint64_t t : tally) qso_points += static_cast<std::int64_t>(t & 3);
  std::vector<std::uint64_t>().swap(tally);  // the memory goes back at once
  counted_log = log;
  counted_mode = export_text_of(mine.my_mode);
}

int claimed_recount(KeyFile* log) {
  counted_log = log;
  if (!log) return 0;
  const FieldDayQso kept = qso;
  KfPosition position;
  kf_save_position(log, &position);
  claimed_count_begin();
  int step = kf_step(log, 3, KF_STEP_FIRST);
  for (; step == 0; step = kf_step(log, 3, KF_STEP_NEXT))
    if (kf_read(log, qso_table) == 0) claimed_count_contact(qso);  // damaged: scores nothing
  claimed_count_end(log);
  kf_restore_position(log, position);
  qso = kept;
  return step == KF_NOT_FOUND ? 0 : step;
}

void claimed_changed() {
  write_claimed_text();
}

}  // namespace fieldday
