// The radio on the main screen: the rig's frequency, band and mode in a new contact's form, the
// rig tuned from a frequency typed into it, the rig and keyer marks on the title row, and the
// CW messages on Ctrl+F1 ... Ctrl+F8 (or Shift+F1 ... Shift+F8) with the keying speed on
// Alt+= and Alt+-. The rig is read on a thread of its own: nothing here waits for it.
#pragma once

#include <string>
#include <string_view>

#include "radio/cw_messages.h"
#include "radio/radio_settings.h"

struct RadioRules;

// Reads the contest directory's radio settings (and the launcher's --rig) and messages, starts
// the rig link and the keyer, and installs the idle work and the message keys. Once, after the
// main screen is built; nothing when the contest has no radio rules.
void radio_station_start(const RadioRules* rules);
// QSO entry: the form is about to run (a clean form gives the rig its fields again).
void radio_form_begins();
// QSO entry: the form ended with `key` (the rig's values of this moment are in the form when
// F3 adds it; a typed frequency tunes the rig).
void radio_form_ended(int key);

// The settings and messages in use (the dialogues edit copies and apply them).
const radio::RadioSettings& radio_station_settings();
const radio::CwMessages& radio_station_messages();
// Makes `s` the settings in use: the rig link and the keyer restarted on them.
void radio_station_apply(const radio::RadioSettings& s);
void radio_station_set_messages(const radio::CwMessages& m);
// Sets the keying speed and keeps it in the settings file: false when the file was not written.
bool radio_station_set_wpm(int wpm);
// A line telling the state of the rig and the keyer, for the dialogues.
std::string radio_station_rig_state();
std::string radio_station_keyer_state();

// " Radio " and " CW Keyer " of the Options menu.
void radio_setting(int title, int item);
void cw_keyer_setting(int title, int item);

// The value of a CW message field of `r`: $MYCALL (the mine entry's call, or the station call
// the program was started with while there is none), $CALL, then the contest's own fields;
// false for a name none of them knows.
bool radio_message_field(const RadioRules& r, std::string_view name, std::string* value);
