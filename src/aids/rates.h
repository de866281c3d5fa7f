// Rates and statistics of a log from its contacts' times: the rate of the last ten contacts,
// the contacts of the last 60 minutes, contacts per clock hour, band and mode, the best 60
// minutes, and the operating time as the sponsor counts it against the contest's limit.
// Times are seconds since 1970-01-01 UTC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace aids {

// How a contest limits the operating time.
struct OperatingLimit {
  // Sweepstakes: the time on counts, at most `allowed_seconds`; a stretch of at least
  // `off_seconds` without a contact is time off. Field Day (as the program assumes: the group
  // set up before the start): `allowed_seconds` from the first contact on, time off or not.
  bool consecutive = false;
  std::int64_t allowed_seconds = 24 * 3600;
  std::int64_t off_seconds = 30 * 60;               // the shortest stretch that counts as time off
  std::int64_t warn_seconds = 23 * 3600 + 30 * 60;  // "near the limit" from here on
};

// One contact as the statistics see it.
struct StatContact {
  std::int64_t time = 0;
  std::string band;  // as the contest names it ("20", "40CW" ...)
  std::string mode;  // "CW", "PH", "DG" or empty
  int points = 0;
};

// The rate figures of the main screen.
struct Rates {
  int last_ten_per_hour = -1;  // contacts per hour over the last ten (-1: fewer than two)
  int last_hour = 0;           // contacts in the 60 minutes before `now`
};

// `times` in any order; `now` the clock. The rate of the last ten is ten (or the contacts there
// are, when fewer) over the time from the oldest of them to `now`, in contacts per hour.
Rates log_rates(std::vector<std::int64_t> times, std::int64_t now);

// Seconds from `now` until log_rates of the same times gives another figure as the clock
// passes (a contact leaving the last 60 minutes, the rate of the last ten falling by one);
// -1 when neither changes any more. `times` in any order.
std::int64_t rates_next_change(std::vector<std::int64_t> times, std::int64_t now);

// The seconds since 1970 (UTC) of a stored time text ("Sat Nov 05 21:00:00 1994", the day
// name not checked); -1 when the text (at most `length` characters) is not one.
std::int64_t stamp_seconds(const char* text, std::size_t length);

struct HourCount {
  std::int64_t start = 0;  // the clock hour (a multiple of 3600)
  int contacts = 0;
};

struct NamedCount {
  std::string name;
  int contacts = 0;
  int points = 0;
};

struct Statistics {
  int contacts = 0;
  int points = 0;
  // Every clock hour from the first contact's to the last's; when those lie 31 days or more
  // apart, only the hours that have contacts.
  std::vector<HourCount> hours;
  std::vector<NamedCount> bands;     // in order of first appearance
  std::vector<NamedCount> modes;     // the same
  int best_hour_contacts = 0;        // most contacts in any 60 minutes
  std::int64_t best_hour_start = 0;  // the first contact of those 60 minutes
  std::int64_t time_on = 0;          // seconds counted against the limit
  std::int64_t time_off = 0;         // seconds of the stretches that count as time off
  std::int64_t limit_left = 0;       // seconds still allowed (0 when used up)
  bool near_limit = false;           // time on at or beyond warn_seconds
  bool over_limit = false;           // time on beyond allowed_seconds
};

// The statistics of `contacts` (any order) at the clock `now` under `limit`.
Statistics log_statistics(std::vector<StatContact> contacts, const OperatingLimit& limit,
                          std::int64_t now);

// A bar of `count` out of `most` in `width` cells: full blocks (code page 437 219) and a half
// block (221) for the remainder of at least half a cell.
std::string stat_bar(int count, int most, int width);

}  // namespace aids
