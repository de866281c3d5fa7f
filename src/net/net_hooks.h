// What Pellow-FD calls of the network part: starting it with the log, the points where its
// own log acknowledged an add, a change or an erase, the group's duplicate check, the idle
// work that takes in what the link received, and the group line of the title row (the
// group's contacts and the mark of the connection). A station that has not turned the
// network on sees nothing of it.
#pragma once

#include <string>
#include <vector>

#include "log/log_listener.h"
#include "net/contact_text.h"
#include "recfile/keyfile.h"

namespace net {

inline constexpr int kStatusColumn = 59;  // the group line on the title row
inline constexpr int kStatusCells = 20;

// Start-up of Pellow-FD (log open, screen built): the record's field table, its log and the
// station's call as the title line shows it. Reads net.fd and the launcher's switches, keeps
// the own contacts, opens fieldnet.dat and starts the link when the network is on.
void net_start(const FieldDesc* record_table, KeyFile* log, const char* call);
// Restarts the link with net_settings (after the settings dialogue).
void net_apply_settings();
// Clears this station's contacts from the broker under its present name (before the name
// changes; best effort: only while connected).
void net_forget_own_name();
// Stops the link and closes fieldnet.dat (at exit).
void net_shutdown();
// True while the network is on for this run.
bool net_active();

// The own log acknowledged a contact: added, changed (its time stamp before the change in
// `old_date_time`) or erased. The contact is read from the record table's variables.
void net_contact_added(const FieldDesc* record_table);
void net_contact_changed(const char* old_date_time, const FieldDesc* record_table);
void net_contact_erased(const char* date_time);
// The own log was replaced by a fresh one (new contest): its contacts are cleared everywhere.
void net_log_cleared();

// The band of a contact of the group as Pellow-FD's duplicate rule compares it ("20m CW"),
// set at start-up; nullptr: the band text, compared in 6 characters.
extern std::string (*group_rule_band)(const NetContact& c);
// The group's duplicate rule: 0, or -1 after the box "Worked by STATION on BAND." when another
// station of the group logged `call` on `band` (as group_rule_band gives it). The box names the key
// that ended the form
// (`key_name`, "F3" or "F4"): that key again, as the key that closes the box or as the next
// try with the form unchanged (`typed`: the contact's fields as typed), lets it through.
int net_duplicate_check(const char* call, const char* band, const char* key_name,
                        const std::string& typed);
// The form was cleared for a new contact: a group duplicate let through no longer stands.
void net_form_cleared();

// Empties fieldnet.dat and fills it again from what the broker holds; false (nothing
// changed) while not connected.
bool net_rebuild_group();

// Every contact of fieldnet.dat (the other stations' contacts as this station holds them), read
// even while the network is off; none when the file is missing or cannot be read.
std::vector<NetContact> net_group_contacts();
// This station's name in the group (net.fd, or the computer's name).
std::string net_station_name();

// The network as a listener of Pellow-FD's log: start, added, changed, erased, cleared, the
// group's duplicate rule as the vet, and the cleared form.
extern const LogListener log_listener;

// The idle work: stores what arrived, drops and counts what does not pass the checks, and
// redraws the group line when something changed.
void net_poll();
// Draws the group line on the title row (nothing while the network is off).
void net_draw_status();

long net_received_count();   // contacts and clears taken in
long net_dropped_count();    // messages refused
long net_group_total();      // own contacts and the group's
long net_put_right_count();  // own topics the broker held with other contents, written again
// Messages refused for `why` (the tests tell the reasons apart).
long net_refused(Refusal why);

}  // namespace net
