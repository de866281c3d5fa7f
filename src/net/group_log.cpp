// fieldnet.dat and the station's own contacts: the field tables built from the Field Day
// record's, storing, replacing and erasing arrived contacts, the duplicate lookup by call and
// band, the sweep of contacts erased while away, and the in-memory copy of the own log.
#include "net/group_log.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace net {

// Keeps the contacts heard from other stations in a keyed file and the station's own contacts in a
// map. group_tables_from must succeed before group_open. The file functions share net_record and
// the file's position: find_contact leaves both on the contact it found, and the rewrite or delete
// that follows relies on this. For a new connection, group_mark_unconfirmed lists what is stored,
// group_apply strikes off what arrives, and group_sweep_unconfirmed deletes the leftovers of
// stations that were heard. The mutex covers the map, not the file or its sets.
KeyFile group_file;

namespace {

constexpr int kCallChars = 12;
constexpr int kBandChars = 6;
constexpr int kRecordBytes = 1024;  // a contact packs into about 200 bytes

FieldDesc own_fields[kContactFields + 1];  // the Field Day record over own_record
// fieldnet.dat over net_record: the record's first nine fields, the station, then the mode
// class (added after the first files were written, which therefore still read).
FieldDesc net_fields[kContactFields + 2];
constexpr int kNetModeField = kContactFields - 1;  // the mode class: last of the record's fields
NetContact own_record{};                           // variables of own_fields
NetContact net_record{};                           // variables of net_fields
std::uint8_t group_buffer[kRecordBytes];           // record work area of fieldnet.dat
bool tables_built = false;
bool open_now = false;
long stored = 0;  // contacts in fieldnet.dat

std::set<std::pair<std::string, std::string>> unconfirmed;  // (station, key) not heard again
std::set<std::string> heard;                                // stations heard since connecting

std::mutex own_mutex;                            // guards own_contacts
std::map<std::string, NetContact> own_contacts;  // by time-stamp key

std::string trimmed(const char* s) {
  std::string t = s;
  while (!t.empty() && (t.back() == ' ' || t.back() == '\n')) t.pop_back();
  return t;
}

// Positions fieldnet.dat on the contact of `station` with time-stamp key `key`; true when
// found (its fields are then in net_record).
bool find_contact(const std::string& station, const std::string& key) {
  // The stored time stamp: the key with '_' as blanks, 24 characters and the line end.
  char stamp[26];
  int i = 0;
  for (; i < kTimeChars && i < static_cast<int>(key.size()); ++i)
    stamp[i] = key[i] == '_' ? ' ' : key[i];
  for (; i < kTimeChars; ++i) stamp[i] = ' ';
  stamp[kTimeChars] = '\n';
  stamp[25] = '\0';
  // Two stations may log a contact in the same second, so the walk goes on through equal stamps
  // until the station matches or the stamp changes.
  for (int r = kf_find(&group_file, 3, stamp, 'S', KF_FIND_EXACT); r == 0;
       r = kf_step(&group_file, 3, KF_STEP_NEXT)) {
    if (kf_read(&group_file, net_fields) != 0) continue;
    if (std::strncmp(net_record.date_time, stamp, kTimeChars) != 0) break;
    if (trimmed(net_record.station) == station) return true;
  }
  return false;
}

long count_records() {
  long n = 0;
  for (int r = kf_step(&group_file, 3, KF_STEP_FIRST); r == 0;
       r = kf_step(&group_file, 3, KF_STEP_NEXT))
    ++n;
  return n;
}

void copy_field(char* to, const void* from, int width) {
  const char* s = static_cast<const char*>(from);
  int i = 0;
  for (; i < width && s[i] != '\0'; ++i) to[i] = s[i];
  for (; i < width; ++i) to[i] = ' ';
  to[width] = '\0';
}

}  // namespace

bool group_tables_from(const FieldDesc* record_table) {
  tables_built = false;
  if (!record_table) return false;
  for (int i = 0; i < kContactFields; ++i) {
    const FieldDesc& f = record_table[i];
    if (f.type != 'S' || f.length != contact_field_widths[i] + 1) return false;
    own_fields[i] = f;
    own_fields[i].address = contact_field(own_record, i);
    const int at = i == kNetModeField ? kContactFields : i;  // the station stands before it
    net_fields[at] = f;
    net_fields[at].address = contact_field(net_record, i);
  }
  if (record_table[kContactFields].type != 'E') return false;
  own_fields[kContactFields] = record_table[kContactFields];
  net_fields[kNetModeField] = {'S', 'N', 'N', sizeof net_record.station, 0, net_record.station};
  net_fields[kContactFields + 1] = record_table[kContactFields];
  tables_built = true;
  return true;
}

const FieldDesc* group_table() {
  return net_fields;
}

int group_open() {
  if (!tables_built) return KF_BAD_ARGUMENT;
  if (open_now) return 0;
  int r = kf_open(&group_file, kGroupFile, group_buffer, kRecordBytes);
  // A file in use or one that is not a record file is not replaced by a new one; its error code
  // goes back to the caller.
  if (r != 0 && !kf_in_use(&group_file) && r != KF_NOT_RECORD_FILE)
    r = kf_create(&group_file, kGroupFile, group_buffer, kRecordBytes);
  if (r != 0) return r;
  open_now = true;
  stored = count_records();
  return 0;
}

void group_close() {
  if (open_now) kf_close(&group_file);
  open_now = false;
}

