// What the rig and the CW messages take from Pellow-SS: the form's Freq, Band and Mode, and
// the fields of the Sweepstakes exchange.
#include "sweepstakes/ss_radio.h"

#include <cstring>

#include "sweepstakes/qso_record.h"

namespace {

// Gives the rig and CW code a view of the contact being entered: a table of pointers into the
// shared form, mine entry and mode buffers, and a lookup that turns a message field name into its
// present text. Texts are copied with a bounded length, so a full array needs no terminator.
std::string text_of(const char* s, std::size_t n) {
  return std::string(s, strnlen(s, n));
}

// Names match exactly, in upper case; another name returns false with *value untouched. MYCALL and
// CALL are such names, since the table hands over their buffers directly.
bool ss_field(std::string_view name, std::string* value) {
  if (name == "NR")
    *value = text_of(next_serial_text, sizeof next_serial_text);
  else if (name == "PREC")
    *value = text_of(mine.my_precedence, sizeof mine.my_precedence);
  else if (name == "CHECK" || name == "CK")
    *value = text_of(mine.my_check, sizeof mine.my_check);
  else if (name == "SECT" || name == "SECTION")
    *value = text_of(mine.my_section, sizeof mine.my_section);
  else
    return false;
  return true;
}

const char* const kMessages[] = {
    "CQ SS $MYCALL $MYCALL",
    "$CALL $NR $PREC $MYCALL $CHECK $SECT",
    "TU $MYCALL",
    "$MYCALL",
    "?",
    "AGN",
    "$CALL",
    "NR $NR $NR",
};

}  // namespace

const RadioRules ss_radio = {
    .frequency = qso.frequency,
    .frequency_chars = sizeof qso.frequency - 1,
    .band = qso.band,
    .band_chars = sizeof qso.band - 1,
    .mode = mine.my_mode,
    .mode_chars = sizeof mine.my_mode - 1,
    .my_call = mine.my_call,
    .my_call_chars = sizeof mine.my_call,
    .call = qso.call,
    .call_chars = sizeof qso.call,
    .field = ss_field,
    .settings_file = "radio.ss",
    .messages_file = "cwmsg.ss",
    .default_messages = kMessages,
    .field_names = "$MYCALL $CALL $NR (the next number) $PREC $CHECK $SECT",
};
