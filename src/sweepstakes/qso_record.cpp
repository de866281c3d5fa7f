// The Sweepstakes record variables and field tables, the serial number kept in the entry
// number, reading prec.dat, and stamping a new contact with its entry number and time.
#include "sweepstakes/qso_record.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "log/contest.h"
#include "platform/console.h"
#include "platform/programs.h"
#include "screen/video.h"

// Keeps the current contact and the operator's exchange in global character arrays, whose
// addresses the field tables hand to the record file. Reading a log record through qso_table
// therefore overwrites qso itself, and a caller that needs the old contact must copy it first.
// Entry numbers travel as fixed-width base-2 text: stamp_sequence raises next_serial and has
// sequence_text write it, and sequence_value turns such text back into a number.
QsoRecord qso = {};
MineEntry mine = {};
std::int32_t next_serial = 1;
char next_serial_text[5] = "    ";
char prec_letters[kPrecLetters + 1] = "&&&&&&&&&&";

// Sizes include the terminator. The 'E' row ends the table, since no row count goes with it.
const FieldDesc qso_table[] = {
    {'S', 'S', 'U', sizeof qso.call, 1, qso.call},
    {'S', 'S', 'D', sizeof qso.section, 2, qso.section},
    {'S', 'S', 'U', sizeof qso.sequence, 3, qso.sequence},
    {'S', 'N', 'N', sizeof qso.number_received, 0, qso.number_received},
    {'S', 'N', 'N', sizeof qso.precedence, 0, qso.precedence},
    {'S', 'N', 'N', sizeof qso.check, 0, qso.check},
    {'S', 'N', 'N', sizeof qso.points, 0, qso.points},
    {'S', 'N', 'N', sizeof qso.band, 0, qso.band},
    {'S', 'N', 'N', sizeof qso.frequency, 0, qso.frequency},
    {'S', 'N', 'N', sizeof qso.date_time, 0, qso.date_time},
    {'S', 'N', 'N', sizeof qso.on_off, 0, qso.on_off},
    {'S', 'N', 'N', sizeof qso.number_sent, 0, qso.number_sent},
    {'E', 'E', 'N', 0, 0, nullptr},
};

const FieldDesc mine_table[] = {
    {'S', 'S', 'D', sizeof mine.my_call, 1, mine.my_call},
    {'S', 'N', 'N', sizeof mine.my_precedence, 0, mine.my_precedence},
    {'S', 'N', 'N', sizeof mine.my_check, 0, mine.my_check},
    {'S', 'N', 'N', sizeof mine.my_section, 0, mine.my_section},
    {'S', 'N', 'N', sizeof mine.my_points, 0, mine.my_points},
    {'S', 'N', 'N', sizeof mine.my_mode, 0, mine.my_mode},
    {'E', 'E', 'N', 0, 0, nullptr},
};

bool read_prec_file(const char* name) {
  // Filling with '&' first leaves unread places marked when the file is missing or short: "A,B"
  // gives "AB&&&&&&&&".
  std::memset(prec_letters, '&', kPrecLetters);
  prec_letters[kPrecLetters] = '\0';
  std::FILE* f = std::fopen(name, "rb");
  if (!f) return false;
  TextReader in(f);
  for (int i = 0; i < kPrecLetters; ++i) {
    int letter = in.get();
    if (letter < 0) break;
    prec_letters[i] = static_cast<char>(letter);
    // The separator is dropped unchecked, so letters must stand at every second character.
    if (in.get() < 0) break;  // the separator
  }
  std::fclose(f);
  return true;
}

void load_precedences() {
  if (!read_prec_file("prec.dat")) missing_data_file("PREC.DAT");
}

void sequence_text(std::int32_t value, char out[26]) {
  const std::uint32_t v = static_cast<std::uint32_t>(value);
  // Highest digit first: 5 becomes 22 zeros and "101". The full width makes text order match
  // number order for values from 0 to 2^25 - 1.
  for (int i = 0; i < kSequenceDigits; ++i)
    out[i] = (v >> (kSequenceDigits - 1 - i)) & 1 ? '1' : '0';
  out[kSequenceDigits] = '\0';
}

std::int32_t sequence_value(const char* text) {
  std::uint32_t v = 0;
  // The terminator also stops the loop, so "101" gives 5 and an empty text 0.
  for (int i = 0; i < kSequenceDigits && (text[i] == '0' || text[i] == '1'); ++i)
    v = (v << 1) | static_cast<std::uint32_t>(text[i] - '0');
  return static_cast<std::int32_t>(v);
}

void stamp_sequence() {
  // Raised before writing: from 1, the contact gets 2. Each call uses up a number, and
  // next_serial_text stays as it was.
  ++next_serial;
  sequence_text(next_serial, qso.sequence);
}

void stamp_date_time() {
  stamp_time_text(qso.date_time);
}

void write_next_serial_text() {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", static_cast<int>(next_serial));
  std::memset(next_serial_text, ' ', 4);
  // Copies the digits without their terminator so the blanks behind them survive: 7 gives "7" and
  // three blanks.
  std::memcpy(next_serial_text, digits, std::strlen(digits) < 4 ? std::strlen(digits) : 4);
  next_serial_text[4] = '\0';
}