bool group_is_open() {
  return open_now;
}

long group_count() {
  return stored;
}

bool group_apply(const ParsedMessage& m) {
  if (!open_now) return false;
  // Noted before the lookup, so even an unchanged repeat counts as proof that the contact still
  // exists.
  heard.insert(m.station);
  unconfirmed.erase({m.station, m.key});
  const bool found = find_contact(m.station, m.key);
  if (m.clear) {
    if (!found) return false;
    if (kf_delete(&group_file, net_fields) != 0) return false;
    --stored;
    return true;
  }
  // After a find, net_record holds the stored version, so it is saved before the new one
  // overwrites it. NetContact is made of char arrays without padding, which lets memcmp compare
  // whole records; an identical repeat returns false and writes nothing.
  const NetContact before = net_record;
  net_record = m.contact;
  if (found) {
    if (std::memcmp(&before, &net_record, sizeof net_record) == 0) return false;
    return kf_rewrite(&group_file, net_fields) == 0;
  }
  if (kf_add(&group_file, net_fields) != 0) return false;
  ++stored;
  return true;
}

bool group_worked(const char* call, const char* band, GroupRuleBand rule_band,
                  std::string* station) {
  if (!open_now) return false;
  char key[13];
  copy_field(key, call, kCallChars);
  for (int r = kf_find(&group_file, 1, key, 'S', KF_FIND_EXACT); r == 0;
       r = kf_step(&group_file, 1, KF_STEP_NEXT)) {
    if (kf_read(&group_file, net_fields) != 0) continue;
    if (std::strncmp(net_record.call, key, kCallChars) != 0) break;
    const bool same = rule_band ? rule_band(net_record) == band
                                : std::strncmp(net_record.band, band, kBandChars) == 0;
    if (same) {
      if (station) *station = trimmed(net_record.station);
      return true;
    }
  }
  return false;
}

int group_empty() {
  unconfirmed.clear();
  heard.clear();
  if (!open_now) return 0;
  // A fresh file: nothing of the old one stays, damaged records neither.
  group_close();
  std::remove(kGroupFile);
  return group_open();
}

std::vector<NetContact> group_contacts() {
  std::vector<NetContact> all;
  if (!open_now) return all;
  for (int r = kf_step(&group_file, 3, KF_STEP_FIRST); r == 0;
       r = kf_step(&group_file, 3, KF_STEP_NEXT))
    if (kf_read(&group_file, net_fields) == 0) all.push_back(net_record);
  return all;
}

void group_mark_unconfirmed() {
  unconfirmed.clear();
  heard.clear();
  for (const NetContact& c : group_contacts())
    unconfirmed.insert({trimmed(c.station), topic_key(c.date_time)});
}

int group_sweep_unconfirmed() {
  int gone = 0;
  for (const auto& [station, key] : unconfirmed) {
    // A station not heard since connecting may merely be silent, so its contacts stay. If a heard
    // station has three contacts stored and two arrive again, the third is deleted.
    if (!heard.count(station) || !find_contact(station, key)) continue;
    if (kf_delete(&group_file, net_fields) == 0) {
      --stored;
      ++gone;
    }
  }
  unconfirmed.clear();
  return gone;
}

// The lock is left to own_clear and own_store, since a std::mutex must not be locked twice by one
// thread. Another thread can therefore see the map partly filled.
void own_load(KeyFile* log) {
  own_clear();
  if (!tables_built) return;
  for (int r = kf_step(log, 3, KF_STEP_FIRST); r == 0; r = kf_step(log, 3, KF_STEP_NEXT))
    if (kf_read(log, own_fields) == 0) own_store(own_record);
}

NetContact own_from_table(const FieldDesc* record_table) {
  NetContact c{};
  // Copies from the variables the table points to, not from the file, and stops at the first entry
  // that is not text; the fields after it stay empty.
  for (int i = 0; i < kContactFields && record_table[i].type == 'S'; ++i)
    copy_field(contact_field(c, i), record_table[i].address, contact_field_widths[i]);
  return c;
}

void own_store(const NetContact& c) {
  std::lock_guard<std::mutex> lock(own_mutex);
  // A contact with the same time stamp replaces the earlier one, so a change that keeps the stamp
  // needs no own_drop first.
  own_contacts[topic_key(c.date_time)] = c;
}

void own_drop(const char* date_time) {
  std::lock_guard<std::mutex> lock(own_mutex);
  own_contacts.erase(topic_key(date_time));
}

void own_clear() {
  std::lock_guard<std::mutex> lock(own_mutex);
  own_contacts.clear();
}

bool own_has(const std::string& key) {
  std::lock_guard<std::mutex> lock(own_mutex);
  return own_contacts.count(key) != 0;
}

bool own_get(const std::string& key, NetContact* c) {
  std::lock_guard<std::mutex> lock(own_mutex);
  auto it = own_contacts.find(key);
  if (it == own_contacts.end()) return false;
  *c = it->second;
  return true;
}

long own_count() {
  std::lock_guard<std::mutex> lock(own_mutex);
  return static_cast<long>(own_contacts.size());
}

// Copies under the lock, so the caller can go through the contacts while another thread changes
// the map.
std::vector<NetContact> own_snapshot() {
  std::lock_guard<std::mutex> lock(own_mutex);
  std::vector<NetContact> all;
  all.reserve(own_contacts.size());
  for (const auto& [key, c] : own_contacts) all.push_back(c);
  return all;
}

}  // namespace net
