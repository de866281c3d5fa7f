// The group view of a Field Day station: the contacts of the other stations of its group in
// their own record file, fieldnet.dat (the Field Day record and the station that logged it),
// kept apart from the station's own log; and the station's own contacts as the group sees
// them, kept in memory so that the link can send all of them again after every connection.
#pragma once

#include <string>
#include <vector>

#include "net/contact_text.h"
#include "recfile/keyfile.h"

namespace net {

inline constexpr const char* kGroupFile = "fieldnet.dat";

extern KeyFile group_file;  // fieldnet.dat while it is open

// Builds the field tables of the own log and of fieldnet.dat from the Field Day record's
// table (the same types, keys and lengths); false when that table is not the ten fields of
// the widths the payload carries.
bool group_tables_from(const FieldDesc* record_table);
// The field table of fieldnet.dat (after group_tables_from): the record's first nine fields,
// the station, and the record's mode class.
const FieldDesc* group_table();
// Opens fieldnet.dat, creating it when missing: 0, or the engine's code.
int group_open();
// Closes fieldnet.dat when it is open.
void group_close();
bool group_is_open();
// Contacts in fieldnet.dat.
long group_count();

// Stores an arrived contact, replacing the one with the same station and time stamp, or
// erases it (a clear). True when fieldnet.dat changed.
bool group_apply(const ParsedMessage& m);
// The band of a contact of the group as a duplicate rule compares it ("20m CW").
using GroupRuleBand = std::string (*)(const NetContact& c);
// True when another station of the group logged `call` on `band` (the call compared in 12
// characters, the band as `rule_band` gives it, or when nullptr its band text in 6 characters);
// its name, without trailing blanks, in `station`.
bool group_worked(const char* call, const char* band, GroupRuleBand rule_band,
                  std::string* station);
// Makes fieldnet.dat a new, empty file (before it is filled again from the broker): 0, or
// the engine's code (the file is then closed).
int group_empty();
// Every contact of fieldnet.dat (for the tests and the benchmark).
std::vector<NetContact> group_contacts();

// After a connection: every stored contact is unconfirmed until its station sends it again.
void group_mark_unconfirmed();
// Some time after a connection: the unconfirmed contacts of the stations heard from since
// were erased while this station was away, and go. Returns how many went.
int group_sweep_unconfirmed();

// --- The station's own contacts (main thread writes, the link thread reads) ---
// Reads every contact of the own log (key 3 order) into memory; the log's position moves.
void own_load(KeyFile* log);
// The contact held in the variables of `record_table` (the Field Day record).
NetContact own_from_table(const FieldDesc* record_table);
// Keeps a contact added or changed; drops one by its time stamp.
void own_store(const NetContact& c);
void own_drop(const char* date_time);
void own_clear();
long own_count();
// True when the own log holds the contact of this time-stamp key.
bool own_has(const std::string& key);
// The own contact of this time-stamp key into `c`; false when the log holds none.
bool own_get(const std::string& key, NetContact* c);
// A copy of every own contact (the link sends them after each connection).
std::vector<NetContact> own_snapshot();

}  // namespace net
