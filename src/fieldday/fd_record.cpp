// The Field Day record variables and field tables, the record shadow, and stamping a contact
// with its time text and day key.
#include "fieldday/fd_record.h"

#include <cstring>

#include "log/log_files.h"

namespace fieldday {

FieldDayQso qso = {};
FieldDayMine mine = {};
FieldDayQso record_shadow = {};

const FieldDesc qso_table[] = {
    {'S', 'S', 'D', sizeof qso.call, 1, qso.call},
    {'S', 'S', 'D', sizeof qso.section, 2, qso.section},
    {'S', 'S', 'D', sizeof qso.date_time, 3, qso.date_time},
    {'S', 'S', 'D', sizeof qso.day_key, 4, qso.day_key},
    {'S', 'N', 'N', sizeof qso.exchange, 0, qso.exchange},
    {'S', 'N', 'N', sizeof qso.frequency, 0, qso.frequency},
    {'S', 'N', 'N', sizeof qso.band, 0, qso.band},
    {'S', 'N', 'N', sizeof qso.operator_, 0, qso.operator_},
    {'S', 'N', 'N', sizeof qso.on_off, 0, qso.on_off},
    // Added after the first logs were written; the table's check covers its last four entries
    // (all unkeyed strings), so records written without it still read, with the field empty.
    {'S', 'N', 'N', sizeof qso.mode, 0, qso.mode},
    {'E', 'E', 'N', 0, 0, nullptr},
};

const FieldDesc mine_table[] = {
    {'S', 'S', 'D', sizeof mine.my_call, 1, mine.my_call},
    {'S', 'N', 'N', sizeof mine.my_exchange, 0, mine.my_exchange},
    {'S', 'N', 'N', sizeof mine.my_section, 0, mine.my_section},
    {'S', 'N', 'N', sizeof mine.my_mode, 0, mine.my_mode},
    {'E', 'E', 'N', 0, 0, nullptr},
};

namespace {

// The decimal number in characters [from, from + count) of `text`, blanks passed over; the
// digits stop at the text's end or at the first other character.
int number_at(const char* text, int from, int count) {
  int value = 0;
  for (int i = 0; i < from + count; ++i) {
    if (text[i] == '\0') break;
    if (i < from || text[i] == ' ') continue;
    if (text[i] < '0' || text[i] > '9') break;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::uint16_t day_number(const char* date_time) {
  static const char* const kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  static const int kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  int month = 11;  // not in the list: December
  if (std::strlen(date_time) >= 7)
    for (int m = 0; m < 12; ++m)
      if (std::memcmp(kMonths + 3 * m, date_time + 4, 3) == 0) {
        month = m;
        break;
      }
  const int day = number_at(date_time, 8, 2);
  const int year = number_at(date_time, 20, 4);
  // Computed in 16 bits, as the stored keys are.
  return static_cast<std::uint16_t>((year - 1900) * 365 + day + kDaysBefore[month]);
}

void day_key_text(const char* date_time, char out[26]) {
  const std::uint16_t v = day_number(date_time);
  for (int i = 0; i < kDayKeyDigits; ++i) {
    const int bit = kDayKeyDigits - 1 - i;
    out[i] = bit < 16 && ((v >> bit) & 1) ? '1' : '0';
  }
  out[kDayKeyDigits] = '\0';
}

void stamp_qso() {
  stamp_time_text(qso.date_time);
  day_key_text(qso.date_time, qso.day_key);
}

void copy_but_on_off(FieldDayQso& to, const FieldDayQso& from) {
  char on_off[sizeof to.on_off];
  std::memcpy(on_off, to.on_off, sizeof on_off);
  to = from;
  std::memcpy(to.on_off, on_off, sizeof on_off);
}

}  // namespace fieldday
