// Rates and statistics on a fixture of known times.
#include "aids/rates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::int64_t kStart = 1730840400;  // Sat 2024-11-05 21:00:00 UTC (a clock hour)
constexpr std::int64_t M = 60;

std::vector<std::int64_t> minutes(std::initializer_list<int> list) {
  std::vector<std::int64_t> t;
  for (int m : list) t.push_back(kStart + m * M);
  return t;
}

TEST(Rates, TheLastTenAndTheLastHour) {
  const struct {
    const char* name;
    std::vector<std::int64_t> times;
    std::int64_t now;
    int last_ten, last_hour;
  } cases[] = {
      {"none", {}, kStart, -1, 0},
      {"one", minutes({0}), kStart + 10 * M, -1, 1},
      // Ten contacts from minute 0 to 9, now at minute 10: ten in ten minutes is 60 an hour.
      {"ten in ten minutes", minutes({9, 8, 7, 6, 5, 4, 3, 2, 1, 0}), kStart + 10 * M, 60, 10},
      // Twelve: only the last ten count (minutes 2..11), now at 12: ten in ten minutes.
      {"twelve", minutes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), kStart + 12 * M, 60, 12},
      // Two contacts, now 30 minutes after the first: 4 an hour.
      {"two", minutes({0, 20}), kStart + 30 * M, 4, 2},
      // The hour before now: minute 0 is 61 minutes back and does not count.
      {"an hour back", minutes({0, 30, 60}), kStart + 61 * M, 3, 2},
      // All at the same second as now: no time has passed, no rate.
      {"no time", {kStart, kStart}, kStart, -1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const aids::Rates r = aids::log_rates(c.times, c.now);
    EXPECT_EQ(r.last_ten_per_hour, c.last_ten);
    EXPECT_EQ(r.last_hour, c.last_hour);
  }
}

std::vector<aids::StatContact> fixture() {
  // Minutes after 21:00: a run of six in the first hour, a pause of 45 minutes, then five.
  const struct {
    int minute;
    const char* band;
    const char* mode;
  } rows[] = {{0, "20", "CW"},   {5, "20", "CW"},   {10, "40", "CW"},  {15, "20", "PH"},
              {40, "40", "CW"},  {59, "20", "CW"},  {104, "80", "CW"}, {110, "80", "CW"},
              {112, "40", "PH"}, {150, "80", "CW"}, {170, "80", "CW"}};
  std::vector<aids::StatContact> c;
  for (const auto& r : rows) c.push_back({kStart + r.minute * M, r.band, r.mode, 2});
  return c;
}

TEST(Statistics, EveryFigureOfTheFixture) {
  aids::OperatingLimit ss;  // 24 hours of time on, 30 minutes without a contact is time off
  const aids::Statistics s = aids::log_statistics(fixture(), ss, kStart + 175 * M);
  EXPECT_EQ(s.contacts, 11);
  EXPECT_EQ(s.points, 22);
  ASSERT_EQ(s.hours.size(), 3u);  // 21:00, 22:00, 23:00
  EXPECT_EQ(s.hours[0].start, kStart);
  EXPECT_EQ(s.hours[0].contacts, 6);
  EXPECT_EQ(s.hours[1].contacts, 3);
  EXPECT_EQ(s.hours[2].contacts, 2);
  ASSERT_EQ(s.bands.size(), 3u);
  EXPECT_EQ(s.bands[0].name, "20");
  EXPECT_EQ(s.bands[0].contacts, 4);
  EXPECT_EQ(s.bands[1].name, "40");
  EXPECT_EQ(s.bands[1].contacts, 3);
  EXPECT_EQ(s.bands[2].name, "80");
  EXPECT_EQ(s.bands[2].contacts, 4);
  EXPECT_EQ(s.bands[2].points, 8);
  ASSERT_EQ(s.modes.size(), 2u);
  EXPECT_EQ(s.modes[0].contacts, 9);
  EXPECT_EQ(s.modes[1].name, "PH");
  EXPECT_EQ(s.modes[1].contacts, 2);
  // The best 60 minutes: 00..59 hold six.
  EXPECT_EQ(s.best_hour_contacts, 6);
  EXPECT_EQ(s.best_hour_start, kStart);
  // Gaps: 5,5,5,25,19,[45],6,2,[38],20 and 5 since the last: on 92 minutes, off 83.
  EXPECT_EQ(s.time_on, 92 * M);
  EXPECT_EQ(s.time_off, 83 * M);
  EXPECT_EQ(s.limit_left, 24 * 3600 - 92 * M);
  EXPECT_FALSE(s.near_limit);
  EXPECT_FALSE(s.over_limit);
}

