// The contact the QSO entry form shows: what identifies a contact of the running contest's
// log, showing the log's current contact, remembering the one shown and coming back to it in
// a browse order, and keeping it across work that reads other contacts into the variables.
#pragma once

#include <optional>

#include "log/record_shadow.h"

// What identifies a contact of a contest's log and orders it (Contest::identity).
struct ContactIdentity {
  char* shown_id;              // the record variable identifying the contact (sequence, ...)
  char* saved_id;              // the remembered identity (saved_sequence, ...)
  int id_length;               // characters compared (25)
  int id_key;                  // the key indexing the identity
  const char* order_value[5];  // per browse order (= its key number), the key's variable
  int begin_end_key;           // key whose first/last contact Begin/Ending QSO shows; 0: the
                               // key of browse_order
  const char* date_time;       // a stored contact is on screen when its first character is
                               // neither a blank nor the terminator
};

// The running contest's identity of a contact (from current_contest).
const ContactIdentity& contact_identity();
// Copies an identity (at most id_length characters, to its terminator) into dst, terminated.
void copy_identity(char* dst, const char* src);
// True when two identities agree in their first id_length characters.
bool same_identity(const char* a, const char* b);
// Reads the log's current record into the variables and redraws the form; clears new_entry.
void show_record();
// True when the record variables hold exactly the stored contact show_record last read (it
// tells the contact shown from another one of the same identity in an older log).
bool variables_hold_last_shown();
// True when the form shows a stored contact (its date and time are filled in).
bool stored_contact_shown();
// Remembers the identity of the contact in the variables (for locate_saved_qso).
void remember_shown_qso();
// Shows the contact whose identity is remembered (saved_id), positioned in `order` so that
// paging goes on from it; 0 when found and shown, -1 when it is not in the log (nothing
// changes on the screen then).
int locate_saved_qso(int order);

// Keeps the contact the form shows across work that reads the log into the record variables
// (printing, Choose QSOs): afterwards the form holds what it held (a stored contact, or a
// new contact as typed) and the log's position is back on the contact shown.
class ShownContactKept {
 public:
  ShownContactKept();
  ~ShownContactKept();
  ShownContactKept(const ShownContactKept&) = delete;
  ShownContactKept& operator=(const ShownContactKept&) = delete;

 private:
  int new_entry_;  // as it was: 0 when the form showed a contact of the log
  RecordShadow variables_;
};
