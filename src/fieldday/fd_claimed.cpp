// The running claimed score: a tally of the log's contacts by time stamp and by duplicate key,
// so that each add, change and erase moves the QSO points without reading the log again.
#include "fieldday/fd_claimed.h"

#include <map>
#include <string>

#include "fieldday/fd_bonus.h"
#include "fieldday/fd_counts.h"
#include "fieldday/fd_record.h"
#include "fieldday/fd_score.h"
#include "log/qso_entry.h"
#include "log/section_marks.h"
#include "net/net_hooks.h"
#include "review/export.h"

namespace fieldday {

static_assert(kClaimedChars == kFigureChars,
              "the claimed score is one of the QSO window's figures");
char claimed_text[kClaimedChars + 1] = "                ";

namespace {

struct Counted {
  std::string key;  // the duplicate key; empty when band or mode is not known
  int points = 0;
};

std::map<std::string, Counted> by_stamp;  // the contacts of the log by time stamp
std::map<std::string, int> by_key;        // how many contacts have each duplicate key
std::int64_t qso_points = 0;
KeyFile* counted_log = nullptr;  // the log the tally counts
std::string counted_mode;        // the station's mode it was counted with

std::string stamp_of(const char* date_time) {
  return std::string(date_time, strnlen(date_time, kDateTimeChars));
}

void drop(const std::string& stamp) {
  const auto at = by_stamp.find(stamp);
  if (at == by_stamp.end()) return;
  const Counted c = at->second;
  by_stamp.erase(at);
  if (c.key.empty()) return;
  const auto k = by_key.find(c.key);
  if (k == by_key.end()) return;
  if (--k->second == 0) {
    by_key.erase(k);
    qso_points -= c.points;
  }
}

// The contact the record variables hold.
void add_shown() {
  const std::string stamp = stamp_of(qso.date_time);
  drop(stamp);
  const ContactClass cls = fd_contact_class(qso);
  Counted c;
  c.key = fd_dupe_key(export_stored_text_of(qso.call), cls);
  c.points = c.key.empty() ? 0 : fd_qso_points(cls.mode);
  by_stamp[stamp] = c;
  if (!c.key.empty() && ++by_key[c.key] == 1) qso_points += c.points;
}

void reset() {
  by_stamp.clear();
  by_key.clear();
  qso_points = 0;
}

void write_claimed_text() {
  write_figure(claimed_text, kClaimedChars, static_cast<long>(claimed_score_now()));
}

void started(const FieldDesc* record_table, KeyFile* log, const char* call) {
  net::log_listener.start(record_table, log, call);
  fd_entry_load();
  claimed_recount(log);
  write_claimed_text();
}

void added(const FieldDesc* record_table) {
  net::log_listener.added(record_table);
  add_shown();
  write_claimed_text();
}

void changed(const char* old_id, const FieldDesc* record_table) {
  net::log_listener.changed(old_id, record_table);
  if (old_id) drop(stamp_of(old_id));
  add_shown();
  write_claimed_text();
  redraw_entry_fields();
}

void erased(const char* id) {
  net::log_listener.erased(id);
  if (id) drop(stamp_of(id));
  write_claimed_text();
}

void cleared() {
  net::log_listener.cleared();
  reset();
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

int claimed_recount(KeyFile* log) {
  reset();
  counted_log = log;
  counted_mode = export_text_of(mine.my_mode);
  if (!log) return 0;
  const FieldDayQso kept = qso;
  KfPosition position;
  kf_save_position(log, &position);
  int step = kf_step(log, 3, KF_STEP_FIRST);
  for (; step == 0; step = kf_step(log, 3, KF_STEP_NEXT))
    if (kf_read(log, qso_table) == 0) add_shown();
  kf_restore_position(log, position);
  qso = kept;
  return step == KF_NOT_FOUND ? 0 : step;
}

void claimed_changed() {
  write_claimed_text();
}

}  // namespace fieldday
