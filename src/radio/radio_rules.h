// What the rig and the CW keys take from the running contest: the entry form's frequency, band
// and mode texts, the fields a CW message can name, and the files of the radio settings and
// the messages. Each program fills one.
#pragma once

#include <string>
#include <string_view>

struct RadioRules {
  char* frequency;      // the entry form's Freq text (kHz, blank-padded)
  int frequency_chars;  // its width
  char* band;           // its Band text
  int band_chars;
  char* mode;  // the station's mode the form shows (the mine entry's), shown as the rig's
  int mode_chars;
  // The fields every contest's messages take: $MYCALL (the mine entry's call, or the station
  // call the program was started with while there is none) and $CALL (the call in the form).
  const char* my_call;
  int my_call_chars;
  const char* call;
  int call_chars;
  // The value of a CW message field of the contest's own by its upper-case name ("NR",
  // "SECT" ...); false for a name the contest does not know.
  bool (*field)(std::string_view name, std::string* value);
  const char* settings_file;            // the radio settings, "radio.ss"
  const char* messages_file;            // the CW messages, "cwmsg.ss"
  const char* const* default_messages;  // the eight messages before any are edited
  const char* field_names;              // the names the messages take, for the dialogue
};
