// The network part as Pellow-FD sees it: start-up with the log, publishing what the own log
// acknowledged, the group's duplicate rule, the idle work over the link's queue and the group
// line of the title row.
#include "net/net_hooks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

#include "net/group_log.h"
#include "net/net_settings.h"
#include "net/station_link.h"
#include "platform/console.h"
#include "platform/pcfile.h"
#include "screen/video.h"
#include "screen/window.h"
#include "shell/message.h"

namespace net {

namespace {

constexpr int kRefusalKinds = 8;
constexpr int kTitleRow = 0;
constexpr int kTextAttr = 0x07;
constexpr int kOnAttr = 0x0A;   // light green: connected
constexpr int kOffAttr = 0x0C;  // light red: not connected

bool started = false;  // net_start ran with a usable record table
bool active = false;   // the network is on for this run
std::string own_call;  // the contest call without the title line's spacing
long received = 0;
long put_right = 0;
long refused[kRefusalKinds] = {};
long dropped_total = 0;
bool shown_connected = false;
long shown_total = -1;
LinkProblem shown_problem = LinkProblem::none;
bool exit_registered = false;
std::string let_through;  // the key and the contact of the last group duplicate refused

// What this station published and the broker has not yet sent back, by time-stamp key: the
// echo of an older message is not a foreign write.
std::map<std::string, std::deque<std::string>> on_the_way;

void publish(const std::string& key, const std::string& payload) {
  if (!link_connected()) return;
  std::deque<std::string>& sent = on_the_way[key];
  if (sent.size() < 16) sent.push_back(payload);
  link_publish(contact_topic(own_call, net_settings.station, key), payload);
}

KeyFile* own_log = nullptr;  // the station's log
bool own_loaded = false;     // its contacts are held in memory (while the link runs)

// The link sends every own contact at each connection, so they are held in memory while it
// runs, and only then: a log of any size costs nothing while the network is off. Loading them
// walks the log; the operator's contact stays current.
void hold_own_contacts(bool wanted) {
  if (wanted == own_loaded) return;
  if (wanted && own_log) {
    KfPosition kept;
    kf_save_position(own_log, &kept);
    own_load(own_log);
    kf_restore_position(own_log, kept);
  } else {
    own_clear();
  }
  own_loaded = wanted && own_log;
}

void publish_contact(const NetContact& c) {
  publish(topic_key(c.date_time), contact_payload(c));
}

void publish_clear(const char* date_time) {
  publish(topic_key(date_time), "");
}

// Times each own topic was written right since the connection: a client that keeps writing
// it (a second station of this name that slipped past the name check) is not answered for
// ever, the two would pass the broker's copy back and forth.
std::map<std::string, int> put_right_times;
constexpr int kPutRightLimit = 3;

// A message under this station's own name: true when the broker held something the own log
// does not have (another client wrote it, or it is left from an erase while away), which is
// then written over at once with what the log holds (and counted), a few times at most.
bool put_right_own(const std::string& key, const std::string& payload) {
  auto sent = on_the_way.find(key);
  if (sent != on_the_way.end()) {
    std::deque<std::string>& q = sent->second;
    for (std::size_t i = 0; i < q.size(); ++i)
      if (q[i] == payload) {
        q.erase(q.begin(), q.begin() + static_cast<long>(i) + 1);
        if (q.empty()) on_the_way.erase(sent);
        return false;  // the echo of what this station sent
      }
  }
  NetContact own{};
  const bool have = own_get(key, &own);
  if (have ? contact_payload(own) == payload : payload.empty()) return false;
  if (++put_right_times[key] > kPutRightLimit) return true;
  ++put_right;
  if (have)
    publish_contact(own);
  else
    publish(key, "");
  return true;
}

// The title row's word for why the station is off the network.
const char* problem_text(LinkProblem p) {
  switch (p) {
    case LinkProblem::refused:
      return "login refused";
    case LinkProblem::tls:
      return "TLS failed";
    case LinkProblem::unreachable:
      return "unreachable";
    case LinkProblem::name_in_use:
      return "name in use";
    case LinkProblem::write_denied:
      return "not allowed";
    case LinkProblem::none:
      break;
  }
  return nullptr;
}

// The box of a group duplicate: the station and band, and the key that logs it all the same.
// Waiting for a key, that key closes it and lets the contact through at once (true).
bool group_duplicate_box(const char* text, const char* key_name) {
  const int key_code = std::strcmp(key_name, "F4") == 0 ? KEY_F4 : KEY_F3;
  pc_beep(700, 100);
  Window* w = win_create(25, 10, 5, 30);
  if (!w) return false;
  win_set_color(w, kSlotAll, 1, 7, 8);
  const bool wait_key = message_time == 5;
  if (wait_key) win_set_title(w, " Press any key ");
  win_show(w);
  if (wait_key) win_paint_attr(w, 7, 0, 15, 0x1C);
  char again[32];
  std::snprintf(again, sizeof again, "%s again: %s anyway.", key_name,
                key_code == KEY_F4 ? "change it" : "log it");
  const char* lines[2] = {text, again};
  for (int i = 0; i < 2; ++i) {
    win_goto(w, static_cast<int>(29 - std::strlen(lines[i])) / 2, 1 + i);
    for (const char* p = lines[i]; *p; ++p) win_putc(w, static_cast<unsigned char>(*p));
  }
  cursor_goto(0, 26);
  bool through = false;
  if (wait_key)
    through = get_key() == key_code;
  else
    pc_delay_ms(message_time * 500);
  win_close(w);
  return through;
}

void put_status(const char* text, int col, int attr) {
  for (; *text && col < kStatusColumn + kStatusCells; ++text, ++col)
    vid_put_cell(video_segment, kTitleRow * 160 + col * 2,
                 static_cast<std::uint16_t>(static_cast<unsigned char>(*text) | (attr << 8)));
}

void at_exit() {
  net_shutdown();
}

}  // namespace

void net_start(const FieldDesc* record_table, KeyFile* log, const char* call) {
  own_call.clear();
  for (const char* p = call; p && *p; ++p)
    if (*p != ' ') own_call += *p;
  std::string problem;
  settings_read(kSettingsFile, &net_settings, &problem);
  std::string switch_problem;
  if (!settings_from_switches(&net_settings, &switch_problem)) {
    show_message(switch_problem.c_str(), kMessageError, 1, kMessageShow);
    net_settings.enabled = false;
  } else if (!problem.empty()) {
    show_message("NET.FD damaged: see Options.", kMessageError, 1, kMessageShow);
  }
  started = group_tables_from(record_table);
  if (!started) return;
  own_log = log;
  hold_own_contacts(false);
  if (!exit_registered) {
    std::atexit(at_exit);
    exit_registered = true;
  }
  pc_set_idle_work(net_poll);
  net_apply_settings();
}

void net_apply_settings() {
  link_stop();
  active = false;
  if (!started || !net_settings.enabled || !link_available() || own_call.empty()) {
    hold_own_contacts(false);
    shown_total = -1;
    put_status("                    ", kStatusColumn, kTextAttr);
    return;
  }
  if (group_open() != 0) {
    hold_own_contacts(false);
    show_message("ERROR: FIELDNET.DAT", kMessageError, 1, kMessageShow);
    return;
  }
  LinkConfig config;
  config.host = net_settings.host;
  config.port = net_settings.port;
  config.user = net_settings.user;
  config.password = net_settings.password;
  config.ca_file = net_settings.ca_file;
  config.call = topic_call(own_call);
  config.station = net_settings.station;
  std::string problem;
  hold_own_contacts(true);
  active = link_start(config, &problem);
  if (!active) hold_own_contacts(false);
  config.password.assign(config.password.size(), '\0');
  shown_total = -1;
  net_draw_status();
}

void net_forget_own_name() {
  if (!active) return;
  // Not yet on the network: nothing was sent under the old name, and nothing is to be.
  if (!link_connected()) {
    link_stop(false);
    return;
  }
  for (const NetContact& c : own_snapshot()) publish_clear(c.date_time);
}

void net_shutdown() {
  link_stop();
  active = false;
  group_close();
}

bool net_active() {
  return active;
}

void net_contact_added(const FieldDesc* record_table) {
  if (!started) return;
  const NetContact c = own_from_table(record_table);
  if (own_loaded) own_store(c);
  if (active) publish_contact(c);
  net_draw_status();
}

void net_contact_changed(const char* old_date_time, const FieldDesc* record_table) {
  if (!started) return;
  const NetContact c = own_from_table(record_table);
  if (old_date_time && topic_key(old_date_time) != topic_key(c.date_time)) {
    if (own_loaded) own_drop(old_date_time);
    if (active) publish_clear(old_date_time);
  }
  if (own_loaded) own_store(c);
  if (active) publish_contact(c);
}

void net_contact_erased(const char* date_time) {
  if (!started) return;
  own_drop(date_time);
  if (active) publish_clear(date_time);
  net_draw_status();
}

void net_log_cleared() {
  if (!started) return;
  for (const NetContact& c : own_snapshot())
    if (active) publish_clear(c.date_time);
  own_clear();
  net_draw_status();
}

std::string (*group_rule_band)(const NetContact& c) = nullptr;

int net_duplicate_check(const char* call, const char* band, const char* key_name,
                        const std::string& typed) {
  if (!active) return 0;
  std::string station;
  if (!group_worked(call, band, group_rule_band, &station)) {
    let_through.clear();
    return 0;
  }
  // The same key again with the contact as it was refused: the operator knows better.
  const std::string attempt = std::string(key_name) + "|" + typed;
  if (attempt == let_through) {
    let_through.clear();
    return 0;
  }
  std::string b(band);
  while (!b.empty() && b.back() == ' ') b.pop_back();
  char text[40];
  std::snprintf(text, sizeof text, "Worked by %s on %s.", station.c_str(), b.c_str());
  text[28] = '\0';  // a message has room for 28 characters
  if (group_duplicate_box(text, key_name)) {
    let_through.clear();
    return 0;
  }
  let_through = attempt;
  return -1;
}

void net_form_cleared() {
  let_through.clear();
}

bool net_rebuild_group() {
  if (!active || !link_connected()) return false;
  if (group_empty() != 0) {
    show_message("ERROR: FIELDNET.DAT", kMessageError, 1, kMessageShow);
    return false;
  }
  if (!link_refill()) return false;
  shown_total = -1;
  net_draw_status();
  return true;
}

void net_poll() {
  if (!active) return;
  LinkNews news = link_take();
  if (news.connects > 0) {
    group_mark_unconfirmed();
    on_the_way.clear();  // the link has just sent the whole log again
    put_right_times.clear();
  }
  if (news.name_in_use) {
    char text[40];
    std::snprintf(text, sizeof text, "Station name %s is in use.", net_settings.station.c_str());
    if (std::strlen(text) > 28)
      std::snprintf(text, sizeof text, "Station %s is in use.", net_settings.station.c_str());
    show_message(text, kMessageError, 1, kMessageShow);
  }
  if (news.write_refused)
    show_message("Broker: user is not station", kMessageError, 1, kMessageShow);
  dropped_total += news.queue_overflow;
  for (const LinkMessage& m : news.messages) {
    ParsedMessage parsed;
    const Refusal why =
        m.oversize ? Refusal::too_long
                   : parse_message(m.topic, m.payload, own_call, net_settings.station, &parsed);
    if (why == Refusal::own_station) {
      // The broker sends this station's own messages back: passed over unseen. What differs
      // from the own log is written over at once, dropped and counted.
      if (!put_right_own(parsed.key, m.payload)) continue;
    }
    if (why != Refusal::none) {
      ++refused[static_cast<int>(why)];
      ++dropped_total;
      continue;
    }
    ++received;
    group_apply(parsed);
  }
  if (news.settled) group_sweep_unconfirmed();
  net_draw_status();
}

void net_draw_status() {
  if (!active) return;
  const LinkProblem problem = link_problem();
  const bool connected = link_connected() && problem != LinkProblem::write_denied;
  const long total = net_group_total();
  if (connected == shown_connected && total == shown_total && problem == shown_problem) return;
  shown_connected = connected;
  shown_total = total;
  shown_problem = problem;
  char text[kStatusCells + 1];
  // Off the network for a known reason: the reason stands where the group's count stood.
  if (const char* why = connected ? nullptr : problem_text(problem))
    std::snprintf(text, sizeof text, "%-14sNet:", why);
  else
    std::snprintf(text, sizeof text, "Group:%6ld  Net:", total);
  put_status(text, kStatusColumn, kTextAttr);
  const int col = kStatusColumn + static_cast<int>(std::strlen(text));
  put_status(connected ? "on " : "-- ", col, connected ? kOnAttr : kOffAttr);
}

long net_received_count() {
  return received;
}

long net_dropped_count() {
  return dropped_total;
}

long net_group_total() {
  return own_count() + group_count();
}

long net_put_right_count() {
  return put_right;
}

long net_refused(Refusal why) {
  const int i = static_cast<int>(why);
  return i >= 0 && i < kRefusalKinds ? refused[i] : 0;
}

std::vector<NetContact> net_group_contacts() {
  if (group_is_open()) return group_contacts();
  // Opened for the reading only: a missing file is not made, a planted link not followed.
  if (!started || !pc_file_can_open(kGroupFile) || pc_file_is_link(kGroupFile)) return {};
  if (group_open() != 0) return {};
  std::vector<NetContact> all = group_contacts();
  group_close();
  return all;
}

std::string net_station_name() {
  return net_settings.station.empty() ? default_station_name() : net_settings.station;
}

const LogListener log_listener = {
    .start = net_start,
    .added = net_contact_added,
    .changed = net_contact_changed,
    .erased = net_contact_erased,
    .cleared = net_log_cleared,
    .vet = net_duplicate_check,
    .form_cleared = net_form_cleared,
};

}  // namespace net
