// The Field Day contact and the operator's own exchange as program variables with their field
// tables, the record shadow kept while other contacts are read, and the time stamp with the
// day key that orders the log by day.
#pragma once

#include <cstdint>

#include "recfile/keyfile.h"

namespace fieldday {

// The contact being entered or shown; every member a zero-terminated string edited in place.
struct FieldDayQso {
  char call[13];       // key 1, duplicates: the worked station (blank-padded by the form)
  char section[26];    // key 2, duplicates: ARRL section abbreviation or country name
  char date_time[26];  // key 3, duplicates: first 25 characters of the fixed time text
  char day_key[26];    // key 4, duplicates: the day number in 25 base-2 digits
  char exchange[4];    // the class received ("Exch", such as 2A)
  char frequency[9];   // free text
  char band[7];        // free text: a band and perhaps a mode word ("20", "2M FM", "40CW")
  char operator_[13];  // the operator who made the contact ("Oper")
  char on_off[4];      // "ON ", "OFF" or blank
  // The mode class the contact was logged in: "CW", "PH", "DG", or empty (a contact of a log
  // written before the class was kept, or logged with no mode known). Added last, so that
  // the records of older logs read as before with this field empty.
  char mode[3];
};

// The operator's own exchange (rigfd.dat).
struct FieldDayMine {
  char my_call[13];     // key 1, duplicates
  char my_exchange[4];  // own class
  char my_section[4];   // own section
  char my_mode[4];      // shown in the QSO window
};

inline constexpr int kDayKeyDigits = 25;   // digits of the day key
inline constexpr int kDateTimeChars = 25;  // characters of date_time that identify a contact
inline constexpr int kSectionChars = 25;   // characters of the section field
inline constexpr int kCallChars = 12;      // characters of the call field
inline constexpr int kBandChars = 6;       // characters of the band field
inline constexpr int kModeChars = 2;       // characters of the mode class kept with a contact

extern FieldDayQso qso;               // the contact in the form
extern FieldDayMine mine;             // the current mine entry
extern FieldDayQso record_shadow;     // the contact being added, changed or erased
extern const FieldDesc qso_table[];   // field table of field.dat
extern const FieldDesc mine_table[];  // field table of rigfd.dat

// The day number of a fixed time text: (year - 1900) x 365 + day + the days of the months
// before, in 16 bits (a month not in Jan..Dec counts as December; leap years are not counted).
std::uint16_t day_number(const char* date_time);
// Writes the day number of `date_time` as 25 base-2 digits, left-filled with '0'.
void day_key_text(const char* date_time, char out[26]);
// Stamps qso.date_time with the present time of the process-local clock and qso.day_key
// from it.
void stamp_qso();
// Copies every field but on_off from `from` to `to`.
void copy_but_on_off(FieldDayQso& to, const FieldDayQso& from);

}  // namespace fieldday
