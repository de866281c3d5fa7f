// The payload form of a shared contact and the topic names: building them, and the strict
// checks of what arrives (limits, version, field order, widths and characters, the group's
// call and the sending station).
#include "net/contact_text.h"

#include <cstring>

namespace net {

const char* const contact_field_names[kContactFields] = {"call", "sect", "time", "day",  "exch",
                                                         "freq", "band", "oper", "mark", "mode"};
const int contact_field_widths[kContactFields] = {12, 25, 25, 25, 3, 8, 6, 12, 3, 2};

namespace {

constexpr std::string_view kTopicRoot = "pellow/fd/";
constexpr std::string_view kVersionLine = "PFD 1";
constexpr int kTimeField = 2;
constexpr int kDayField = 3;
constexpr int kCallField = 0;
constexpr int kBandField = 6;
constexpr int kModeField = 9;  // the last line, left out where the contact keeps no mode

bool printable(char c) {
  return c >= 0x20 && c <= 0x7E;
}
bool call_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/';
}

// The value without trailing blanks (and, for the time stamp, its line end).
std::string_view trimmed(std::string_view v) {
  while (!v.empty() && (v.back() == ' ' || v.back() == '\n' || v.back() == '\0'))
    v.remove_suffix(1);
  return v;
}

// The target needs width + 1 bytes: "20" at width 6 becomes "20", four blanks and the zero.
void put_padded(char* to, int width, std::string_view value) {
  int i = 0;
  for (; i < width && i < static_cast<int>(value.size()); ++i) to[i] = value[i];
  for (; i < width; ++i) to[i] = ' ';
  to[width] = '\0';
}

// Splits "a/b/c" into levels; false when there are more than `max` of them.
bool split_levels(std::string_view topic, std::string_view* levels, int max, int* count) {
  int n = 0;
  for (;;) {
    const std::size_t slash = topic.find('/');
    // Tested before storing, so a sixth level ends the split instead of writing past a five-entry
    // array. Empty levels count too: "a//b" gives three.
    if (n == max) return false;
    levels[n++] = topic.substr(0, slash);
    if (slash == std::string_view::npos) break;
    topic.remove_prefix(slash + 1);
  }
  *count = n;
  return true;
}

bool key_level_valid(std::string_view key) {
  if (key.size() != kTimeChars) return false;
  for (char c : key)
    if (!printable(c) || c == ' ' || c == '/' || c == '+' || c == '#') return false;
  return true;
}

// Checks one field's value by its number; false when it cannot be a value of that field.
bool value_valid(int field, std::string_view v) {
  if (static_cast<int>(v.size()) > contact_field_widths[field]) return false;
  for (char c : v)
    if (!printable(c)) return false;
  if (!v.empty() && v.back() == ' ') return false;  // trailing blanks are never sent
  switch (field) {
    case kCallField:
      if (v.empty()) return false;
      for (char c : v)
        if (!call_char(c)) return false;
      return true;
    case kTimeField:
      return v.size() == kTimeChars;
    case kDayField:
      if (v.size() != 25) return false;
      for (char c : v)
        if (c != '0' && c != '1') return false;
      return true;
    case kBandField:
      return !v.empty();
    case kModeField:
      return v == "CW" || v == "PH" || v == "DG";
    default:
      return true;
  }
}

}  // namespace

char* contact_field(NetContact& c, int i) {
  char* const fields[kContactFields] = {c.call,      c.section, c.date_time, c.day_key, c.exchange,
                                        c.frequency, c.band,    c.operator_, c.on_off,  c.mode};
  return i >= 0 && i < kContactFields ? fields[i] : nullptr;
}

const char* contact_field(const NetContact& c, int i) {
  return contact_field(const_cast<NetContact&>(c), i);
}

std::string topic_call(std::string_view call) {
  std::string out;
  // Blanks inside the call are dropped as well, and a '/' left in place would start another topic
  // level.
  for (char c : trimmed(call))
    if (c != ' ') out += c == '/' ? '_' : c;
  return out;
}

std::string topic_key(std::string_view date_time) {
  std::string out;
  for (char c : trimmed(date_time)) out += c == ' ' ? '_' : c;
  return out;
}

std::string contact_topic(std::string_view call, std::string_view station,
                          std::string_view date_time) {
  std::string t(kTopicRoot);
  t += topic_call(call);
  t += '/';
  t += station;
  t += '/';
  t += topic_key(date_time);
  return t;
}

std::string group_subscription(std::string_view call) {
  return std::string(kTopicRoot) + topic_call(call) + "/+/+";
}

bool station_name_valid(std::string_view name) {
  if (name.empty() || name.size() > kStationChars) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

std::string contact_payload(const NetContact& c) {
  std::string p(kVersionLine);
  p += '\n';
  for (int i = 0; i < kContactFields; ++i) {
    if (i == kModeField && trimmed(contact_field(c, i)).empty()) break;
    p += contact_field_names[i];
    p += '=';
    p += trimmed(contact_field(c, i));
    p += '\n';
  }
  return p;
}

Refusal parse_message(std::string_view topic, std::string_view payload, std::string_view own_call,
                      std::string_view own_station, ParsedMessage* out) {
  if (topic.size() > kMaxTopicBytes || payload.size() > kMaxPayloadBytes) return Refusal::too_long;
  std::string_view levels[5];
  int n = 0;
  if (!split_levels(topic, levels, 5, &n) || n != 5 || levels[0] != "pellow" || levels[1] != "fd")
    return Refusal::bad_topic;
  if (levels[2] != topic_call(own_call)) return Refusal::other_call;
  if (!station_name_valid(levels[3]) || !key_level_valid(levels[4])) return Refusal::bad_topic;
  ParsedMessage m;
  m.station = levels[3];
  m.key = levels[4];
  if (levels[3] == own_station) {
    out->station = m.station;  // the caller may clear a message its own log no longer holds
    out->key = m.key;
    return Refusal::own_station;
  }
  if (payload.empty()) {
    m.clear = true;
    *out = std::move(m);
    return Refusal::none;
  }

  std::string_view rest = payload;
  auto next_line = [&rest](std::string_view* line) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) return false;  // every line ends with LF
    *line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return true;
  };
  std::string_view line;
  if (!next_line(&line) || line != kVersionLine) return Refusal::bad_version;
  for (int i = 0; i < kContactFields; ++i) {
    if (i == kModeField && rest.empty()) {  // sent without a mode class
      put_padded(contact_field(m.contact, i), contact_field_widths[i], "");
      break;
    }
    if (!next_line(&line)) return Refusal::bad_field;
    const std::string_view name = contact_field_names[i];
    if (line.size() <= name.size() || line.substr(0, name.size()) != name ||
        line[name.size()] != '=')
      return Refusal::bad_field;
    const std::string_view value = line.substr(name.size() + 1);
    if (!value_valid(i, value)) return Refusal::bad_field;
    put_padded(contact_field(m.contact, i), contact_field_widths[i], value);
  }
  if (!rest.empty()) return Refusal::bad_field;
  // The log stores the time stamp with its line end in place of the 25th character.
  m.contact.date_time[kTimeChars] = '\n';
  if (topic_key(m.contact.date_time) != m.key) return Refusal::key_differs;
  put_padded(m.contact.station, kStationChars, m.station);
  *out = std::move(m);
  return Refusal::none;
}

}  // namespace net
