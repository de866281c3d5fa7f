// Browsing the log from the QSO entry screen: the next and previous contact in the browse
// order, the first and last contact (Begin QSO / Ending QSO), the next browse order, coming
// back to a remembered contact (locate_saved_qso), and changing and erasing the contact shown.
// What differs between the contests (the keys of the orders, what identifies a contact, the
// checks and the bookkeeping around a change or an erase, the search fields) comes from the
// running contest's BrowseRules, which its LogRules table points to.
#pragma once

#include <vector>

#include "recfile/keyfile.h"

// A copy of every record variable of a field table (the log's), put back by restore: reading
// other contacts into the variables must not change what a form shows.
class RecordShadow {
 public:
  explicit RecordShadow(const FieldDesc* table);
  // True when every variable holds what the copy holds.
  bool matches() const;
  void restore() const;

 private:
  const FieldDesc* table_;
  std::vector<unsigned char> bytes_;
};

// A field of the QSO window that F5 searches.
struct SearchField {
  int row;       // window row of the field (form_last_field's row)
  char* buffer;  // the field's variable, blank-padded to its width
  int width;     // characters of the field
  int order;     // browse order (and key) the search uses and leaves set
};

// One column of the Find Results list: the variable it shows for a hit.
struct HitColumn {
  const char* value;  // the record variable
  int width;          // characters kept of it (at most 12)
};

// What browse, change, erase and search need to know about one contest's log.
struct BrowseRules {
  // --- What identifies a contact and orders the log ---
  char* shown_id;              // the record variable identifying the contact (sequence, ...)
  char* saved_id;              // the remembered identity (saved_sequence, ...)
  int id_length;               // characters compared (25)
  int id_key;                  // the key indexing the identity
  const char* order_value[5];  // per browse order (= its key number), the key's variable
  int begin_end_key;           // key whose first/last contact Begin/Ending QSO shows; 0: the
                               // key of browse_order
  const char* date_time;       // a stored contact is on screen when its first character is
                               // neither a blank nor the terminator

  // Called with the stored contact in the variables just before it is rewritten or deleted:
  // keeps what the bookkeeping compares (points, section), so that it counts what the log
  // held, whatever the form showed when the key was pressed.
  void (*keep_stored)();

  // --- Change (F4, and the date/time change with the stamp flag) ---
  // Checks the contact before it is rewritten (validation, duplicates); < 0 stops (its message
  // has been shown); the result goes to `changed`.
  int (*change_check)();
  void (*stamp)();             // stamps the date and time (the stamped change)
  void (*changed)(int check);  // after "QSO entry Changed.": the score bookkeeping
  const char* duplicate_text;  // shown when the rewrite meets a taken unique key; nullptr:
                               // that result is an error like any other
  // After a refused rewrite (the engine's result): takes back what change_check counted for
  // the contact that was not stored; or nullptr.
  void (*change_failed)(int result);

  // --- Erase (F6) ---
  // Before the delete, while the contact is still in the log (it may read other contacts;
  // the contact shown and the log's position on it are put back afterwards). 0, or the
  // engine's code of a read that failed: the contact is then not erased.
  int (*erase_prepare)();
  void (*erased)();                 // after "QSO Erased.": marks, clearing the form, score
  const char* erase_error_pattern;  // a failed delete, one %i with the engine's code

  // --- Search (F5) ---
  SearchField search_fields[2];  // the fields F5 accepts
  HitColumn hit_columns[4];      // the four columns of a Find Results line
};

// Change the shown contact: checks, (stamp 1: the present date and time), rewrite, read back,
// messages and score bookkeeping. F4 passes 0; the date/time dialogue passes 1 after setting
// the clock.
void change_qso(int stamp);
// The F4 action: change_qso(0).
void change_shown_qso();
// The stamped change of the date/time dialogue (Alt+F4): change_qso(1), the shown contact
// takes the clock's date and time.
void change_stamped_qso();
// The F6 action: erases the contact shown after the operator confirms.
void erase_qso();
// The PgDn action: the next contact in browse_order ("End of log." at the end).
void next_contact();
// The PgUp action: the previous contact in browse_order ("Start of log." at the start).
void previous_contact();
// The F7 action: the next browse order, the pointer redrawn, the contact shown kept.
void next_browse_order();
// The " Begin QSO " / " Ending QSO " menu handler: menu_result 2 shows the first contact,
// anything else the last; the browse order stays.
void begin_ending_qso(int title, int item);
// Shows the contact whose identity is remembered (saved_id), positioned in `order` so that
// paging goes on from it; 0 when found and shown, -1 when it is not in the log (nothing
// changes on the screen then).
int locate_saved_qso(int order);
// Remembers the identity of the contact in the variables (for locate_saved_qso).
void remember_shown_qso();
// True when the form shows a stored contact (its date and time are filled in).
bool stored_contact_shown();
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
  std::vector<std::vector<unsigned char>> variables_;
};
// The running contest's browse rules (from log_rules).
const BrowseRules& browse_rules();
