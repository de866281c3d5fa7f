// The Sweepstakes contact and the operator's own exchange as program variables with their
// field tables, the serial number, the precedence list read from prec.dat, and the time stamps.
#pragma once

#include <cstdint>
#include <ctime>

#include "log/log_files.h"
#include "recfile/keyfile.h"

// The contact being entered or shown; every member a zero-terminated string edited in place.
struct QsoRecord {
  char call[13];            // key 1, unique: the worked station (blank-padded by the form)
  char section[4];          // key 2, duplicates: its ARRL section
  char sequence[26];        // key 3, unique: the entry number in 25 base-2 digits
  char number_received[5];  // "Numb"
  char precedence[2];       // "Prec"
  char check[3];            // "Chek"
  char points[2];           // '1' counts, '0' does not
  char band[4];             // free text
  char frequency[8];        // free text
  char date_time[26];       // first 25 characters of the fixed time text, newline included
  char on_off[4];           // "ON ", "OFF" or blank
  char number_sent[5];      // the serial number sent
};

// The operator's own exchange.
struct MineEntry {
  char my_call[13];  // key 1, duplicates
  char my_precedence[2];
  char my_check[3];
  char my_section[4];
  char my_points[2];
  char my_mode[3];
};

inline constexpr int kSequenceDigits = 25;  // digits of the entry number
inline constexpr int kPrecLetters = 10;     // precedence letters taken from prec.dat

extern QsoRecord qso;                        // the contact in the form
extern MineEntry mine;                       // the current mine entry
extern const FieldDesc qso_table[];          // field table of the log record
extern const FieldDesc mine_table[];         // field table of the mine record
extern std::int32_t next_serial;             // serial number of the next contact
extern char next_serial_text[5];             // next_serial in decimal, blank-padded to 4
extern char prec_letters[kPrecLetters + 1];  // valid precedence letters ('&' unfilled)

// Reads prec.dat into prec_letters. Ends the program when the file is missing.
void load_precedences();
// The prec.dat reader without the missing-file handling: false when it cannot be opened.
bool read_prec_file(const char* name);

// Writes `value` as 25 base-2 digits, left-filled with '0', and a terminator.
void sequence_text(std::int32_t value, char out[26]);
// Reads base-2 digits back (stops at the first character that is not '0' or '1').
std::int32_t sequence_value(const char* text);
// The next contact's entry number: next_serial grows by 1 and is written into qso.sequence.
void stamp_sequence();
// Stamps qso.date_time with the present time of the process-local clock.
void stamp_date_time();
// Writes next_serial into next_serial_text, blank-padded.
void write_next_serial_text();
