// Adding a contact and changing and erasing the contact the QSO entry form shows, the same for
// every contest: the period mark, the store, the log's position kept on the contact shown, the
// rewrite or delete, the messages, and the contest's own checks, stamps and bookkeeping around
// them from its ContactRules.
#pragma once

// What adding, changing and erasing a contact ask of the running contest (Contest::contact).
struct ContactRules {
  // --- Add (F3) ---
  // Checks the new contact in the form: its section's cell in the grid (or 0), or < 0 after a
  // message (nothing else happens then).
  int (*validate)();
  void (*stamp_new)();  // the new contact's date and time (and whatever numbers it)
  // The contest's own duplicate rule before the store: 0 stores, < 0 refuses after its
  // message with the form as typed. nullptr: the log's unique keys are the only rule.
  int (*duplicate)();
  // false: the period mark "ON " is written only on the first contact of an operating period
  // (the form's mark stays otherwise); true: every other contact is marked "   ".
  bool period_mark_always;
  void (*before_store)();  // last values the record takes before the store; or nullptr
  // Given the engine's result of the store, may store again (another number); returns the
  // last result. nullptr: none.
  int (*retry_store)(int result);
  // The store met a taken unique key: the contest's message. nullptr: an error like any other
  // ("The contact was NOT saved.").
  void (*duplicate_refused)();
  void (*add_failed)();  // after any refusal of the store: takes back what was counted
  // The contact is stored and shown from the log, before "QSO Added.": the values a clean form
  // carries on are kept.
  void (*stored)();
  // After "QSO Added." (validate's result): the section marked, the counts, the score, the
  // period mark.
  void (*added)(int position);
  void (*show_add_figure)();  // rewrites the figure an add changes, after every store tried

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
};

// The running contest's rules of an add, a change and an erase (from current_contest).
const ContactRules& contact_rules();
// The F3 action: checks, stamps and stores the contact in the form, then counts it.
void add_contact();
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
