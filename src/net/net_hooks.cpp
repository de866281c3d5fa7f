// The network part as Pellow-FD sees it: start-up with the log, publishing what the own log
// acknowledged, the group's duplicate rule, the idle work over the link's queue and the group
// line of the title row.
#include "net/net_hooks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/group_log.h"
#include "net/net_settings.h"
#include "net/station_link.h"
#include "platform/console.h"
#include "screen/video.h"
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
long refused[kRefusalKinds] = {};
long dropped_total = 0;
bool retained_window = false;  // since a connection, until it has settled
bool shown_connected = false;
long shown_total = -1;
bool exit_registered = false;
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
  link_publish(contact_topic(own_call, net_settings.station, c.date_time), contact_payload(c));
}

void publish_clear(const char* date_time) {
  link_publish(contact_topic(own_call, net_settings.station, date_time), "");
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
  if (!active || !link_connected()) return;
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

int net_duplicate_check(const char* call, const char* band) {
  if (!active) return 0;
  std::string station;
  if (!group_worked(call, band, &station)) return 0;
  std::string b(band);
  while (!b.empty() && b.back() == ' ') b.pop_back();
  char text[40];
  std::snprintf(text, sizeof text, "Worked by %s on %s.", station.c_str(), b.c_str());
  text[28] = '\0';  // a message has room for 28 characters
  show_message(text, 0, 1, kMessageShow);
  return -1;
}

void net_poll() {
  if (!active) return;
  LinkNews news = link_take();
  if (news.connects > 0) {
    group_mark_unconfirmed();
    retained_window = true;
  }
  dropped_total += news.queue_overflow;
  for (const LinkMessage& m : news.messages) {
    ParsedMessage parsed;
    const Refusal why =
        m.oversize ? Refusal::too_long
                   : parse_message(m.topic, m.payload, own_call, net_settings.station, &parsed);
    if (why == Refusal::own_station) {
      // The broker sends this station's own messages back: passed over unseen.
      if (m.payload.empty() || own_has(parsed.key)) continue;
      // A contact under this station's name that its log does not hold: dropped and counted.
      // In the retained state sent on connecting (marked retained by the broker, or within
      // the first moments of a connection) it is a contact erased while this station was
      // away, and the broker's copy is cleared now (a live one comes from another computer
      // given the same name, and is only dropped).
      if (m.retained || retained_window) publish_clear(parsed.key.c_str());
    }
    if (why != Refusal::none) {
      ++refused[static_cast<int>(why)];
      ++dropped_total;
      continue;
    }
    ++received;
    group_apply(parsed);
  }
  if (news.settled) {
    group_sweep_unconfirmed();
    retained_window = false;
  }
  net_draw_status();
}

void net_draw_status() {
  if (!active) return;
  const bool connected = link_connected();
  const long total = net_group_total();
  if (connected == shown_connected && total == shown_total) return;
  shown_connected = connected;
  shown_total = total;
  char text[kStatusCells + 1];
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

long net_refused(Refusal why) {
  const int i = static_cast<int>(why);
  return i >= 0 && i < kRefusalKinds ? refused[i] : 0;
}

}  // namespace net
