// Rates and statistics from the contacts' times.
#include "aids/rates.h"

#include <algorithm>

namespace aids {

namespace {

constexpr std::int64_t kHour = 3600;

NamedCount& named(std::vector<NamedCount>& list, const std::string& name) {
  for (NamedCount& n : list) {
    if (n.name == name) return n;
  }
  list.push_back(NamedCount{name, 0, 0});
  return list.back();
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
  r.last_ten_per_hour = static_cast<int>((static_cast<std::int64_t>(n) * kHour + span / 2) / span);
  return r;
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
  for (std::int64_t h = first_hour; h <= last_hour; h += kHour) s.hours.push_back({h, 0});
  for (const StatContact& c : contacts)
    ++s.hours[static_cast<std::size_t>((floor_hour(c.time) - first_hour) / kHour)].contacts;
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
