// The radio rules of Pellow-SS: the form's Freq, Band and Mode for the rig, and the fields of
// its CW messages (own call, the call in the form, the next number and the mine entry's
// precedence, check and section).
#pragma once

#include "radio/radio_rules.h"

extern const RadioRules ss_radio;