TEST(Statistics, TheLimitsOfBothContests) {
  // A contact every 20 minutes for 24 hours and 10 minutes: every stretch is time on.
  std::vector<aids::StatContact> steady;
  for (int m = 0; m <= 24 * 60 + 10; m += 20) steady.push_back({kStart + m * M, "20", "CW", 2});
  aids::OperatingLimit ss;
  const struct {
    const char* name;
    std::int64_t now_minute;
    bool near, over;
  } cases[] = {
      {"23:00", 23 * 60, false, false},
      {"23:30", 23 * 60 + 30, true, false},
      {"24:00", 24 * 60, true, false},
      {"24:10", 24 * 60 + 10, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<aids::StatContact> upto;
    for (const auto& x : steady) {
      if (x.time <= kStart + c.now_minute * M) upto.push_back(x);
    }
    const aids::Statistics s = aids::log_statistics(upto, ss, kStart + c.now_minute * M);
    EXPECT_EQ(s.time_on, c.now_minute * M);
    EXPECT_EQ(s.near_limit, c.near);
    EXPECT_EQ(s.over_limit, c.over);
  }
  // Field Day (set up before the start): 24 hours from the first contact, pauses included.
  aids::OperatingLimit fd;
  fd.consecutive = true;
  const aids::Statistics f = aids::log_statistics(fixture(), fd, kStart + 200 * M);
  EXPECT_EQ(f.time_on, 200 * M);
  EXPECT_EQ(f.time_off, 83 * M);
  EXPECT_EQ(f.limit_left, 24 * 3600 - 200 * M);
}

TEST(Statistics, Bars) {
  const struct {
    int count, most, width;
    std::string bar;
  } cases[] = {
      {0, 10, 20, ""},
      {10, 10, 20, std::string(20, '\xdb')},
      {5, 10, 20, std::string(10, '\xdb')},
      {1, 40, 20, "\xdd"},                         // half a cell
      {1, 100, 20, ""},                            // less than half a cell
      {3, 4, 6, std::string(4, '\xdb') + "\xdd"},  // 4.5 cells
      {3, 4, 5, std::string(4, '\xdb')},           // 3.75 cells round to 4
      {7, 0, 5, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(aids::stat_bar(c.count, c.most, c.width), c.bar)
        << c.count << "/" << c.most << " in " << c.width;
  }
}

}  // namespace

namespace {

TEST(Rates, WhenTheFiguresChangeNext) {
  const struct {
    const char* name;
    std::vector<std::int64_t> times;
    std::int64_t now;
    std::int64_t next;  // seconds
  } cases[] = {
      {"none", {}, kStart, -1},
      // One contact: no rate; it leaves the last hour 60 minutes after its time.
      {"one", minutes({0}), kStart + 10 * M, 50 * M},
      // Two at minutes 0 and 20, now 30: 4 an hour until two over the span rounds to 3, at a
      // span of 2058 seconds (258 from now), sooner than minute 60 when the first leaves.
      {"two", minutes({0, 20}), kStart + 30 * M, 258},
      // Ten in ten minutes, now 10: 60 an hour; 59 once ten over the span is below 59.5, at a
      // span of 606 seconds.
      {"ten", minutes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), kStart + 10 * M, 6},
      // Stamped at the clock: the rate appears a second later.
      {"no time", {kStart, kStart}, kStart, 1},
      // A contact ahead of the clock enters the last hour at its time.
      {"ahead", {kStart + 90}, kStart, 90},
      // Long past: nothing changes any more.
      {"long past", minutes({0, 1}), kStart + 100 * 3600, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int64_t next = aids::rates_next_change(c.times, c.now);
    EXPECT_EQ(next, c.next);
    if (next > 0) {
      // The figures are the same just before and differ at that moment.
      const aids::Rates before = aids::log_rates(c.times, c.now + next - 1);
      const aids::Rates now = aids::log_rates(c.times, c.now);
      const aids::Rates after = aids::log_rates(c.times, c.now + next);
      EXPECT_EQ(before.last_ten_per_hour, now.last_ten_per_hour);
      EXPECT_EQ(before.last_hour, now.last_hour);
      EXPECT_TRUE(after.last_ten_per_hour != now.last_ten_per_hour ||
                  after.last_hour != now.last_hour);
    }
  }
}

TEST(Rates, StoredTimeTexts) {
  const struct {
    const char* text;
    std::int64_t seconds;
  } cases[] = {
      {"Thu Jan 01 00:00:00 1970", 0},
      {"Sat Nov 05 21:00:00 1994", 784069200},
      {"Sat Jun 27 18:00:00 2026\n", 1782583200},
      {"Tue Feb 29 12:30:15 2028", 1835440215},  // a leap day
      {"Mon Mar 01 00:00:00 2100", 4107542400},  // 2100 is no leap year
      {"Sat Nov 05 21:00:00 199", -1},           // too short
      {"Sat Xyz 05 21:00:00 1994", -1},          // no month
      {"Sat Nov  5 21:00:00 1994", -1},          // the day padded with a blank
      {"Sat Nov 31 21:00:00 1994", -1},          // no such day
      {"Sat Feb 29 21:00:00 2027", -1},
      {"Sat Nov 05 24:00:00 1994", -1},
      {"Sat Nov 05 21:60:00 1994", -1},
      {"Sat Nov 05 21-00-00 1994", -1},
      {"                         ", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(aids::stamp_seconds(c.text, std::string(c.text).size()), c.seconds) << c.text;
  }
  EXPECT_EQ(aids::stamp_seconds(nullptr, 0), -1);
  // The length bounds the read: a text cut short is not a time.
  EXPECT_EQ(aids::stamp_seconds("Sat Nov 05 21:00:00 1994", 20), -1);
}

}  // namespace

namespace {

TEST(Statistics, HoursOfTimesFarApartListOnlyThoseWithContacts) {
  const std::int64_t decade = 10LL * 365 * 86400;
  const struct {
    const char* name;
    std::vector<std::int64_t> times;
    std::vector<std::pair<std::int64_t, int>> hours;  // start, contacts
  } cases[] = {
      {"two hours",
       {kStart, kStart + 2 * 3600 + 5},
       {{kStart, 1}, {kStart + 3600, 0}, {kStart + 7200, 1}}},
      {"a decade", {kStart, kStart + 60, kStart + decade}, {{kStart, 2}, {kStart + decade, 1}}},
      {"a damaged year", {kStart, 253402300799}, {{kStart, 1}, {253402297200, 1}}},
  };
  aids::OperatingLimit limit;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<aids::StatContact> contacts;
    for (std::int64_t t : c.times) contacts.push_back({t, "20", "CW", 2});
    const aids::Statistics s = aids::log_statistics(contacts, limit, kStart);
    std::vector<std::pair<std::int64_t, int>> hours;
    for (const aids::HourCount& h : s.hours) hours.emplace_back(h.start, h.contacts);
    EXPECT_EQ(hours, c.hours);
  }
}

}  // namespace
