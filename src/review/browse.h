// Browsing the log from the QSO entry screen: the next and previous contact in the browse
// order, the first and last contact (Begin QSO / Ending QSO), the next browse order, and
// changing and erasing the contact shown. What identifies a contact and orders the log
// is the contest's ContactIdentity (log/shown_contact.h); the checks and the bookkeeping
// around a change or an erase and the search fields come from the running contest's
// BrowseRules, which its LogRules table points to.
#pragma once

#include "log/shown_contact.h"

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
  void (*erased)();  // after "QSO Erased.": marks, clearing the form, score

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
// The running contest's browse rules (from log_rules).
const BrowseRules& browse_rules();
