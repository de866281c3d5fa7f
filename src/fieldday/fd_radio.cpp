// What the rig and the CW messages take from Pellow-FD: the form's Freq, Band and Mode, and
// the fields of the Field Day exchange.
#include "fieldday/fd_radio.h"

#include <cstring>

#include "fieldday/fd_record.h"

namespace fieldday {

namespace {

std::string text_of(const char* s, std::size_t n) {
  return std::string(s, strnlen(s, n));
}

bool fd_field(std::string_view name, std::string* value) {
  if (name == "CLASS")
    *value = text_of(mine.my_exchange, sizeof mine.my_exchange);
  else if (name == "SECT" || name == "SECTION")
    *value = text_of(mine.my_section, sizeof mine.my_section);
  else
    return false;
  return true;
}

const char* const kMessages[] = {
    "CQ FD $MYCALL $MYCALL FD",
    "$CALL $CLASS $SECT",
    "TU $MYCALL FD",
    "$MYCALL",
    "?",
    "AGN",
    "$CALL",
    "$CLASS $SECT $CLASS $SECT",
};

}  // namespace

const RadioRules fd_radio = {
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
    .field = fd_field,
    .settings_file = "radio.fd",
    .messages_file = "cwmsg.fd",
    .default_messages = kMessages,
    .field_names = "$MYCALL $CALL $CLASS $SECT",
};

}  // namespace fieldday
