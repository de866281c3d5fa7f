// Who hears of what the log acknowledged: a contact added, changed or erased, the log replaced
// by a fresh one, and the new or changed contact to vet before it is stored (the group network
// of Pellow-FD listens). The running contest's table names its listener (Contest::listener);
// the shared flows tell it at the moments the log acknowledges each step.
#pragma once

#include <string>

#include "recfile/keyfile.h"

struct LogListener {
  // Start-up (log open, screen built): the record's field table, the log, the station's call.
  void (*start)(const FieldDesc* record_table, KeyFile* log, const char* call);
  // A contact was added, or changed (its identity before the change in `old_id`); the contact
  // is read from the record table's variables.
  void (*added)(const FieldDesc* record_table);
  void (*changed)(const char* old_id, const FieldDesc* record_table);
  void (*erased)(const char* id);  // the erased contact's identity
  void (*cleared)();               // a fresh log replaces the old one (new contest)
  // Before a contact is stored (`key_name` "F3" adding, "F4" changing; `typed` the fields as
  // typed): 0 stores, -1 refuses after the listener's own message.
  int (*vet)(const char* call, const char* band, const char* key_name, const std::string& typed);
  void (*form_cleared)();  // the form was cleared for a new contact
};

// What the running contest's listener is told (nothing when it has none).
void listener_start(const FieldDesc* record_table, KeyFile* log, const char* call);
void listener_added();
void listener_changed(const char* old_id);
void listener_erased(const char* id);
void listener_cleared();
int listener_vet(const char* call, const char* band, const char* key_name,
                 const std::string& typed);
void listener_form_cleared();
