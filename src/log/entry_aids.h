// The operator aids of the QSO window, shared by both logs: the check-partial list beside the
// form while the call is typed (calls of MASTER.SCP, of the log and of the others a contest
// names), the call history that fills the empty exchange fields when the call is left
// (callhist.csv), and the Logs menu's " Make Call History ", which writes that file from the
// log. The running contest's table names what differs (Contest::aids).
#pragma once

#include <string>
#include <vector>

struct Window;
struct FormField;

inline constexpr const char* kMasterFile = "MASTER.SCP";     // the list of active contest calls
inline constexpr const char* kHistoryFile = "callhist.csv";  // the call history
inline constexpr int kKeyAltC = 174;                         // Alt+C: take the call under the bar
inline constexpr int kKeyAltN = 177;                         // Alt+N: the bar to the next call

// One exchange field the call history fills: the program variable the form edits, its width,
// its kind ('A' text, 'N' digits), the history column whose value it takes (and the name the
// !!Order!! files often give that column, or nullptr).
struct HistoryField {
  char* buffer;
  int width;
  int kind;
  const char* column;
  const char* other_column = nullptr;
};

struct EntryAids {
  const char* call;  // the record variable of the call (12 characters)
  const char* band;  // the band variable: a call counts as worked on the band typed; nullptr:
                     // worked once in the log
  // The band as the duplicate rule compares it, of the contact the record variables hold as
  // read from the log (`logged_band`) and of the contact being typed (`typed_band`); nullptr:
  // the band variable's text.
  std::string (*logged_band)() = nullptr;
  std::string (*typed_band)() = nullptr;
  // The call history: the fields it fills, and the columns Make Call History writes (the
  // first is Call; then the columns of the fields, in that order).
  const HistoryField* history_fields;
  int history_field_count;
  // Calls others logged, listed beside the log's (Field Day: the group's contacts): how many
  // there are (the list is read again when this changes), and each with its band (as the
  // duplicate rule compares it).
  long (*other_count)();
  void (*other_calls)(std::vector<std::pair<std::string, std::string>>* call_band);
  // The history rows of the others' contacts, values in the columns' order (Field Day: the
  // group's, for calls the log does not hold).
  void (*other_rows)(std::vector<std::vector<std::string>>* rows);
  // A key of the program's own in the Call field (Sweepstakes: the blank opens the line of
  // the exchange as heard): the key to act on, 0 when it was taken.
  int (*call_key)(Window* w, FormField* f, int key);
  int partial_legend;  // the key-legend line while the list is shown
};

// Start-up, after the form is built: reads MASTER.SCP, the log's calls and callhist.csv (once
// per run; a damaged file is told in a box) and gives the Call field its aids.
void attach_entry_aids(Window* qso);
// Tells in a box what was wrong with MASTER.SCP or callhist.csv at start-up, once (QSO
// entry calls it before each key).
void tell_entry_aids_files();
// The log acknowledged a contact added (the record variables hold it) or changed what it holds
// (a change, an erase, a fresh log): the calls listed follow.
void entry_aids_contact_added();
void entry_aids_log_changed();
// The Call field is left for the exchange: its empty fields take the history's values of the
// call, painted in the history colour until passed over or typed over. Only for a new contact.
void fill_from_history();
// Closes the check-partial list (when shown) and brings back the key legend of QSO entry.
void hide_partial_list();
// The Logs menu's " Make Call History ": writes callhist.csv from the log (and the others'
// contacts) through a temporary file, and reads it back as the history in use.
void make_call_history(int title, int item);
