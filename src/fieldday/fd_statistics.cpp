// Field Day as the rates and the Statistics window see it.
#include "fieldday/fd_statistics.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "fieldday/fd_bonus.h"
#include "fieldday/fd_claimed.h"
#include "fieldday/fd_record.h"
#include "fieldday/fd_score.h"
#include "log/log_files.h"

namespace fieldday {

namespace {

template <std::size_t N>
std::string text_of(const char (&buffer)[N]) {
  std::string v(buffer, strnlen(buffer, N));
  const std::size_t a = v.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return v.substr(a, v.find_last_not_of(' ') - a + 1);
}

// The band and mode class as the score counts them; a band the score does not know is named
// as typed.
void read_contact(aids::StatContact* out) {
  const std::string band = text_of(qso.band);
  const ContactClass c = fd_classify(text_of(qso.frequency), band, text_of(mine.my_mode));
  out->band = fd_band_name(c);
  if (out->band.empty()) out->band = band;
  out->mode = fd_mode_name(c.mode);
  out->points = fd_qso_points(c.mode);
}

// The log in time, newest first. The day key orders the days, but within a day it orders the
// contacts by record number (reused after an erase, kept by a stamped change); the time text
// (key 3) sorts by hh:mm:ss among the contacts of one date. So: the last day of the day key,
// its date's contacts back along key 3, then the day before it, and so on.
constexpr int kTimeKey = 3;
constexpr int kDayKey = 4;
constexpr std::size_t kDateChars = 11;  // "Sat Jun 27 "

char walk_date[kDateChars + 1];    // the date whose contacts are being walked
char walk_day[kDayKeyDigits + 1];  // its day key
bool walk_in_day = false;          // on key 3 within walk_date; else seeking a day on key 4

// The record variables hold the last contact of a day (in day-key order): its date's contacts
// from the latest on.
int begin_day() {
  std::memcpy(walk_date, qso.date_time, kDateChars);
  walk_date[kDateChars] = '\0';
  std::memcpy(walk_day, qso.day_key, kDayKeyDigits);
  walk_day[kDayKeyDigits] = '\0';
  walk_in_day = true;
  char after[kDateChars + 2];
  std::memcpy(after, walk_date, kDateChars);
  after[kDateChars] = '~';  // above every time of the date
  after[kDateChars + 1] = '\0';
  const int rc = kf_find(&log_file, kTimeKey, after, 'S', KF_FIND_BEFORE);
  return rc == 0 ? kf_read(&log_file, qso_table) : rc;
}

int read_back_in_time(bool first) {
  int rc;
  if (first) {
    walk_in_day = false;
    rc = kf_step(&log_file, kDayKey, KF_STEP_LAST);
  } else if (walk_in_day) {
    rc = kf_step(&log_file, kTimeKey, KF_STEP_PREV);
    if (rc == 0) rc = kf_read(&log_file, qso_table);
    if (rc == 0 && std::strncmp(qso.date_time, walk_date, kDateChars) == 0) return 0;
    if (rc != 0 && rc != KF_NOT_FOUND) return rc;  // a damaged contact is passed over
    // The date is done: the last contact of the day before it.
    walk_in_day = false;
    rc = kf_find(&log_file, kDayKey, walk_day, 'S', KF_FIND_BEFORE);
  } else {
    rc = kf_step(&log_file, kDayKey, KF_STEP_PREV);  // after a day's last contact was damaged
  }
  if (rc == 0) rc = kf_read(&log_file, qso_table);
  if (rc != 0) return rc;
  return begin_day();
}

const char* const kLimitLines[] = {
    "Field Day lasts 27 hours; a group that began to set up before the",
    "start may operate 24 of them, from its first QSO on. Pellow-FD",
    "assumes it did: 24 hours from the first QSO, time off included.",
    nullptr,
};

}  // namespace

namespace {
// The claimed score of the entry as the QSO window shows it, and what it is made of.
void score_lines(std::vector<std::string>* lines) {
  const long long points = static_cast<long long>(claimed_qso_points());
  char line[80];
  std::snprintf(line, sizeof line, "Claimed...: %-8lld QSO points %lld x %d + bonus %lld",
                static_cast<long long>(claimed_score_now()), points, fd_entry_multiplier(fd_entry),
                static_cast<long long>(fd_entry_bonus(fd_entry)));
  lines->push_back(line);
}
}  // namespace

const StatisticsRules statistics = {
    .rate_row = 13,
    .limit = {.consecutive = true,
              .allowed_seconds = 24 * 3600,
              .off_seconds = 30 * 60,
              .warn_seconds = 23 * 3600 + 30 * 60},
    .limit_lines = kLimitLines,
    .by_mode = true,
    .read_contact = read_contact,
    .score_lines = score_lines,  // the claimed score: points x power + bonuses
    .read_back_in_time = read_back_in_time,
};

}  // namespace fieldday
