// Rates and statistics from the contacts' times.
#include "aids/rates.h"

#include <algorithm>

namespace aids {

namespace {

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kMostHours = 31 * 24;  // the longest run of clock hours listed whole

NamedCount& named(std::vector<NamedCount>& list, const std::string& name) {
  for (NamedCount& n : list) {
    if (n.name == name) return n;
  }
  list.push_back(NamedCount{name, 0, 0});
  return list.back();
}

// The rate of n contacts over `span` seconds, rounded (span > 0).
std::int64_t per_hour(std::int64_t n, std::int64_t span) {
  return (n * kHour + span / 2) / span;
}

std::int64_t floor_hour(std::int64_t t) {
  return t >= 0 ? t / kHour * kHour : -((-t + kHour - 1) / kHour) * kHour;
}

}  // namespace

Rates log_rates(std::vector<std::int64_t> times, std::int64_t now) {
  Rates r;
  std::sort(times.begin(), times.end());
  for (std::int64_t t : times) {
    if (t > now - kHour && t <= now) ++r.last_hour;
  }
  if (times.size() < 2) return r;
  const std::size_t n = std::min<std::size_t>(10, times.size());
  const std::int64_t span = now - times[times.size() - n];
  if (span <= 0) return r;
  r.last_ten_per_hour = static_cast<int>(per_hour(static_cast<std::int64_t>(n), span));
  return r;
}

std::int64_t rates_next_change(std::vector<std::int64_t> times, std::int64_t now) {
  std::sort(times.begin(), times.end());
  std::int64_t next = -1;
  auto sooner = [&next](std::int64_t wait) {
    if (wait > 0 && (next < 0 || wait < next)) next = wait;
  };
  // The last 60 minutes: a contact leaves them an hour after its time, one stamped ahead of
  // the clock enters them at its time.
  for (std::int64_t t : times) {
    if (t > now)
      sooner(t - now);
    else if (t > now - kHour)
      sooner(t + kHour - now);
  }
  if (times.size() >= 2) {
    const std::int64_t n = static_cast<std::int64_t>(std::min<std::size_t>(10, times.size()));
    const std::int64_t oldest = times[times.size() - static_cast<std::size_t>(n)];
    const std::int64_t span = now - oldest;
    if (span <= 0) {
      sooner(1 - span);  // the rate appears once a second has passed
    } else if (const std::int64_t rate = per_hour(n, span); rate > 0) {
      // The rate falls as the span grows; the first span that gives less, by bisection.
      std::int64_t lo = span, hi = 2 * n * kHour + 1;
      while (hi - lo > 1) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        (per_hour(n, mid) < rate ? hi : lo) = mid;
      }
      sooner(hi - span);
    }
  }
  return next;
}

std::int64_t stamp_seconds(const char* text, std::size_t length) {
  static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  if (!text || length < 24) return -1;
  auto digits = [text](int at, int count, int* out) {
    int v = 0;
    for (int i = 0; i < count; ++i) {
      const char c = text[at + i];
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    *out = v;
    return true;
  };
  int month = -1;
  for (int m = 0; m < 12; ++m) {
    if (text[4] == kMonths[3 * m] && text[5] == kMonths[3 * m + 1] && text[6] == kMonths[3 * m + 2])
      month = m + 1;
  }
  int day = 0, hour = 0, minute = 0, second = 0, year = 0;
  if (month < 0 || text[3] != ' ' || text[7] != ' ' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':' || text[19] != ' ' || !digits(8, 2, &day) || !digits(11, 2, &hour) ||
      !digits(14, 2, &minute) || !digits(17, 2, &second) || !digits(20, 4, &year))
    return -1;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int month_days = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  if (day < 1 || day > month_days || hour > 23 || minute > 59 || second > 60) return -1;
  // Days since 1970-01-01 of a civil date (the proleptic Gregorian calendar).
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = y / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
  return days * 86400 + hour * kHour + minute * 60 + second;
}

Statistics log_statistics(std::vector<StatContact> contacts, const OperatingLimit& limit,
                          std::int64_t now) {
  Statistics s;
  std::stable_sort(contacts.begin(), contacts.end(),
                   [](const StatContact& a, const StatContact& b) { return a.time < b.time; });
  s.contacts = static_cast<int>(contacts.size());
  for (const StatContact& c : contacts) {
    s.points += c.points;
    NamedCount& b = named(s.bands, c.band);
    ++b.contacts;
    b.points += c.points;
    NamedCount& m = named(s.modes, c.mode);
    ++m.contacts;
    m.points += c.points;
  }
  if (contacts.empty()) {
    s.limit_left = limit.allowed_seconds;
    return s;
  }
  const std::int64_t first_hour = floor_hour(contacts.front().time);
  const std::int64_t last_hour = floor_hour(contacts.back().time);
  if ((last_hour - first_hour) / kHour < kMostHours) {
    for (std::int64_t h = first_hour; h <= last_hour; h += kHour) s.hours.push_back({h, 0});
    for (const StatContact& c : contacts)
      ++s.hours[static_cast<std::size_t>((floor_hour(c.time) - first_hour) / kHour)].contacts;
  } else {
    // Times far apart (a clock set wrong, a damaged stamp): only the hours that have contacts.
    for (const StatContact& c : contacts) {
      const std::int64_t h = floor_hour(c.time);
      if (s.hours.empty() || s.hours.back().start != h) s.hours.push_back({h, 0});
      ++s.hours.back().contacts;
    }
  }
  // The best 60 minutes: the most contacts in [t, t + 60 min) for t the time of a contact.
  std::size_t j = 0;
  for (std::size_t i = 0; i < contacts.size(); ++i) {
    if (j < i) j = i;
    while (j < contacts.size() && contacts[j].time < contacts[i].time + kHour) ++j;
    const int n = static_cast<int>(j - i);
    if (n > s.best_hour_contacts) {
      s.best_hour_contacts = n;
      s.best_hour_start = contacts[i].time;
    }
  }
  const std::int64_t end = std::max(now, contacts.back().time);
  if (limit.consecutive) {
    s.time_on = end - contacts.front().time;
    for (std::size_t i = 1; i < contacts.size(); ++i) {
      const std::int64_t gap = contacts[i].time - contacts[i - 1].time;
      if (gap >= limit.off_seconds) s.time_off += gap;
    }
  } else {
    // Time on: every stretch between two contacts shorter than the off time, and the time since
    // the last contact while it is shorter too; the longer stretches are time off.
    for (std::size_t i = 1; i < contacts.size(); ++i) {
      const std::int64_t gap = contacts[i].time - contacts[i - 1].time;
      (gap >= limit.off_seconds ? s.time_off : s.time_on) += gap;
    }
    const std::int64_t since = end - contacts.back().time;
    (since >= limit.off_seconds ? s.time_off : s.time_on) += since;
  }
  s.limit_left = std::max<std::int64_t>(0, limit.allowed_seconds - s.time_on);
  s.near_limit = s.time_on >= limit.warn_seconds;
  s.over_limit = s.time_on > limit.allowed_seconds;
  return s;
}

std::string stat_bar(int count, int most, int width) {
  if (count <= 0 || most <= 0 || width <= 0) return {};
  const long long halves = (2LL * width * count + most / 2) / most;
  std::string bar(static_cast<std::size_t>(std::min<long long>(halves / 2, width)),
                  static_cast<char>(219));
  if (halves % 2 && static_cast<int>(bar.size()) < width) bar += static_cast<char>(221);
  return bar;
}

}  // namespace aids
